// Screen transitions on a real OpenGL context (Mesa) over the generated
// screen of 500 items: taking the picture when a transition starts, one
// frame of a running transition, and one frame of the screen drawn directly.
// A running transition must cost a fraction of the direct draw.
#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>
#include <memory>
#include <vector>

#include "GeneratedScreen.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/render/TRenderer.h"
#include "core/texture/TSurfaceTexture.h"
#include "core/texture/TTexture.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Sequencer.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/BasicSurface.h"
#include "implementation/TimedTransition.h"
#include "support/BenchGLContext.h"

using namespace KS50;
using namespace lantern_works;
using namespace bench_screen;

namespace {

// Draws the generated screen's items.
class ScreenSurface : public BasicSurface {
public:
    // Borrows the manager, which must outlive every draw of this surface.
    explicit ScreenSurface(VisualItemManager* manager) : BasicSurface("screen/"), manager(manager) {}
    void RenderContent() override { manager->Draw(1, 0); }

private:
    VisualItemManager* manager;
};

// The screen on blank GL textures, as a full-screen surface that fades in.
class GLScreen {
public:
    GLScreen() {
        // Without a context, manager, surface and fade stay null, so a benchmark must call Ready
        // before it touches them.
        if (!gl.IsOpen()) return;
        for (const char* name : kTextureNames) {
            textures.push_back(TTexture::Create(64, 64, true, TSurfaceTexture::kBlankPlain));
            // Cached under the same "screen/" prefix that InitializeItems gets below, and before
            // that call, so that the textures are there when the items are read.
            TextureCache::Insert(str("screen/") + name, textures.back());
        }
        script.DoLuaString(Screen().c_str());
        std::unique_ptr<TLuaTable> globals(script.GetGlobalTable("_G"));
        manager.reset(new VisualItemManager());
        manager->InitializeItems(*globals, "screen", "screen/", -1, false);
        manager->InitializeItemAnimations(*globals, "screen", false, nullptr);
        surface = boost::make_shared<ScreenSurface>(manager.get());
        surface->SetRectangle(TRect(0, 0, 1024, 768));
        surface->SetVisibility(SurfaceVisibility::kHidden);
        surface->SetAppearTransition(CreateTransition("fade_in"), false);
        // The cast is unchecked and holds only while "fade_in" creates a TimedTransition. The
        // surface keeps the transition; fade merely points at it and ends with it.
        fade = static_cast<TimedTransition*>(surface->GetAppearTransition());
    }
    ~GLScreen() {
        // The surface goes before the manager it points to, and both go before the shared
        // registries and caches are destroyed. The destructor body runs before any member is
        // destroyed, so the context is still open for all of this. Without a context the resets
        // act on null pointers and do nothing.
        surface.reset();
        manager.reset();
        textures.clear();
        AnimationRegistry::Destroy();
        GameState::Destroy();
        ClockStack::Destroy();
        TextureCache::Destroy();
    }
    bool Ready(benchmark::State& state) {
        // The context is tested first because manager is null without one. The item count then
        // catches a script that loaded only in part, which would make the frames look cheaper than
        // they are.
        if (!gl.IsOpen())
            state.SkipWithError("no OpenGL context");
        else if (manager->GetDrawList().size() != size_t(kItems))
            state.SkipWithError("the screen did not load whole");
        return !state.error_occurred();
    }
    // One frame drawing what draw draws, finished by the GL.
    template <class F>
    void Frame(F&& draw) {
        TRenderer* renderer = TRenderer::GetInstance();
        renderer->BeginDraw();
        {
            // The inner block ends the 2D scope before EndDraw closes the frame.
            T2dScope scope;
            T2dScope::Begin(scope);
            draw();
        }
        renderer->EndDraw(true);
        // OpenGL may return before it has drawn anything; waiting here puts the drawing itself
        // inside the measured time.
        glFinish();
    }

    // Must stay the first member: members are destroyed in reverse order, so the context outlasts
    // the textures, script and surface.
    BenchGLContext gl;
    std::vector<boost::shared_ptr<TTexture>> textures;
    TScript script;
    std::unique_ptr<VisualItemManager> manager;
    boost::shared_ptr<ScreenSurface> surface;
    TimedTransition* fade = nullptr;
};

void BM_CaptureScreen(benchmark::State& state) {
    GLScreen screen;
    if (!screen.Ready(state)) return;
    for (auto _ : state) {
        // Every pass starts the transition afresh, so each one includes taking the picture. No
        // frame is open around it.
        screen.fade->Start();
        glFinish();
    }
}
BENCHMARK(BM_CaptureScreen)->Unit(benchmark::kMillisecond);

void BM_TransitionFrame(benchmark::State& state) {
    GLScreen screen;
    if (!screen.Ready(state)) return;
    screen.surface->Show(true);
    // Set once, after Show and outside the timing, so that the frames show the fade half way and
    // not at either end.
    screen.fade->GetSequencer()->SetProgress(0.5f);
    for (auto _ : state) screen.Frame([&] { screen.surface->Render(RenderType::kAll); });
}
BENCHMARK(BM_TransitionFrame)->Unit(benchmark::kMillisecond);

void BM_DirectFrame(benchmark::State& state) {
    GLScreen screen;
    if (!screen.Ready(state)) return;
    // Sets the state directly instead of calling Show, so no fade is asked for. Frame and Render
    // are called just as in BM_TransitionFrame, which leaves the transition as the difference
    // between the two times.
    screen.surface->SetVisibility(SurfaceVisibility::kShown);
    for (auto _ : state) screen.Frame([&] { screen.surface->Render(RenderType::kAll); });
}
BENCHMARK(BM_DirectFrame)->Unit(benchmark::kMillisecond);

}  // namespace
