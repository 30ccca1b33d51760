// The visual item manager on a generated screen of 500 items in 200 sets
// (20 of them with the sample fountain as particles) and 100 animations:
// loading it with its textures already in, one update, one draw against the
// null back end, and hit tests at 100 points.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <string>
#include <vector>

#include "GeneratedScreen.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/render/TRenderer.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemManager.h"
#include "support/ScreenRenderer.h"
#include "support/StubTexture.h"

using namespace KS50;
using namespace lantern_works;
using namespace bench_screen;

namespace {

// The renderer on the null back end, the textures cached and loaded, and the
// screen's tables.
class Screenful {
public:
    // The back-end factory is set before GetInstance hands out the renderer. Textures are cached
    // under "screen/" plus their name, the prefix that Load passes on, and the script has to run
    // before its tables can be read from _G.
    Screenful() {
        TRenderer::SetBackendFactory(nullptr);
        SizeRendererToScreen(TRenderer::GetInstance());
        for (const char* name : kTextureNames) {
            textures.push_back(boost::make_shared<StubTexture>(64, 64));
            TextureCache::Insert(str("screen/") + name, textures.back());
        }
        script.DoLuaString(Screen().c_str());
        globals.reset(script.GetGlobalTable("_G"));
    }
    // The table wrapper is released while the script it came from is still alive. Members are
    // destroyed after this body, so script and textures outlast the Destroy calls. The benchmarks
    // declare their manager after the Screenful, which makes it go first.
    ~Screenful() {
        globals.reset();
        AnimationRegistry::Destroy();
        GameState::Destroy();
        ClockStack::Destroy();
        TextureCache::Destroy();
        TRenderer::Destroy();
    }
    // The caller owns the manager. Each call builds a new one from the same tables, the items
    // first and their animations after.
    std::unique_ptr<VisualItemManager> Load() {
        std::unique_ptr<VisualItemManager> manager(new VisualItemManager());
        manager->InitializeItems(*globals, "screen", "screen/", -1, false);
        manager->InitializeItemAnimations(*globals, "screen", false, nullptr);
        return manager;
    }
    bool Complete(const VisualItemManager& manager) const {
        return manager.GetDrawList().size() == size_t(kItems) &&
               manager.GetSetMap().size() == size_t(kSets) &&
               manager.GetAnimations().size() == size_t(kAnimations);
    }

    std::vector<boost::shared_ptr<StubTexture>> textures;
    TScript script;
    std::unique_ptr<TLuaTable> globals;
};

void BM_LoadScreen(benchmark::State& state) {
    Screenful screen;
    // The temporary manager dies at the end of this condition, before timing starts. After
    // SkipWithError the loop below does not run.
    if (!screen.Complete(*screen.Load())) state.SkipWithError("the screen did not load whole");
    for (auto _ : state) {
        std::unique_ptr<VisualItemManager> manager = screen.Load();
        benchmark::DoNotOptimize(manager.get());
        // Destruction is kept off the clock, so the reported time is that of Load alone.
        state.PauseTiming();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadScreen)->Unit(benchmark::kMillisecond);

void BM_UpdateScreen(benchmark::State& state) {
    Screenful screen;
    std::unique_ptr<VisualItemManager> manager = screen.Load();
    for (auto _ : state) benchmark::DoNotOptimize(manager->Update());
}
BENCHMARK(BM_UpdateScreen)->Unit(benchmark::kMicrosecond);

void BM_DrawScreen(benchmark::State& state) {
    Screenful screen;
    std::unique_ptr<VisualItemManager> manager = screen.Load();
    TRenderer* renderer = TRenderer::GetInstance();
    for (auto _ : state) {
        renderer->BeginDraw();
        {
            // The inner block ends the scope object's life before EndDraw.
            T2dScope scope;
            T2dScope::Begin(scope);
            manager->Draw(1, 0);
        }
        renderer->EndDraw(true);
    }
}
BENCHMARK(BM_DrawScreen)->Unit(benchmark::kMicrosecond);

void BM_HitTestHundredPoints(benchmark::State& state) {
    Screenful screen;
    std::unique_ptr<VisualItemManager> manager = screen.Load();
    std::vector<TPoint> points;
    // Steps of 97 and 61, wrapped at 1024 by 768, scatter the points the same way in every run: i
    // = 11 gives x = 1067 % 1024 = 43 and y = 671.
    for (int i = 0; i < 100; ++i) points.push_back(TPoint((i * 97) % 1024, (i * 61) % 768));
    int hits = 0;
    for (auto _ : state) {
        for (const TPoint& point : points)
            hits += manager->HitTestItem(point, VisualItem::kHitBoundingBox) ? 1 : 0;
    }
    // Using the sum keeps the compiler from dropping the hit tests as work without a result.
    benchmark::DoNotOptimize(hits);
    // Counts points, not rounds: the item rate is per point, while the time is still for 100 of
    // them.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_HitTestHundredPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
