/*
 * Checks how an image window takes its size, flags and scale from a style table and a texture, how
 * a turned picture is drawn, and how layered windows and flag-clearing spiders act on their
 * children. Textures are registered by name first, because a widget already has its picture's size
 * when Make returns. The drawing test reads the quads that the texture double recorded during
 * manager->Draw(), while the others look at window state directly.
 */
#include <gtest/gtest.h>

#include "bwlib/core/widgets/WidgetTestEnv.h"
#include "core/widgets/TImage.h"
#include "core/widgets/TLayeredWindow.h"
#include "platform/TDisplay.h"
#include "support/DisplayDouble.h"

using namespace KS50;
using namespace KS50::test;

namespace {

class ImageTest : public WidgetTest {};

// A fixed height of 768 pixels keeps the autoscale results independent of the machine that runs
// the test.
class Display1024 : public DisplayDouble {
public:
    TDisplayModeRecord GetCurrentMode() const override {
        TDisplayModeRecord mode;
        mode.width = 1024;
        mode.height = 768;
        return mode;
    }
};

// Reads the window's own flag only, so a hidden parent does not count.
bool Visible(const TWindow* window) { return (window->GetFlags() & kWindowVisible) != 0; }

}  // namespace

TEST_F(ImageTest, SizesFlagsAndOptionsFromTheStyle) {
    Texture("pics/wide", 100, 50);
    // The alpha and mipmap options of a style become a suffix of the requested name, so the
    // texture must be registered under that full name to be found.
    Texture("pics/clear?alpha,mipmap,", 10, 10, 0x80FFFFFFu, true);
    Texture("pics/soft", 20, 20, 0xFFFFFFFFu, true);
    Texture("pics/big?mipmap,", 40, 30);

    TImage* turned = Make<TImage>(screen, "{image = 'pics/wide', rotate = true}");
    EXPECT_EQ(turned->GetRect(), TRect(0, 0, 50, 100));
    EXPECT_EQ(turned->GetFlags() & (kWindowScreen | kWindowOpaque), kWindowScreen | kWindowOpaque);

    // 100 by 50 at half scale is 50 by 25, and x = 7 puts the left and right edges at 7 and 57.
    TImage* scaled =
        Make<TImage>(screen, "{image = 'pics/wide', scale = 0.5, hflip = true, vflip = 1, x = 7}");
    EXPECT_EQ(scaled->GetRect(), TRect(7, 0, 57, 25));
    EXPECT_EQ(scaled->GetDrawFlags(), 0x13u);

    TImage* clear = Make<TImage>(screen, "{image = 'pics/clear', alpha = true, mipmap = true}");
    EXPECT_EQ(clear->GetRect(), TRect(0, 0, 10, 10));
    EXPECT_FALSE(clear->GetFlags() & kWindowOpaque);
    // The style asks for no alpha here; the texture's own alpha is enough to keep the window from
    // being opaque.
    EXPECT_FALSE(Make<TImage>(screen, "{image = 'pics/soft'}")->GetFlags() & kWindowOpaque);
    EXPECT_EQ(Make<TImage>(screen, "{image = 'pics/big', mipmap = true}")->GetWidth(), 40);

    // A name that loads nothing: no texture, the style's size, nothing drawn.
    TImage* missing = Make<TImage>(screen, "{image = 'pics/none', w = 30, h = 20}");
    EXPECT_FALSE(missing->GetTexture());
    EXPECT_EQ(missing->GetRect(), TRect(0, 0, 30, 20));
}

TEST_F(ImageTest, DrawsTurnedIntoItsWindow) {
    boost::shared_ptr<PictureTexture> wide = Texture("pics/wide", 100, 50);
    // Scale and turn combine: 100 by 50 doubles to 200 by 100, then the sides swap to 100 by 200.
    TImage* image = Make<TImage>(screen, "{image = 'pics/wide', rotate = true, scale = 2}");
    EXPECT_EQ(image->GetRect(), TRect(0, 0, 100, 200));
    manager->Draw();
    ASSERT_EQ(wide->drawn.size(), 1u);
    TVec2 corners[4];
    wide->GetQuad(wide->drawn[0], corners, nullptr);
    // The picture's top edge ends up on the right: the quarter turn fills the window.
    const TVec2 expected[4] = {{100, 0}, {100, 200}, {0, 200}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(corners[i].x, expected[i].x, 1e-3) << i;
        EXPECT_NEAR(corners[i].y, expected[i].y, 1e-3) << i;
    }
    EXPECT_EQ(wide->drawn[0].flags, uint32_t(TDrawParams::kUseCenter));

    // The window is resized at once, without waiting for another draw.
    image->SetRotate(false);
    EXPECT_EQ(image->GetRect(), TRect(0, 0, 200, 100));
}

