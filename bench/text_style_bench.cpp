// A line of game text drawn plain, shadowed and engraved. The extra copies
// draw the one layout in their own colour.

#include <benchmark/benchmark.h>

#include "core/render/TRenderer.h"
#include "core/text/TBwMiniVecDraw.h"
#include "implementation/LwTextGraphic.h"
#include "support/ScreenRenderer.h"

using namespace KS50;

namespace {

// One frame's draw of a line in style range(0), through the back end that
// draws nothing.
void BM_StyledTextDraw(benchmark::State& state) {
    TRenderer* renderer = TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    lantern_works::LwTextGraphic text("Pick up the brass lantern by the door", 600, 60, 0, "", 20,
                                      TVec4(0.9f, 0.8f, 0.6f, 1.0f));
    text.SetStyle(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        renderer->BeginDraw();
        {
            T2dScope scope;
            T2dScope::Begin(scope);
            text.Draw(TVec2(100, 100), 768, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
        }
        renderer->EndDraw(false);
    }
    TRenderer::Destroy();
    ReleaseMiniVecDraw();
}
BENCHMARK(BM_StyledTextDraw)->ArgName("style")->Arg(0)->Arg(1)->Arg(2);

}  // namespace
