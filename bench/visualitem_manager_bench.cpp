// The visual item manager on a generated screen of 500 items in 200 sets
// (20 of them with the sample fountain as particles) and 100 animations:
// loading it with its textures already in, one update, one draw against the
// null back end, and hit tests at 100 points.
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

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

namespace {

constexpr int kItems = 500;
constexpr int kSets = 200;
constexpr int kAnimations = 100;
const char* const kTextureNames[] = {"t0.png", "t1.png", "t2.png", "t3.png"};
const char* const kAnimationTypes[] = {"position", "rotation", "scale", "transparency", "tint", "texture"};

std::string ReadSource(const char* path) {
    std::ifstream in(std::string(KS50_SOURCE_DIR) + "/" + path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The particle description as a Lua string literal (text: no file lookup).
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') quoted += '\\';
        quoted += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return quoted + "\"";
}

// The screen's definition "screen" and its animations "screen_animations".
std::string Screen() {
    const std::string fountain = Quoted(ReadSource("data/assets/particles/fountain.lua"));
    std::string lua = "screen = { Textures = {";
    for (const char* name : kTextureNames) lua += "{ image = '" + std::string(name) + "', width = 64, height = 64 },";
    lua += "}, Items = {\n";
    for (int i = 0; i < kItems; ++i) {
        const int set = i % kSets;
        const int index = i / kSets;
        // Every tenth set is a shield, every third selectable.
        const std::string name = "set" + std::to_string(set) + (set % 10 == 5 ? "_pr_" : "");
        lua += "{ name = '" + name + "', index = " + std::to_string(index) +
               ", selectable = " + (set % 3 == 0 ? "true" : "false") + ", image = { image = '" +
               kTextureNames[i % 4] + "', x = " + std::to_string((i * 37) % 960) +
               ", y = " + std::to_string((i * 53) % 700) + " }";
        if (index == 0 && set % 10 == 0) lua += ", particles = " + fountain;
        lua += " },\n";
    }
    lua += "} }\nscreen_animations = {\n";
    for (int a = 0; a < kAnimations; ++a) {
        const std::string type = kAnimationTypes[a % 6];
        lua += "{ name = 'set" + std::to_string(a * 2) + "', type = '" + type +
               "', animation_duration = 2000, { time = 0, x = 1, y = 1, z = 1 }, "
               "{ time = 1000, x = 2, y = 0.5, z = 0.5 }, { time = 2000, x = 1, y = 1, z = 1 } },\n";
    }
    return lua + "}\n";
}

// The renderer on the null back end, the textures cached and loaded, and the
// screen's tables.
class Screenful {
public:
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
    ~Screenful() {
        globals.reset();
        AnimationRegistry::Destroy();
        GameState::Destroy();
        ClockStack::Destroy();
        TextureCache::Destroy();
        TRenderer::Destroy();
    }
    std::unique_ptr<VisualItemManager> Load() {
        std::unique_ptr<VisualItemManager> manager(new VisualItemManager());
        manager->InitializeItems(*globals, "screen", "screen/", -1, false);
        manager->InitializeItemAnimations(*globals, "screen", false, nullptr);
        return manager;
    }
    bool Complete(const VisualItemManager& manager) const {
        return manager.GetDrawList().size() == size_t(kItems) && manager.GetSetMap().size() == size_t(kSets) &&
               manager.GetAnimations().size() == size_t(kAnimations);
    }

    std::vector<boost::shared_ptr<StubTexture>> textures;
    TScript script;
    std::unique_ptr<TLuaTable> globals;
};

void BM_LoadScreen(benchmark::State& state) {
    Screenful screen;
    if (!screen.Complete(*screen.Load())) state.SkipWithError("the screen did not load whole");
    for (auto _ : state) {
        std::unique_ptr<VisualItemManager> manager = screen.Load();
        benchmark::DoNotOptimize(manager.get());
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
    for (int i = 0; i < 100; ++i) points.push_back(TPoint((i * 97) % 1024, (i * 61) % 768));
    int hits = 0;
    for (auto _ : state) {
        for (const TPoint& point : points) hits += manager->HitTestItem(point, VisualItem::kHitBoundingBox) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_HitTestHundredPoints)->Unit(benchmark::kMicrosecond);

}  // namespace
