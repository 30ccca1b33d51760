// The paragraph drawn on an offscreen OpenGL screen through the renderer's
// line lists matches the image the target path draws (the text tests' golden).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "bwlib/core/render/gl/GLTestKit.h"
#include "bwlib/core/text/TextGolden.h"
#include "core/render/TGLRendererImpl.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/text/TGlyphPages.h"
#include "core/text/TTextGraphic.h"
#include "support/TextParagraph.h"

using namespace KS50;
namespace tp = text_paragraph;

class TextOnScreen : public gl_test::GLFixture {};

TEST_F(TextOnScreen, TheParagraphAsLineListsMatchesTheGoldenImage) {
    ClearScreen(1, 1, 1, 1);
    TTextGraphic text(tp::kText, tp::kBoxWidth, tp::kBoxHeight, 0, "", tp::kFontSize, tp::kColor);
    ASSERT_TRUE(mRenderer->BeginDraw());
    {
        T2dScope scope;
        ASSERT_TRUE(T2dScope::Begin(scope));
        text.Draw(TVec2(tp::kLeft, tp::kTop), tp::kBoxHeight, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
    }
    mRenderer->EndDraw(false);
    ReleaseMiniVecDraw();

    BindScreen();
    std::vector<uint8_t> rgba(static_cast<size_t>(gl_test::kWidth) * gl_test::kHeight * 4);
    glReadPixels(0, 0, gl_test::kWidth, gl_test::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    text_golden::TImage drawn(tp::kImageWidth, tp::kImageHeight);
    for (int y = 0; y < tp::kImageHeight; ++y) {
        const uint8_t* row = rgba.data() + static_cast<size_t>(gl_test::kHeight - 1 - y) * gl_test::kWidth * 4;
        for (int x = 0; x < tp::kImageWidth; ++x) {
            const uint8_t* p = row + x * 4;
            drawn.At(x, y) = 0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        }
    }
    // Blending rounds on the device; a few pixels may round the other way twice.
    text_golden::ExpectMatchesGolden(drawn, KS50_TEST_DIR "/../fixtures", "paragraph.png", 3, 0.001);
}

// Text drawn with the screen path's glyph pages and with line lists alone.
class TextPaths : public gl_test::GLFixture {
protected:
    // Draws on white through either path, in as many frames as asked; the
    // last frame's screen, rows top first, 0xAARRGGBB, of the top-left
    // 440 x 500 pixels.
    template <class F>
    std::vector<uint32_t> Draw(bool pages, int* pageCount, F&& draw,
                               size_t budget = TGlyphPages::kDefaultBudget, int frames = 1) {
        const bool before = TBwMiniVecDraw::SetGlyphPagesAllowed(pages);
        for (int frame = 0; frame < frames; ++frame) {
            ClearScreen(1, 1, 1, 1);
            EXPECT_TRUE(mRenderer->BeginDraw());
            {
                T2dScope scope;
                EXPECT_TRUE(T2dScope::Begin(scope));
                TBwMiniVecDraw* drawer = TBwMiniVecDraw::GetInstance();
                // The pages are made by the first draw on the screen.
                drawer->Begin(0, 0, boost::shared_ptr<TTexture>());
                if (drawer->GetGlyphPages()) drawer->GetGlyphPages()->SetBudget(budget);
                draw();
            }
            mRenderer->EndDraw(false);
        }
        const TGlyphPages* glyphs = TBwMiniVecDraw::GetInstance()->GetGlyphPages();
        *pageCount = glyphs ? glyphs->GetPageCount() : 0;
        ReleaseMiniVecDraw();
        TBwMiniVecDraw::SetGlyphPagesAllowed(before);
        return ReadScreen();
    }

    std::vector<uint32_t> ReadScreen() {
        BindScreen();
        std::vector<uint8_t> rgba(static_cast<size_t>(gl_test::kWidth) * gl_test::kHeight * 4);
        glReadPixels(0, 0, gl_test::kWidth, gl_test::kHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        std::vector<uint32_t> image(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* row =
                rgba.data() + static_cast<size_t>(gl_test::kHeight - 1 - y) * gl_test::kWidth * 4;
            for (int x = 0; x < kWidth; ++x) {
                const uint8_t* p = row + x * 4;
                image[static_cast<size_t>(y) * kWidth + x] =
                    uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            }
        }
        return image;
    }

    static constexpr int kWidth = 440;
    static constexpr int kHeight = 500;

    static void ExpectSame(const std::vector<uint32_t>& lines, const std::vector<uint32_t>& glyphs) {
        ASSERT_EQ(lines.size(), glyphs.size());
        long differing = 0, worst = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i] == glyphs[i]) continue;
            ++differing;
            for (int shift = 0; shift < 32; shift += 8) {
                const long a = (lines[i] >> shift) & 0xFF, b = (glyphs[i] >> shift) & 0xFF;
                worst = std::max(worst, std::abs(a - b));
            }
        }
        EXPECT_EQ(differing, 0) << "worst channel difference " << worst;
    }
};