TEST_F(ImageTest, AutoscaleFillsTheDisplayHeight) {
    Display1024 display;
    SetDisplayForTesting(&display);
    Texture("pics/half", 200, 384);
    Texture("pics/tall", 512, 1536);
    EXPECT_FLOAT_EQ(Make<TImage>(screen, "{image = 'pics/half', autoscale = true}")->GetScale(), 2.0f);
    EXPECT_FLOAT_EQ(Make<TImage>(screen, "{image = 'pics/tall', autoscale = true}")->GetScale(), 2.0f);
    // An explicit scale wins over autoscale, which alone gives 768 / 384 = 2 for this picture.
    EXPECT_FLOAT_EQ(Make<TImage>(screen, "{image = 'pics/half', autoscale = true, scale = 3}")->GetScale(),
                    3.0f);
    // The display is a local object, so it is taken out again before it goes out of scope.
    SetDisplayForTesting(nullptr);
}

TEST_F(ImageTest, LayersShowOneGroupOfChildren) {
    TLayeredWindow* layered = new TLayeredWindow(3);
    screen->AddChild(layered, true);
    TWindow* first = new TWindow();
    layered->AddChild(first, true);
    // A child joins the layer that is current when it is added; under -1 it joins all of them.
    layered->SelectLayer(-1);
    TWindow* everywhere = new TWindow();
    layered->AddChild(everywhere, true);
    layered->SelectLayer(1);
    EXPECT_FALSE(Visible(first));
    EXPECT_TRUE(Visible(everywhere));
    TWindow* second = new TWindow();
    layered->AddChild(second, true);
    layered->SelectLayer(0);
    EXPECT_TRUE(Visible(first));
    EXPECT_TRUE(Visible(everywhere));
    EXPECT_FALSE(Visible(second));

    // Selecting the current layer again leaves what other code hid.
    first->RemoveFlags(kWindowVisible);
    layered->SelectLayer(0);
    EXPECT_FALSE(Visible(first));

    // A layer the window does not have holds nothing: every child hides.
    for (int layer : {3, -2}) {
        // The layers are 0 to 2, so 3 lies just past the end and -2 just below the special -1.
        layered->SelectLayer(layer);
        EXPECT_FALSE(Visible(first) || Visible(everywhere) || Visible(second)) << layer;
        TWindow* stray = new TWindow();
        layered->AddChild(stray, true);
        // A child added under such a layer belongs to none, so going back to layer 0 does not show
        // it.
        layered->SelectLayer(0);
        EXPECT_FALSE(Visible(stray)) << layer;
    }

    // A removed child leaves every layer.
    layered->RemoveChild(everywhere);
    // After RemoveChild the window belongs to the test, which has to delete it.
    delete everywhere;
    EXPECT_EQ(layered->GetLayer(1), std::vector<TWindow*>({second}));
    // Selecting -1 does not show all layers together: the child of layer 1 stays hidden.
    layered->SelectLayer(-1);
    EXPECT_TRUE(Visible(first));
    EXPECT_FALSE(Visible(second));
}

TEST_F(ImageTest, ClearFlagsWalksOneLevelOrAll) {
    TWindow* parent = new TWindow();
    screen->AddChild(parent, true);
    TWindow* child = new TWindow();
    parent->AddChild(child, true);
    TWindow* grandchild = new TWindow();
    child->AddChild(grandchild, true);
    TWindowClearFlags flat(kWindowVisible | kWindowEnabled, false);
    parent->ApplySpider(&flat, false);
    // 0x300 covers exactly the visible and enabled flags.
    EXPECT_EQ(child->GetFlags() & 0x300u, 0u);
    EXPECT_EQ(grandchild->GetFlags() & 0x300u, 0x300u);
    TWindowClearFlags deep(kWindowVisible, true);
    // The child lost its visible flag in the first pass, yet the deep walk still goes through it
    // to the grandchild.
    parent->ApplySpider(&deep, false);
    EXPECT_EQ(grandchild->GetFlags() & 0x300u, uint32_t(kWindowEnabled));
}
