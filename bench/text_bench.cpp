#include <GL/gl.h>
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/render/TGLRendererImpl.h"
#include "core/render/TRenderer.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/text/TFontCache.h"
#include "core/text/TMvecFont.h"
#include "core/text/TTextGraphic.h"
#include "support/BenchGLContext.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"

using namespace KS50;

namespace {

const TVec4 kInk(0.1f, 0.1f, 0.2f, 1.0f);

// About 2,000 characters of text with a tag every few words.
std::string TaggedParagraph() {
    const char* pieces[] = {"The <b>lantern</b> swings ",
                            "over the <i>quay</i>, ",
                            "and <font color='#803020'>rust</font> ",
                            "drips from <u>chains</u> ",
                            "that <a id='c'>nobody</a> counts; ",
                            "coun\xC2\xADter\xC2\xADweight ",
                            "and <outline size='1'>rope</outline> ",
                            "creak<br>"};
    std::string text;
    for (int i = 0; text.size() < 2000; ++i) text += pieces[i % 8];
    return text;
}

void BM_LayoutTaggedParagraphInANarrowBox(benchmark::State& state) {
    const std::string text = TaggedParagraph();
    TTextGraphic graphic("", 160, 4000, 0, "", 16, kInk);
    for (auto _ : state) {
        graphic.SetText("");
        graphic.SetText(text.c_str());
        benchmark::DoNotOptimize(graphic.GetLineCount());
    }
    state.counters["lines"] = graphic.GetLineCount();
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_LayoutTaggedParagraphInANarrowBox);

// Glyphs of the built-in font at 20 pixels, spans going nowhere (no renderer):
// cold rasterises every glyph, cached replays its spans.
void DrawGlyphs(TBwMiniVecDraw& drawer, TMvecFont& font) {
    const float scale = 0.8f * 20 * 4 / (font.GetAscent() + font.GetDescent());
    drawer.SetScale(scale, scale);
    drawer.Begin(100, 100, boost::shared_ptr<TTexture>());
    int x = 0;
    for (uint32_t c = 'A'; c <= 'z'; ++c) {
        const int glyph = font.FindGlyph(c);
        drawer.DrawOutline(font.GetOutline(glyph), x, 0);
        x += 4 * 12;
    }
    drawer.Flush();
}

void BM_GlyphsCold(benchmark::State& state) {
    TMvecFont* font = TFontCache::GetCurrent().GetFont("__DEFAULT");
    for (auto _ : state) {
        TBwMiniVecDraw drawer;
        DrawGlyphs(drawer, *font);
    }
    state.SetItemsProcessed(state.iterations() * ('z' - 'A' + 1));
}
BENCHMARK(BM_GlyphsCold);

void BM_GlyphsCached(benchmark::State& state) {
    TMvecFont* font = TFontCache::GetCurrent().GetFont("__DEFAULT");
    TBwMiniVecDraw drawer;
    DrawGlyphs(drawer, *font);
    for (auto _ : state) DrawGlyphs(drawer, *font);
    state.SetItemsProcessed(state.iterations() * ('z' - 'A' + 1));
}
BENCHMARK(BM_GlyphsCached);

// A 1024 x 768 screen filled with 16-pixel text, drawn through a recording
// back end: the vertices it takes.
void BM_FullScreenOfText(benchmark::State& state) {
    TRenderer::SetBackendFactory(&RecordingRendererImpl::Create);
    TRenderer* renderer = TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    RecordingRendererImpl* backend = RecordingRendererImpl::Current();
    std::string text;
    while (text.size() < 6000) text += "Pack the lamp, the rope and the brass key before the tide turns. ";
    TTextGraphic graphic(text.c_str(), 1024, 768, 0, "", 16, kInk);
    int64_t vertices = 0;
    for (auto _ : state) {
        renderer->BeginDraw();
        backend->Clear();
        {
            T2dScope scope;
            T2dScope::Begin(scope);
            graphic.Draw(TVec2(0, 0), 768, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
        }
        renderer->EndDraw(false);
        vertices = 0;
        for (const RecordingRendererImpl::Draw& draw : backend->draws) vertices += draw.vertexCount;
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["lines"] = graphic.GetLineCount();
    TRenderer::Destroy();
    TRenderer::SetBackendFactory(nullptr);
    ReleaseMiniVecDraw();
}
BENCHMARK(BM_FullScreenOfText)->Unit(benchmark::kMillisecond);

// A line of text turned a little further every frame for 1,000 frames: the
// span cache's memory at the end and at its largest.
void BM_RotatingTextSpanCache(benchmark::State& state) {
    TTextGraphic graphic("The lantern turns in the wind", 600, 100, 0, "", 24, kInk);
    size_t largest = 0;
    for (auto _ : state) {
        ReleaseMiniVecDraw();
        largest = 0;
        for (int frame = 0; frame < 1000; ++frame) {
            graphic.SetRotation(frame * 0.37f, 0, 0);
            graphic.Draw(TVec2(300, 300), 1000, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
            largest = std::max(largest, TBwMiniVecDraw::GetInstance()->GetCacheBytes());
        }
    }
    state.counters["final_bytes"] = static_cast<double>(TBwMiniVecDraw::GetInstance()->GetCacheBytes());
    state.counters["largest_bytes"] = static_cast<double>(largest);
    ReleaseMiniVecDraw();
}
BENCHMARK(BM_RotatingTextSpanCache)->Unit(benchmark::kMillisecond)->Iterations(1);

// The OpenGL back end, counting what it is asked to draw.
class CountingGLRendererImpl : public TGLRendererImpl {
public:
    static TRendererImpl* Create() { return new CountingGLRendererImpl(); }
    void DrawVertices(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount) override {
        ++draws;
        vertices += set.count;
        TGLRendererImpl::DrawVertices(kind, set, indices, indexCount);
    }
    static int64_t draws;
    static int64_t vertices;
};
int64_t CountingGLRendererImpl::draws = 0;
int64_t CountingGLRendererImpl::vertices = 0;

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Static wrapped text on the software OpenGL driver (two drawing threads, as
// the frame benchmark has them), a frame at a time on a 1024 x 768 screen:
// blocks of 50 lines of 14-pixel text. Argument 0: lines (50 per block);
// argument 1: 1 draws through the glyph pages, 0 through line lists alone
// (the path before them); argument 2: the width of a block, 250 (blocks side
// by side in columns) or 1000 (blocks across the screen, each a little offset
// from the one before).
// Counters per frame: draws and vertices the back end got, the main thread's
// CPU time from the start of the frame until the driver has drawn it
// (cpu_ms), and that time on the clock (frame_ms): a frame_ms below 16.7
// holds 60 Hz. Both are medians, which other programs on the machine disturb
// less than means.
void BM_StaticTextOnTheScreen(benchmark::State& state) {
    setenv("LP_NUM_THREADS", "2", 0);
    const int lines = static_cast<int>(state.range(0));
    const bool pages = state.range(1) != 0;
    const int width = static_cast<int>(state.range(2));
    BenchGLContext context;
    if (!context.IsOpen()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    TRenderer::Destroy();
    TRenderer::SetBackendFactory(&CountingGLRendererImpl::Create);
    TRenderer* renderer = TRenderer::GetInstance();
    SizeRendererToScreen(renderer);
    const bool allowed = TBwMiniVecDraw::SetGlyphPagesAllowed(pages);

    constexpr int kSize = 14, kBlockLines = 50;
    std::string text;
    while (text.size() < 9000)
        text +=
            "Pack the lamp, the rope and the brass key before the tide turns; the ferry waits for nobody. ";
    std::vector<std::unique_ptr<TTextGraphic>> blocks;
    for (int i = 0; i < lines / kBlockLines; ++i)
        blocks.emplace_back(new TTextGraphic(text.c_str(), width, 768, 0, "", kSize, kInk));
    int drawnLines = 0;
    auto frame = [&] {
        renderer->BeginDraw();
        {
            T2dScope scope;
            T2dScope::Begin(scope);
            renderer->FillRect(TRect(0, 0, 1023, 767), TVec4(1, 1, 1, 1));
            for (size_t i = 0; i < blocks.size(); ++i) {
                const TVec2 at = width < 500 ? TVec2(4.0f + 255 * i, 4) : TVec2(4 + 2.25f * i, 4 + 4.0f * i);
                blocks[i]->Draw(at, kSize * kBlockLines, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
            }
        }
        renderer->EndDraw(true);
        glFinish();
    };
    for (int i = 0; i < 10; ++i) frame();

    std::vector<double> cpu, wall;
    CountingGLRendererImpl::draws = CountingGLRendererImpl::vertices = 0;
    for (auto _ : state) {
        const double cpuStart = ThreadCpuMs();
        const auto start = std::chrono::steady_clock::now();
        frame();
        wall.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(ThreadCpuMs() - cpuStart);
    }
    for (const auto& block : blocks) drawnLines += std::min(block->GetLineCount(), kBlockLines);
    const double n = double(std::max<size_t>(cpu.size(), 1));
    const auto median = [](std::vector<double> values) {
        if (values.empty()) return 0.0;
        std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
        return values[values.size() / 2];
    };
    state.counters["lines"] = drawnLines;
    state.counters["draws"] = double(CountingGLRendererImpl::draws) / n;
    state.counters["vertices"] = double(CountingGLRendererImpl::vertices) / n;
    state.counters["cpu_ms"] = median(cpu);
    state.counters["frame_ms"] = median(wall);
    blocks.clear();
    ReleaseMiniVecDraw();
    TBwMiniVecDraw::SetGlyphPagesAllowed(allowed);
}
BENCHMARK(BM_StaticTextOnTheScreen)
    ->ArgNames({"lines", "pages", "width"})
    ->ArgsProduct({{50, 200}, {0, 1}, {250, 1000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(120);

}  // namespace
