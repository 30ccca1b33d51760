// The difficulty chooser on a fixture and the image overlay on the sample's
// picture: the chooser's buttons and the move's key, the overlay's shared
// texture, its clipped enlarged drawing and the presses it swallows.
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/DifficultyChooserSurface.h"
#include "implementation/ImageOverlaySurface.h"
#include "implementation/surfaces/StoryTestKit.h"
#include "support/RecordingRendererImpl.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using item_test::RecordingTexture;
using KS50::TPoint;
using menus_test::Lines;
using menus_test::Notes;

namespace {

// Runs the chooser and the overlay without a container: the tests load the surfaces themselves,
// hand them mouse calls and step the driven clock. SetUp serves the chooser's table and puts its
// picture into the texture cache before a test opens anything. The sounds, texture draws and
// renderer calls checked below come from recorders that keep adding up, so a test clears them just
// before the step it measures.
class ExtraSurfacesTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        game_test::ServeFile("fixture/chooser/surface.lua",
                             game_test::ReadFixture(KS50_TEST_DIR "/fixtures/chooser.lua"));
        // The cache keeps only what someone else holds too.
        TextureCache::Insert("fixture/chooser/images/pic.png", picture);
    }
    void TearDown() override {
        chooser.reset();
        overlays.clear();
        menus_test::MenusTest::TearDown();
    }
    DifficultyChooserSurface& OpenChooser() {
        chooser = boost::make_shared<DifficultyChooserSurface>("fixture/chooser/");
        chooser->LoadRecursive();
        chooser->Activate();
        return *chooser;
    }
    ImageOverlaySurface& OpenOverlay(const char* root) {
        // The surface lives on the heap and the vector holds only pointers, so a reference
        // returned earlier stays valid when a second overlay makes the vector grow.
        overlays.push_back(boost::make_shared<ImageOverlaySurface>(root));
        overlays.back()->LoadRecursive();
        return *overlays.back();
    }
    void Press(const TPoint& at, bool& handled) {
        handled = false;
        chooser->OnMouseDown(at, handled);
    }
    void ClickAt(const TPoint& at) {
        bool handled = false;
        chooser->OnMouseDown(at, handled);
        // The release starts unhandled too, or it would carry over the answer the press left in
        // the flag.
        handled = false;
        chooser->OnMouseUp(at, handled);
    }
    // Updates only the move's animation, once per 10 ms frame, so Move(250) is 25 updates; the
    // chooser itself is not updated.
    void Move(uint32_t ms) {
        story_test::InFrames(ms, [] {
            AnimationRegistry::GetInstance().FindAnimation("difficulty_menu_move", false)->Update(false);
        });
    }

    boost::shared_ptr<RecordingTexture> picture = RecordingTexture::Make("pic.png", 64, 32);
    boost::shared_ptr<DifficultyChooserSurface> chooser;
    std::vector<boost::shared_ptr<ImageOverlaySurface>> overlays;
};

// The fixture's normal picture lies at (100, 100)-(164, 132), the realistic one 200 further right.
const TPoint kNormal(130, 115);
const TPoint kRealistic(330, 115);

// All four buttons carry the name "normal", so the tests reach them by position rather than by
// name.
TEST_F(ExtraSurfacesTest, TheChoosersFourButtonsAndTheirHover) {
    OpenChooser();
    EXPECT_TRUE(chooser->IsKindOf(18));
    EXPECT_FALSE(chooser->IsKindOf(2));
    ASSERT_EQ(chooser->GetButtons().size(), 4u);
    for (const ItemButton::Ptr& button : chooser->GetButtons()) EXPECT_EQ(button->GetName(), "normal");
    sounds.clear();
    bool handled = false;
    chooser->OnMouseMove(kNormal, handled);
    // One pixel on is still the same button, so the second move must not play the sound again.
    chooser->OnMouseMove(TPoint(kNormal.x + 1, kNormal.y), handled);
    EXPECT_EQ(sounds, Lines{"menu_mouse_over"});
    // Leaving the surface keeps the hover.
    chooser->OnMouseLeave();
    EXPECT_TRUE(chooser->GetButtons().front()->IsHovered());
    // A press off every button stays unhandled for the surfaces below.
    Press(TPoint(600, 600), handled);
    EXPECT_FALSE(handled);
    Press(kNormal, handled);
    EXPECT_TRUE(handled);
}

// The move's key lies after 100 ms, since the first run has not switched the screen by then, and
// at or before 250 ms, when the restarted run has switched it and reached its end.
TEST_F(ExtraSurfacesTest, TheMovesFirstKeySwitchesToTheOpening) {
    // The opening's screen, which the sample has not.
    Location("table.insert(location[1].LogicalItems, { item = 'e1intro', states = { { state = 3500 } } })")
        .SetRestoringState(false);
    OpenChooser();
    const KeyedAnimation::Ptr move =
        AnimationRegistry::GetInstance().FindAnimation("difficulty_menu_move", false);
    ClickAt(kNormal);
    EXPECT_TRUE(move->GetSequencer()->IsRunning());
    Move(100);
    // The other mode restarts it.
    ClickAt(kRealistic);
    // A run that ends within 250 ms and advances evenly would stand at 0.4 or more after 100 ms,
    // so a value below 0.25 shows that the second click started it again.
    EXPECT_LT(move->GetSequencer()->GetProgress(), 0.25f);
    EXPECT_NE(Flow().GetCurrentScreen(), "e1intro");
    Move(250);
    EXPECT_EQ(Flow().GetCurrentScreen(), "e1intro");
    EXPECT_EQ(move->GetSequencer()->GetProgress(), 1.0f);
}

