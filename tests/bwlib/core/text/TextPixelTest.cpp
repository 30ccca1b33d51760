// The paragraph drawn into a texture in main memory through the drawer's
// target path, against the reviewed image in fixtures/paragraph.png. With
// KS50_WRITE_GOLDEN=1 the image is written instead (review it before
// committing).
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>

#include "bwlib/core/text/TextGolden.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/text/TTextGraphic.h"
#include "core/texture/TSurfaceTexture.h"
#include "support/TextParagraph.h"

using namespace KS50;
namespace tp = text_paragraph;

TEST(TextPixels, TheParagraphThroughTheTargetPathMatchesTheGoldenImage) {
    boost::shared_ptr<TSurfaceTexture> target =
        TSurfaceTexture::CreateBlank(tp::kImageWidth, tp::kImageHeight, true, TSurfaceTexture::kBlankSlow, true, true);
    ASSERT_TRUE(target);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(target->Lock(&pixels, &pitch, 2));
    for (int y = 0; y < tp::kImageHeight; ++y)
        for (int x = 0; x < tp::kImageWidth; ++x) pixels[y * pitch + x] = 0xFFFFFFFFu;
    target->Unlock();

    TTextGraphic text(tp::kText, tp::kBoxWidth, tp::kBoxHeight, 0, "", tp::kFontSize, tp::kColor);
    text.Draw(TVec2(tp::kLeft, tp::kTop), tp::kBoxHeight, 1.0f, 1.0f, target);
    ReleaseMiniVecDraw();

    ASSERT_TRUE(target->Lock(&pixels, &pitch, 1));
    text_golden::TImage drawn(tp::kImageWidth, tp::kImageHeight);
    for (int y = 0; y < tp::kImageHeight; ++y)
        for (int x = 0; x < tp::kImageWidth; ++x) drawn.At(x, y) = pixels[y * pitch + x];
    target->Unlock();
    text_golden::ExpectMatchesGolden(drawn, KS50_TEST_DIR "/fixtures", "paragraph.png", 2);
}
