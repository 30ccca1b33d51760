// Balloons on the sample balloon surface: where each part goes for an
// anchor, the fades on the driven clock, what a click does, and the removal
// of a hidden balloon.
#include "core/text/TTextGraphic.h"
#include "engine/visualitem/Sequencer.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/BalloonSurface.h"
#include "implementation/surfaces/StoryTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TPoint;
using KS50::TRect;
using story_test::Lines;
using story_test::Notes;

namespace {

class BalloonTest : public story_test::StoryTest {
protected:
    void TearDown() override {
        surface.reset();
        story_test::StoryTest::TearDown();
    }
    // Activates the surface as well as loading it; the balloons are then added by the tests. The
    // surface must be open before Step() or Press(), which use it unchecked.
    BalloonSurface& Open() {
        surface = Load<BalloonSurface>("surfaces/balloons/");
        surface->Activate();
        return *surface;
    }
    // Advances the driven clock in frames with a surface update in each, so fades progress as they
    // would in play.
    void Step(uint32_t ms) {
        story_test::InFrames(ms, [this] { surface->Update(); });
    }
    // Returns whether the surface took the press; false means it went through to whatever lies
    // below.
    bool Press(const TPoint& at) {
        bool handled = false;
        surface->OnMouseDown(at, handled);
        return handled;
    }