TEST_F(TextPaths, GlyphPagesDrawWhatTheLineListsDraw) {
    // The paragraph, then again from the caches at a quarter-pixel offset and
    // half alpha, and turned by 30 degrees.
    const auto paragraph = [] {
        TTextGraphic text(tp::kText, tp::kBoxWidth, tp::kBoxHeight, 0, "", tp::kFontSize, tp::kColor);
        text.Draw(TVec2(tp::kLeft, tp::kTop), tp::kBoxHeight, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
        text.Draw(TVec2(tp::kLeft + 0.5f, tp::kTop + 250.25f), tp::kBoxHeight, 1.0f, 0.5f,
                  boost::shared_ptr<TTexture>());
        TTextGraphic turned("<b>Turned</b> <outline color='#40A0F0' size='2'>text</outline>", 300, 60, 0, "",
                            20, TVec4(0.6f, 0.1f, 0.1f, 1.0f));
        turned.SetRotation(30, 0, 0);
        turned.Draw(TVec2(200, 380), 500, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
    };
    int linePages = 0, glyphPages = 0;
    const std::vector<uint32_t> lines = Draw(false, &linePages, paragraph);
    EXPECT_EQ(linePages, 0);
    // In the first frame the turned text's glyphs wait for the next one and
    // are drawn from their spans; in the second everything is on the pages.
    for (int frames : {1, 2}) {
        const std::vector<uint32_t> glyphs = Draw(true, &glyphPages, paragraph, TGlyphPages::kDefaultBudget, frames);
        EXPECT_GT(glyphPages, 0);
        ExpectSame(lines, glyphs);
    }
}

TEST_F(TextPaths, ABudgetOfOnePageEmptiesItAndStillDrawsTheSame) {
    // Glyphs of many sizes: far more than one page holds.
    const auto sizes = [] {
        for (int size = 10; size <= 90; size += 8) {
            TTextGraphic text("AbcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ", 440, 500, 0, "", size,
                              TVec4(0.1f, 0.3f, 0.1f, 1.0f));
            text.Draw(TVec2(2, static_cast<float>(size * 3 - 25)), 500, 1.0f, 1.0f,
                      boost::shared_ptr<TTexture>());
        }
    };
    int linePages = 0, glyphPages = 0;
    const size_t onePage = static_cast<size_t>(TGlyphPages::kPageSide) * TGlyphPages::kPageSide * 4;
    const std::vector<uint32_t> lines = Draw(false, &linePages, sizes);
    // The second frame places what waited and empties the page on the way.
    const std::vector<uint32_t> glyphs = Draw(true, &glyphPages, sizes, onePage, 2);
    EXPECT_EQ(glyphPages, 1);
    ExpectSame(lines, glyphs);
}

namespace {

// The OpenGL back end, counting the draws that reach it.
class CountingBackend : public TGLRendererImpl {
public:
    static TRendererImpl* Create() { return new CountingBackend(); }
    void DrawVertices(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount) override {
        ++draws;
        TGLRendererImpl::DrawVertices(kind, set, indices, indexCount);
    }
    static int draws;
};
int CountingBackend::draws = 0;

}  // namespace

TEST_F(TextPaths, FiftyLinesOfTextAreOneDraw) {
    TRenderer::Destroy();
    TRenderer::SetBackendFactory(&CountingBackend::Create);
    mRenderer = TRenderer::GetInstance();
    mRenderer->ApplySetting("initcache", "");
    mRenderer->ApplySetting("width", "1024");
    mRenderer->ApplySetting("height", "768");
    mRenderer->PushClipRect(TRect(0, 0, gl_test::kWidth, gl_test::kHeight));
    mRenderer->SetViewport(TRect(0, 0, gl_test::kWidth, gl_test::kHeight));
    std::string text;
    while (text.size() < 3000) text += "Pack the lamp, the rope and the brass key before the tide turns. ";
    TTextGraphic graphic(text.c_str(), 300, 760, 0, "", 14, tp::kColor);
    ASSERT_GE(graphic.GetLineCount(), 50);
    for (int frame = 0; frame < 2; ++frame) {
        CountingBackend::draws = 0;
        ASSERT_TRUE(mRenderer->BeginDraw());
        {
            T2dScope scope;
            ASSERT_TRUE(T2dScope::Begin(scope));
            graphic.Draw(TVec2(4, 4), 50 * 14, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
        }
        mRenderer->EndDraw(false);
        // The first frame rasterises every glyph, the second only replays.
        EXPECT_EQ(CountingBackend::draws, 1) << "frame " << frame;
    }
    const TGlyphPages* pages = TBwMiniVecDraw::GetInstance()->GetGlyphPages();
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->GetPageCount(), 1);
    // Uploaded once, before the first frame's draw.
    EXPECT_EQ(pages->GetUploads(), 1);
    ReleaseMiniVecDraw();
}

TEST_F(TextPaths, NewGlyphsAfterAPageWasDrawnFromWaitForTheNextFrame) {
    TTextGraphic abc("abc", 300, 60, 0, "", 20, tp::kColor), xyz("xyz", 300, 60, 0, "", 20, tp::kColor),
        klm("klm", 300, 60, 0, "", 20, tp::kColor);
    const auto draw = [](TTextGraphic* first, TTextGraphic* second) {
        first->Draw(TVec2(10, 10), 60, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
        if (second) second->Draw(TVec2(10, 80), 60, 1.0f, 1.0f, boost::shared_ptr<TTexture>());
    };
    int pageCount = 0;
    const std::vector<uint32_t> linesXyz = Draw(false, &pageCount, [&] { draw(&abc, &xyz); });
    const std::vector<uint32_t> linesKlm = Draw(false, &pageCount, [&] { draw(&abc, &klm); });

    const bool before = TBwMiniVecDraw::SetGlyphPagesAllowed(true);
    struct TSeen {
        boost::shared_ptr<TTexture> texture;
        int uploads;
        size_t shapes;
        std::vector<uint32_t> screen;
    };
    const auto frame = [&](TTextGraphic* second) {
        ClearScreen(1, 1, 1, 1);
        TSeen seen;
        EXPECT_TRUE(mRenderer->BeginDraw());
        {
            T2dScope scope;
            EXPECT_TRUE(T2dScope::Begin(scope));
            TBwMiniVecDraw* drawer = TBwMiniVecDraw::GetInstance();
            drawer->Begin(0, 0, boost::shared_ptr<TTexture>());
            draw(&abc, second);
            const TGlyphPages* pages = drawer->GetGlyphPages();
            seen = TSeen{pages->GetPageTexture(0), pages->GetUploads(), pages->GetShapeCount(), {}};
        }
        mRenderer->EndDraw(false);
        seen.screen = ReadScreen();
        return seen;
    };
    const TSeen first = frame(nullptr);
    // New glyphs after the page was drawn from: the page stays as it was,
    // they are drawn from their spans.
    const TSeen late = frame(&xyz);
    // Placed before the frame's first draw: one upload, into a texture of
    // its own, since the last frame's draws may still read the old one.
    const TSeen placed = frame(&xyz);
    frame(&klm);
    // Two frames on, again a texture of its own: one given up may still
    // count as read by a queued frame, and writing it would wait for that.
    const TSeen again = frame(&klm);
    ReleaseMiniVecDraw();
    TBwMiniVecDraw::SetGlyphPagesAllowed(before);

    EXPECT_EQ(first.uploads, 1);
    EXPECT_EQ(late.texture, first.texture);
    EXPECT_EQ(late.uploads, 1);
    EXPECT_EQ(late.shapes, first.shapes);
    ExpectSame(linesXyz, late.screen);
    EXPECT_NE(placed.texture, first.texture);
    EXPECT_EQ(placed.uploads, 2);
    EXPECT_GT(placed.shapes, first.shapes);
    ExpectSame(linesXyz, placed.screen);
    EXPECT_NE(again.texture, first.texture);
    EXPECT_NE(again.texture, placed.texture);
    EXPECT_EQ(again.uploads, 3);
    ExpectSame(linesKlm, again.screen);
}

