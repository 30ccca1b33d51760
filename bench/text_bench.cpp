#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>

#include "core/render/TRenderer.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/text/TFontCache.h"
#include "core/text/TMvecFont.h"
#include "core/text/TTextGraphic.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"

using namespace KS50;

namespace {

const TVec4 kInk(0.1f, 0.1f, 0.2f, 1.0f);

// About 2,000 characters of text with a tag every few words.
std::string TaggedParagraph() {
    const char* pieces[] = {"The <b>lantern</b> swings ", "over the <i>quay</i>, ", "and <font color='#803020'>rust</font> ",
                            "drips from <u>chains</u> ", "that <a id='c'>nobody</a> counts; ", "coun\xC2\xADter\xC2\xADweight ",
                            "and <outline size='1'>rope</outline> ", "creak<br>"};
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

}  // namespace