    boost::shared_ptr<BalloonSurface> surface;
};

struct AnchorRow {
    TPoint anchor;
    TRect body;
    TRect top;
    TRect bottom;
    TRect arrow;
    uint32_t quadrant;
};

// The sample's pieces: top and bottom 320 x 24, arrow 40 x 40; no text, so
// the body has no height.
TEST_F(BalloonTest, EachAnchorLaysTheBalloonOutOnItsRoomierSide) {
    Open();
    // The side is chosen by the middle of a 1024 x 768 screen, with (512, 384) itself still
    // opening right and below. The body starts 55 beside the anchor and 64 above or below it: 512
    // + 55 = 567, 384 + 64 = 448. The arrow's centre is 50 and 40 away. In the quadrant, 1 stands
    // for right and 2 for below, so right and below give 3.
    const AnchorRow rows[] = {
        // Opens to the right, below.
        {TPoint(512, 384), TRect(567, 448, 887, 448), TRect(567, 424, 887, 448), TRect(567, 448, 887, 472),
         TRect(542, 404, 582, 444), 3},
        // Opens to the left, above.
        {TPoint(513, 385), TRect(138, 321, 458, 321), TRect(138, 297, 458, 321), TRect(138, 321, 458, 345),
         TRect(443, 325, 483, 365), 0},
        {TPoint(100, 700), TRect(155, 636, 475, 636), TRect(155, 612, 475, 636), TRect(155, 636, 475, 660),
         TRect(130, 640, 170, 680), 1},
        {TPoint(900, 100), TRect(525, 164, 845, 164), TRect(525, 140, 845, 164), TRect(525, 164, 845, 188),
         TRect(830, 120, 870, 160), 2},
    };
    for (const AnchorRow& row : rows) {
        SCOPED_TRACE(row.anchor.x);
        const Balloon::Ptr balloon = surface->AddBalloon(row.anchor, KS50::str(), KS50::str(), false);
        const Balloon::Layout layout = balloon->GetLayout();
        EXPECT_EQ(layout.body, row.body);
        EXPECT_EQ(layout.top, row.top);
        EXPECT_EQ(layout.bottom, row.bottom);
        EXPECT_EQ(layout.arrow, row.arrow);
        EXPECT_EQ(layout.quadrant, row.quadrant);
        // Left and top edges inside, right and bottom ones outside.
        EXPECT_TRUE(balloon->HitTest(TPoint(row.top.left, row.top.top)));
        // One less than the bottom keeps the point inside vertically, so the right edge alone
        // decides.
        EXPECT_FALSE(balloon->HitTest(TPoint(row.top.right, row.top.bottom - 1)));
        // In the first row this is (542, 443), left of the pieces that begin at 567, so the arrow
        // alone can answer the hit.
        EXPECT_TRUE(balloon->HitTest(TPoint(row.arrow.left, row.arrow.bottom - 1)));
    }
}

TEST_F(BalloonTest, TheBodyIsAsHighAsTheText) {
    Open();
    const Balloon::Ptr balloon =
        surface->AddBalloon(TPoint(512, 384), "Light the lantern.", KS50::str(), false);
    ASSERT_GT(balloon->GetTextHeight(), 0);
    const Balloon::Layout layout = balloon->GetLayout();
    // The body's height is twice the halved text height, so an odd height loses one: 33 would give
    // 32.
    EXPECT_EQ(layout.body.bottom - layout.body.top, balloon->GetTextHeight() / 2 * 2);
    EXPECT_EQ(balloon->GetText().GetColor(), KS50::TVec4(0, 0, 0, 1));
}

TEST_F(BalloonTest, AFadeOutStartsFromTheOpacityReached) {
    Open();
    const Balloon::Ptr balloon = surface->AddBalloon(TPoint(512, 384), "x", KS50::str(), false);
    EXPECT_EQ(balloon->GetVisibility(), SurfaceVisibility::kAppearing);
    Step(200);
    // A full fade takes 500 ms, so 200 ms reach 200 / 500 = 0.4.
    EXPECT_FLOAT_EQ(balloon->GetOpacity(), 0.4f);
    balloon->Hide();
    EXPECT_EQ(balloon->GetVisibility(), SurfaceVisibility::kDisappearing);
    EXPECT_FLOAT_EQ(balloon->GetOpacity(), 0.4f);
    // The fade out keeps the same pace from 0.4, losing 0.2 in 100 ms, and is over after 200 ms
    // instead of 500.
    Step(100);
    EXPECT_FLOAT_EQ(balloon->GetOpacity(), 0.2f);
    Step(100);
    EXPECT_EQ(balloon->GetVisibility(), SurfaceVisibility::kHidden);
    EXPECT_EQ(balloon->GetOpacity(), 0.0f);
    // Gone from the surface with the update that hid it.
    EXPECT_TRUE(surface->GetBalloons().empty());
}

TEST_F(BalloonTest, AShownBalloonFadesOutInFull) {
    Open();
    const Balloon::Ptr balloon = surface->AddBalloon(TPoint(300, 300), "x", KS50::str(), false);
    Step(500);
    EXPECT_EQ(balloon->GetVisibility(), SurfaceVisibility::kShown);
    EXPECT_EQ(balloon->GetOpacity(), 1.0f);
    balloon->Hide();
    EXPECT_EQ(balloon->GetOpacity(), 1.0f);
    Step(250);
    EXPECT_FLOAT_EQ(balloon->GetOpacity(), 0.5f);
    // A balloon stays in the list while it fades; the update that hides it takes it out.
    EXPECT_EQ(surface->GetBalloons().size(), 1u);
    Step(250);
    EXPECT_TRUE(surface->GetBalloons().empty());
}

TEST_F(BalloonTest, TheSurfacesOwnSetsServeOnlyAsPictures) {
    Open();
    EXPECT_TRUE(surface->IsKindOf(27));
    EXPECT_FALSE(surface->IsKindOf(2));
    // GetSet() is used unchecked, so all four sets must exist on the surface. They are disabled,
    // and the balloons use them for their pictures.
    for (const char* name : {"balloons_pr_topborder", "balloons_pr_bottomborder", "balloons_pr_middlecontent",
                             "balloons_pr_arrow"})
        EXPECT_FALSE(surface->GetVisualItemManager()->GetSet(name, false)->IsEnabled()) << name;
}

// With the game window, whose guide notes the balloons it finishes.
class BalloonClickTest : public BalloonTest {
protected:
    void SetUp() override {
        BalloonTest::SetUp();
        InstallEntryHooks(&guideHooks);
        Location();
        OpenGame();
        Open();
        // Opening the game may leave notes of its own; clearing them last lets the tests compare
        // the whole list with what their clicks caused.
        Notes().clear();
    }
    // Installed by address, so it has to live as long as the fixture and cannot be a local of
    // SetUp().
    story_test::GuideHooks guideHooks;
};

TEST_F(BalloonClickTest, OnlyAShownBalloonTakesTheClickAndTheGuideFinishesIt) {
    const Balloon::Ptr balloon = surface->AddBalloon(TPoint(512, 384), KS50::str(), KS50::str(), false);
    // With no text the top piece spans x 567 to 887 and y 424 to 448, so (700, 430) lies on it.
    const TPoint onIt(700, 430);
    // Appearing: the click and the pointer go through.
    EXPECT_FALSE(Press(onIt));
    bool moved = false;
    surface->OnMouseMove(onIt, moved);
    EXPECT_FALSE(moved);
    Step(500);
    surface->OnMouseMove(onIt, moved);
    EXPECT_TRUE(moved);
    EXPECT_FALSE(Press(TPoint(100, 100)));
    EXPECT_TRUE(Press(onIt));
    // One note for one accepted click. Finishing starts the fade out, which is why the same press
    // below is no longer taken.
    EXPECT_EQ(Notes(), Lines{"finish balloon"});
    // Disappearing: through again.
    EXPECT_FALSE(Press(onIt));
}

TEST_F(BalloonClickTest, ABalloonWaitingForItsItemSwallowsClicksWithoutClosing) {
    // The third argument names the item the balloon waits for, and the last one turns the waiting
    // on.
    const Balloon::Ptr balloon =
        surface->AddBalloon(TPoint(512, 384), KS50::str(), "sample_room_key_1", true);
    Step(500);
    // While the item is in state 1 the click is taken but the guide is not told. Once the state is
    // 0 the same click finishes the balloon.
    Helper().SetLOState("sample_room_key_1", 1);
    EXPECT_TRUE(Press(TPoint(700, 430)));
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(balloon->GetVisibility(), SurfaceVisibility::kShown);
    Helper().SetLOState("sample_room_key_1", 0);
    EXPECT_TRUE(Press(TPoint(700, 430)));
    EXPECT_EQ(Notes(), Lines{"finish balloon"});
}

}  // namespace