// The served table runs the good fixture and takes out only its animations, so the fatal message
// comes from the missing move, at loading and before any click.
TEST_F(ExtraSurfacesTest, TheMoveAnimationIsRequired) {
    game_test::ServeFile(
        "fixture/bare_chooser/surface.lua",
        "local t = dofile('fixture/chooser/surface.lua') t.surface_items_animations = nil return t");
    TextureCache::Insert("fixture/bare_chooser/images/pic.png", picture);
    chooser = boost::make_shared<DifficultyChooserSurface>("fixture/bare_chooser/");
    EXPECT_EQ(FatalMessageOf([this] { chooser->LoadRecursive(); }),
              "Can not locate animation with name difficulty_menu_move");
}

const char kOverlayRoot[] = "surfaces/sample_zoom_overlay/";
// The key is the picture's path and its alpha picture's path joined with no separator.
const char kOverlayKey[] =
    "surfaces/sample_zoom_overlay/overlays_pr_zoominoverlay.jpg"
    "surfaces/sample_zoom_overlay/overlays_pr_zoominoverlay_alpha.png";

TEST_F(ExtraSurfacesTest, TwoOverlaysOfOneRootShareOneTexture) {
    ImageOverlaySurface& first = OpenOverlay(kOverlayRoot);
    ASSERT_TRUE(first.GetOverlayTexture());
    // Merged and loaded at once.
    EXPECT_EQ(first.GetOverlayTexture()->GetLoadState(), KS50::TAsset::kLoaded);
    EXPECT_EQ(TextureCache::Find(kOverlayKey), first.GetOverlayTexture());
    // Counted after the first overlay is in, so an equal size later means the second added no
    // entry.
    const size_t cached = TextureCache::GetInstance().size();
    ImageOverlaySurface& second = OpenOverlay(kOverlayRoot);
    EXPECT_EQ(second.GetOverlayTexture(), first.GetOverlayTexture());
    EXPECT_EQ(TextureCache::GetInstance().size(), cached);
    EXPECT_TRUE(first.IsKindOf(4));
    EXPECT_FALSE(first.IsKindOf(1));
}

// The scale takes the 128 x 86 picture to 1036.8 x 696.6, a little more than the 1024 x 683 play
// area. Centred on (512, 341) it would reach down to about row 689, which is why the scissor is
// checked as well.
TEST_F(ExtraSurfacesTest, TheOverlayIsDrawnEnlargedInsideThePlayArea) {
    // Hides the fixture's member of the same name and keeps the cache entry alive, so the overlay
    // finds its texture without an image file being served here.
    const boost::shared_ptr<RecordingTexture> picture = RecordingTexture::Make("overlay", 128, 86);
    TextureCache::Insert(
        "fixture/overlay/overlays_pr_zoominoverlay.jpgfixture/overlay/overlays_pr_zoominoverlay_alpha.png",
        picture);
    ImageOverlaySurface& overlay = OpenOverlay("fixture/overlay/");
    EXPECT_EQ(overlay.GetOverlayTexture(), picture);
    RecordingTexture::Draws().clear();
    RecordingRendererImpl::Current()->Clear();
    Open2d();
    overlay.RenderContent();
    Close2d();
    ASSERT_EQ(RecordingTexture::Draws().size(), 1u);
    const KS50::TDrawParams& params = RecordingTexture::Draws().front().params;
    EXPECT_FLOAT_EQ(params.alpha, 1.0f);
    const KS50::TMat3& m = params.transform;
    EXPECT_FLOAT_EQ(m.rows[0].x, 8.1f);
    EXPECT_FLOAT_EQ(m.rows[1].y, 8.1f);
    EXPECT_EQ(KS50::TVec2(m.rows[2].x, m.rows[2].y), KS50::TVec2(512, 341));
    // Nothing below row 683.
    const std::vector<std::string> scissors = RecordingRendererImpl::Current()->Matching("SetScissor(");
    ASSERT_FALSE(scissors.empty());
    EXPECT_EQ(scissors.front(), "SetScissor(0,0,1024,683)");
}

// The flag must come out true whether the press arrives unhandled or already handled.
TEST_F(ExtraSurfacesTest, TheOverlaySwallowsPresses) {
    ImageOverlaySurface& overlay = OpenOverlay(kOverlayRoot);
    for (bool before : {false, true}) {
        bool handled = before;
        overlay.OnMouseDown(TPoint(10, 10), handled);
        EXPECT_TRUE(handled);
    }
}

}  // namespace
