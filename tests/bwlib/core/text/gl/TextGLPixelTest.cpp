// The paragraph drawn on an offscreen OpenGL screen through the renderer's
// line lists matches the image the target path draws (the text tests' golden).
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

#include "bwlib/core/render/gl/GLTestKit.h"
#include "bwlib/core/text/TextGolden.h"
#include "core/text/TBwMiniVecDraw.h"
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
