/*
 * Checks a slider's geometry, its value handling, the messages it sends and the way its rail is
 * drawn. Sliders are built from style tables on a shared dialog, driven with simulated mouse
 * input, and judged by their value, the thumb's rectangle and texture, and the delivered messages,
 * which read as a number followed by the slider's name. The pictures have different sizes on
 * purpose, so expected positions follow from them: a 20 by 16 thumb on a 200 pixel rail can travel
 * 180 pixels across or 184 upright.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bwlib/core/widgets/WidgetTestEnv.h"
#include "core/widgets/TImage.h"
#include "core/widgets/TSlider.h"

using namespace KS50;
using namespace KS50::test;

namespace {

class SliderTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        top = Texture("rail/top", 10, 4);
        middle = Texture("rail/mid", 8, 4);
        bottom = Texture("rail/bot", 10, 4);
        Texture("thumb/normal", 20, 16);
        hover = Texture("thumb/hover", 20, 16);
    }

    // The extra options are pasted straight into the table, so they must begin with a comma.
    TSlider* Slider(const std::string& more) {
        return Make<TSlider>(dialog,
                             "{name = 'volume', x = 100, y = 100, railtop = 'rail/top', railmid = 'rail/mid',"
                             " railbot = 'rail/bot', sliderimage = 'thumb/normal',"
                             " sliderrollimage = 'thumb/hover'" +
                                 more + "}");
    }
    // A point of the slider in screen coordinates.
    static TPoint At(TSlider* slider, int x, int y) {
        return TPoint(slider->GetScreenRect().left + x, slider->GetScreenRect().top + y);
    }

    // Kept so that tests can compare by identity which texture a thumb or a draw call uses.
    boost::shared_ptr<PictureTexture> top, middle, bottom, hover;
};

}  // namespace

TEST_F(SliderTest, OrientationThicknessAndValues) {
    TSlider* across = Slider(", w = 200, h = 20, value = 0.5");
    EXPECT_TRUE(across->IsHorizontal());
    // The height becomes 16, the thickness of the thumb, instead of the 20 in the style.
    EXPECT_EQ(across->GetRect(), TRect(100, 100, 300, 116));
    // The thumb travels 200 - 20 = 180 pixels, so the value 0.5 puts its left edge at 90.
    EXPECT_EQ(across->GetThumb()->GetRect(), TRect(90, 0, 110, 16));
    EXPECT_FALSE(Slider(", w = 200, h = 20, hslider = 0")->IsHorizontal());
    EXPECT_TRUE(Slider(", w = 20, h = 200, hslider = 1")->IsHorizontal());
    // Without "hslider" only a slider lower than wide lies across: a square one stands.
    EXPECT_FALSE(Slider(", w = 50, h = 50")->IsHorizontal());
    EXPECT_TRUE(Slider(", w = 51, h = 50")->IsHorizontal());
    TSlider* upright = Slider(", w = 20, h = 200, yoffset = -6, value = 1");
    EXPECT_FALSE(upright->IsHorizontal());
    // The yoffset moves the thumb across the rail, which is sideways here: it starts at -6 and the
    // width grows from 20 to 26. At value 1 its top is 200 - 16 = 184.
    EXPECT_EQ(upright->GetRect(), TRect(100, 100, 126, 300));
    EXPECT_EQ(upright->GetThumb()->GetRect(), TRect(-6, 184, 14, 200));

    // Values outside 0 to 1 are clamped. NaN fails every ordered comparison, so it gets a case of
    // its own and must end up as 0.
    const struct {
        float set;
        float stored;
    } values[] = {{1.5f, 1.0f}, {-1.0f, 0.0f}, {0.25f, 0.25f}, {NAN, 0.0f}};
    for (const auto& v : values) {
        // With true as the second argument the change is silent; false, further down, sends the
        // message.
        across->SetValue(v.set, true);
        EXPECT_EQ(across->GetValue(), v.stored) << v.set;
    }
    EXPECT_TRUE(Delivered().empty());
    across->SetValue(0.5f, false);
    EXPECT_EQ(Delivered(), Strings({"9 volume"}));
}

TEST_F(SliderTest, PagingAndDragging) {
    TSlider* slider = Slider(", w = 200, h = 20, value = 0.5");
    // The thumb covers 90 to 110, so these clicks land before and after it. The slider only
    // reports them, with a different message for each side, and leaves its value alone. As no drag
    // began, each release still shows up as mouse:up.
    ClickAt(At(slider, 10, 8));
    ClickAt(At(slider, 150, 8));
    EXPECT_EQ(slider->GetValue(), 0.5f);
    EXPECT_EQ(Delivered(), Strings({"11 volume", "4 mouse:up", "12 volume", "4 mouse:up"}));

    Calls().clear();
    MouseMove(At(slider, 95, 8));
    EXPECT_EQ(slider->GetThumb()->GetTexture(), hover);
    MouseDown(At(slider, 95, 8));
    EXPECT_TRUE(slider->IsDragging());
    // The thumb was grabbed 5 pixels from its left edge, and that distance is kept: 140 - 5 = 135,
    // and 135 / 180 = 0.75.
    MouseMove(At(slider, 140, 8));
    EXPECT_FLOAT_EQ(slider->GetValue(), 135.0f / 180.0f);
    EXPECT_EQ(slider->GetThumb()->GetRect().left, 135);
    // Beyond the end the value stays 1 and every move is still reported.
    MouseMove(At(slider, 400, 300));
    MouseMove(At(slider, 500, 300));
    EXPECT_EQ(slider->GetValue(), 1.0f);
    MouseUp(At(slider, 500, 300));
    EXPECT_FALSE(slider->IsDragging());
    EXPECT_NE(slider->GetThumb()->GetTexture(), hover);
    // One message for each of the three moves while dragging, then a different one for the
    // release, which no longer appears as mouse:up.
    EXPECT_EQ(Delivered(), Strings({"9 volume", "9 volume", "9 volume", "10 volume"}));
}

TEST_F(SliderTest, AThumbAsLongAsTheRailGoesToAnEnd) {
    // Thumb and rail are both 20 pixels long, which leaves no travel; dividing by it would give
    // NaN or infinity. Only the direction of the pull counts: from 10 to 15 gives 1, from 10 to 5
    // gives 0.
    TSlider* full = Slider(", w = 20, h = 10, hslider = 1");
    const struct {
        int to;
        float value;
    } moves[] = {{15, 1.0f}, {5, 0.0f}, {10, 0.0f}};
    for (const auto& move : moves) {
        MouseDown(At(full, 10, 5));
        MouseMove(At(full, move.to, 5));
        EXPECT_EQ(full->GetValue(), move.value) << move.to;
        EXPECT_FALSE(std::isnan(full->GetValue()));
        // Ends the drag, so that the next case grabs the thumb afresh at 10.
        MouseUp(At(full, move.to, 5));
    }
}

TEST_F(SliderTest, DrawsTheRailInThreePieces) {
    Slider(", w = 200, h = 20");
    // Drops what was recorded before, so that only this one frame is examined.
    backend->Clear();
    manager->Draw();
    std::vector<const RecordingRendererImpl::Draw*> pieces;
    for (const auto& draw : backend->draws) {
        // This primitive and vertex type single out the rail's pieces from everything else drawn
        // in the frame.
        if (draw.kind == kPrimTriangleList && draw.vertexType == kVertexLit2d) pieces.push_back(&draw);
    }
    // Must stop the test on failure, since the loop below indexes three pieces.
    ASSERT_EQ(pieces.size(), 3u);
    const boost::shared_ptr<PictureTexture> textures[3] = {top, middle, bottom};
    // Along x: 0-4, 4-196, 196-200; across: centred in the 16 pixel thickness.
    const float starts[3] = {0, 4, 196};
    const float ends[3] = {4, 196, 200};
    const float widths[3] = {10, 8, 10};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pieces[i]->vertexCount, 6) << i;
        EXPECT_EQ(pieces[i]->texture, textures[i]) << i;
        const std::vector<TLitVert> v = pieces[i]->As<TLitVert>();
        // The end pieces are 10 wide and start at (16 - 10) / 2 = 3; the middle one is 8 wide and
        // starts at 4. Positions are relative to the slider, not the screen.
        const float across = (16 - widths[i]) / 2;
        EXPECT_EQ(v[0].position, TVec3(starts[i], across, 0.1f)) << i;
        EXPECT_EQ(v[4].position, TVec3(ends[i], across + widths[i], 0.1f)) << i;
        // The far corner has the texture coordinate 1, so the middle picture is stretched over its
        // 192 pixels rather than repeated.
        EXPECT_EQ(v[4].uv, TVec2(1, 1)) << i;
        EXPECT_EQ(v[0].color.value, 0xFFFFFFFFu) << i;
    }
}

TEST_F(SliderTest, WithoutARolloverPictureTheThumbKeepsItsOwn) {
    TSlider* slider = Make<TSlider>(dialog,
                                    "{name = 'plain', w = 200, h = 20, railmid = 'rail/mid',"
                                    " sliderimage = 'thumb/normal'}");
    const boost::shared_ptr<TTexture> normal = slider->GetThumb()->GetTexture();
    // Without this check, two null textures would compare equal below and prove nothing.
    ASSERT_TRUE(normal);
    MouseMove(At(slider, 10, 8));
    // No value is given, so the thumb sits at the start, covers 0 to 20 and is hit at 10.
    MouseDown(At(slider, 10, 8));
    MouseMove(At(slider, 60, 8));
    EXPECT_EQ(slider->GetThumb()->GetTexture(), normal);
    MouseUp(At(slider, 60, 8));
    EXPECT_EQ(slider->GetThumb()->GetTexture(), normal);
    EXPECT_EQ(Delivered(), Strings({"9 plain", "10 plain"}));
}
