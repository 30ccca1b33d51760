// The paragraph drawn into a texture in main memory through the drawer's
// target path, against the reviewed image in fixtures/paragraph.png. With
// KS50_WRITE_GOLDEN=1 the image is written instead (review it before
// committing).
#include <gtest/gtest.h>

#include <boost/shared_ptr.hpp>
#include <string>
#include <vector>

#include "bwlib/core/text/TextGolden.h"
#include "core/text/TBwMiniVecDraw.h"
#include "core/text/TTextGraphic.h"
#include "core/texture/TSurfaceTexture.h"
#include "support/TextParagraph.h"

using namespace KS50;
namespace tp = text_paragraph;

// The surface is filled with opaque white first because the text is blended over what is already
// there, and the reference was taken on the same background. The pixels are copied out under a
// second lock, after the drawing is done.
TEST(TextPixels, TheParagraphThroughTheTargetPathMatchesTheGoldenImage) {
    boost::shared_ptr<TSurfaceTexture> target =
        TSurfaceTexture::CreateBlank(tp::kImageWidth, tp::kImageHeight, true, TSurfaceTexture::kBlankSlow, true, true);
    ASSERT_TRUE(target);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    ASSERT_TRUE(target->Lock(&pixels, &pitch, 2));
    // The pitch is added to a pointer to 32-bit words, so it counts pixels and not bytes. It need
    // not equal the image width, which is why each row is addressed through it.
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
    // No share of differing pixels is passed, so one pixel that is 3 off in one channel fails the
    // test.
    text_golden::ExpectMatchesGolden(drawn, KS50_TEST_DIR "/fixtures", "paragraph.png", 2);
}

namespace {

// A white target of the paragraph's size, and its pixels after a draw.
boost::shared_ptr<TSurfaceTexture> WhiteTarget() {
    // The result is null when no surface could be made, so callers assert on it before they draw.
    boost::shared_ptr<TSurfaceTexture> target = TSurfaceTexture::CreateBlank(
        tp::kImageWidth, tp::kImageHeight, true, TSurfaceTexture::kBlankSlow, true, true);
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (target && target->Lock(&pixels, &pitch, 2)) {
        for (int y = 0; y < tp::kImageHeight; ++y)
            for (int x = 0; x < tp::kImageWidth; ++x) pixels[y * pitch + x] = 0xFFFFFFFFu;
        target->Unlock();
    }
    return target;
}

// Rows are packed without the pitch, so images of two surfaces can be compared index by index. A
// failed lock gives an empty vector.
std::vector<uint32_t> PixelsOf(const boost::shared_ptr<TSurfaceTexture>& target) {
    std::vector<uint32_t> out;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!target->Lock(&pixels, &pitch, 1)) return out;
    for (int y = 0; y < tp::kImageHeight; ++y)
        for (int x = 0; x < tp::kImageWidth; ++x) out.push_back(pixels[y * pitch + x]);
    target->Unlock();
    return out;
}

}  // namespace

// One graphic is built in the other colour, the second is built in the usual colour and only drawn
// in the other one. Both must give the same pixels on equal white surfaces.
TEST(TextPixels, ADrawInAnotherColourLooksLikeTheTextRecolouredWithoutANewLayout) {
    // A run of its own colour keeps it; the rest takes the draw's colour.
    const std::string text =
        std::string("<font color='#C02010'>Red</font> and <a id='l'>linked</a> ") + tp::kText;
    // Half alpha, so the blending with the white background is compared as well as the colour.
    const TVec4 other(0.2f, 0.6f, 0.3f, 0.5f);
    TTextGraphic recoloured(text.c_str(), tp::kBoxWidth, tp::kBoxHeight, 0, "", tp::kFontSize, other);
    const boost::shared_ptr<TSurfaceTexture> expected = WhiteTarget();
    ASSERT_TRUE(expected);
    recoloured.Draw(TVec2(tp::kLeft, tp::kTop), tp::kBoxHeight, 1.0f, 1.0f, expected);

    TTextGraphic own(text.c_str(), tp::kBoxWidth, tp::kBoxHeight, 0, "", tp::kFontSize, tp::kColor);
    // The address is kept to be compared after the draw: a layout that replaced the line objects
    // would show up as a different pointer.
    const TTextLine* firstLine = own.GetLines()[0].get();
    const boost::shared_ptr<TSurfaceTexture> drawn = WhiteTarget();
    own.DrawInColor(TVec2(tp::kLeft, tp::kTop), tp::kBoxHeight, 1.0f, 1.0f, drawn, other);
    ReleaseMiniVecDraw();
    EXPECT_EQ(own.GetLines()[0].get(), firstLine);
    // The colour passed to the draw must not stay behind in the graphic.
    EXPECT_EQ(own.GetColor(), tp::kColor);
    const std::vector<uint32_t> want = PixelsOf(expected), got = PixelsOf(drawn);
    ASSERT_EQ(got.size(), want.size());
    size_t differing = 0;
    // Whole words are compared, alpha included and without tolerance. Each unequal pair adds 1, so
    // a failure tells how many pixels differ.
    for (size_t i = 0; i < got.size(); ++i) differing += got[i] != want[i];
    EXPECT_EQ(differing, 0u);
}
