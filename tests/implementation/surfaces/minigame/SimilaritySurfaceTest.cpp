// The similarity close-up on its sample: taking items with the tweezers,
// putting them into drawer places and swapping, the cursors, the solution
// closing the close-up once, and a drawer click outside the drawer.
#include <gtest/gtest.h>

#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/minigame/PuzzleTestKit.h"
#include "implementation/surfaces/minigame/SimilaritySurface.h"

using namespace lantern_works;

namespace {

// Opens the sample close-up for each test and drives the surface by calling its mouse and set
// handlers directly, then reads back the held item, the drawers, the cursor and the script state.
// Take and ClickPlace both go through Click, so each simulated click first places the pointer and
// then names the set. The held item carries over between calls, so the order of takes and places
// within a test matters.
class SimilaritySurfaceTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        closeUp = OpenCloseUp<SimilaritySurface>("similarity_sample");
        ASSERT_TRUE(closeUp);
        // Close requests are only counted here, so a test can tell one request from two.
        Subscribe(closeUp->GetCloseAskedEvent(),
                  new ParametricHandler<SimilaritySurfaceTest, BasicSurface::Ptr>(
                      this, &SimilaritySurfaceTest::OnCloseAsked));
        log.clear();
    }
    void TearDown() override {
        // The test's own reference goes first. Kept longer, it would hold the surface beyond the
        // base teardown, which destroys the windows, sounds and assets.
        closeUp.reset();
        PuzzleTest::TearDown();
    }
    void OnCloseAsked(BasicSurface::Ptr) { ++closeAsked; }
    VisualItemSet* Set(const char* name) { return closeUp->GetVisualItemManager()->GetSet(name, false); }
    VisualItemSet* Item(const char* suffix) {
        return Set((std::string("similarity_sample_pr_item") + suffix).c_str());
    }
    // A click on the set with the pointer at the point.
    void Click(VisualItemSet* set, const KS50::TPoint& point) {
        bool handled = false;
        // OnSetClicked gets only the set, so the move must come first: the surface uses the
        // pointer's last point to tell a drawer's halves apart.
        closeUp->OnMouseMove(point, handled);
        closeUp->OnSetClicked(set);
    }
    // A click into the drawer's upper or lower half.
    void ClickPlace(int drawer, bool upper) {
        VisualItemSet* set = Set(KS50::str::sprintf("similarity_sample_rg_drawer%d", drawer).c_str());
        const KS50::TRect r = set->GetBoundingRect();
        // Five pixels inside the edge: a drawer from 100 to 200 is clicked at y 105 for the upper
        // place and 195 for the lower.
        const int32_t y = upper ? r.top + 5 : r.bottom - 5;
        Click(set, KS50::TPoint((r.left + r.right) / 2, y));
    }
    void Take(const char* suffix) {
        const KS50::TVec2 at = Item(suffix)->GetCurrentImage()->GetPosition(false);
        Click(Item(suffix), KS50::TPoint(int32_t(at.x), int32_t(at.y)));
    }
    const SimilaritySurface::Drawer& Drawer(int number) {
        return closeUp->GetDrawers().at(
            Set(KS50::str::sprintf("similarity_sample_rg_drawer%d", number).c_str()));
    }

    boost::shared_ptr<SimilaritySurface> closeUp;
    int closeAsked = 0;
};

}  // namespace

TEST_F(SimilaritySurfaceTest, PairsDrawersAndTheAreaAreRegistered) {
    EXPECT_EQ(closeUp->GetPairs().size(), 3u);
    // The pairs are keyed by one partner and give the other, here 1a to 1b.
    EXPECT_EQ(closeUp->GetPairs().at(Item("1a")), Item("1b"));
    EXPECT_EQ(closeUp->GetDrawers().size(), 3u);
    const ItemSetActivityRegistry::EntryMap& entries = closeUp->GetActivityRegistry()->GetEntries();
    EXPECT_EQ(entries.at(Item("2b")).hitTest, 0u);
    EXPECT_EQ(entries.at(Item("2b")).activityType, uint32_t(ActivityParams::kClick));
    EXPECT_EQ(entries.at(Set("similarity_sample_rg_drawer1")).hitTest, 2u);
    EXPECT_EQ(entries.at(Set("e1similarity_minigame_rg_area")).activityType,
              uint32_t(ActivityParams::kHover));
    // The item without a partner takes no part.
    EXPECT_EQ(entries.count(Item("4b")), 0u);
    // The drawer's set is disabled although it is registered; the tests still reach it because
    // Click calls the handler itself.
    EXPECT_FALSE(Set("similarity_sample_rg_drawer1")->IsEnabled());
    EXPECT_TRUE(closeUp->IsKindOf(SurfaceKind::kSimilaritySurface));
    EXPECT_TRUE(closeUp->IsKindOf(SurfaceKind::kZoominSurface));
    EXPECT_FALSE(closeUp->IsKindOf(SurfaceKind::kMiniGameSurface));
}

TEST_F(SimilaritySurfaceTest, TweezersTakePlaceAndSwap) {
    Take("1a");
    EXPECT_EQ(closeUp->GetHeld(), Item("1a"));
    EXPECT_FALSE(Item("1a")->IsEnabled());
    EXPECT_EQ(std::string(closeUp->GetCursorName().c_str()), "tweezer_drag");
    // Another loose item while one is held: nothing.
    Take("2b");
    EXPECT_EQ(closeUp->GetHeld(), Item("1a"));
    // A taken item is disabled, so an enabled 2b shows that it was left loose.
    EXPECT_TRUE(Item("2b")->IsEnabled());
    ClickPlace(1, true);
    EXPECT_EQ(Drawer(1).upper, Item("1a"));
    EXPECT_FALSE(closeUp->GetHeld());
    EXPECT_EQ(std::string(closeUp->GetCursorName().c_str()), "tweezer");
    // An empty place with nothing held: nothing but the check.
    ClickPlace(1, false);
    EXPECT_FALSE(Drawer(1).lower);
    // Swap: the held item goes in, the one there comes out.
    Take("2b");
    // The upper place still holds 1a from the first placing, so this click exchanges it for 2b and
    // the tweezers stay full.
    ClickPlace(1, true);
    EXPECT_EQ(Drawer(1).upper, Item("2b"));
    EXPECT_EQ(closeUp->GetHeld(), Item("1a"));
    EXPECT_EQ(std::string(closeUp->GetCursorName().c_str()), "tweezer_drag");
    EXPECT_EQ(closeAsked, 0);
}

TEST_F(SimilaritySurfaceTest, HoverOverThePlayAreaSetsTheTweezers) {
    VisualItemSet* area = Set("e1similarity_minigame_rg_area");
    closeUp->OnSetEntered(area);
    EXPECT_EQ(std::string(closeUp->GetCursorName().c_str()), "tweezer");
    Take("3a");
    // Entering the area again must keep the drag cursor while 3a is held, not fall back to the
    // empty tweezers.
    closeUp->OnSetEntered(area);
    EXPECT_EQ(std::string(closeUp->GetCursorName().c_str()), "tweezer_drag");
    // Leaving gives the default cursor even though 3a is still held.
    closeUp->OnSetLeft(area);
    EXPECT_EQ(std::string(closeUp->GetCursorName().c_str()), "default");
}

TEST_F(SimilaritySurfaceTest, MatchingPairsCloseTheCloseUpOnce) {
    // Either partner on top; the unpaired item stays loose.
    const char* order[][2] = {{"1a", "1b"}, {"2b", "2a"}, {"3a", "3b"}};
    for (int drawer = 1; drawer <= 3; ++drawer) {
        Take(order[drawer - 1][0]);
        ClickPlace(drawer, true);
        // The last drawer gets only its upper item, so five of the six paired items are in place
        // and the checks below see the state one step before the solution.
        if (drawer < 3) {
            Take(order[drawer - 1][1]);
            ClickPlace(drawer, false);
        }
    }
    EXPECT_EQ(closeAsked, 0);
    EXPECT_EQ(State("e1chapter2end"), 4001u);
    Take("3b");
    ClickPlace(3, false);
    EXPECT_TRUE(closeUp->IsSolved());
    EXPECT_EQ(closeAsked, 1);
    EXPECT_EQ(State("e1chapter2end"), 5000u);
    // Taken out and put back: no second close.
    ClickPlace(3, false);
    ClickPlace(3, false);
    EXPECT_EQ(closeAsked, 1);
}

TEST_F(SimilaritySurfaceTest, TwoBItemsNeverMatch) {
    Take("1b");
    // Drawer 1 ends up with 1b above and 2b below, items of two different pairs.
    ClickPlace(1, true);
    Take("2b");
    ClickPlace(1, false);
    EXPECT_FALSE(closeUp->IsSolved());
}

TEST_F(SimilaritySurfaceTest, ADrawerClickOutsideTheDrawerIsIgnored) {
    Take("1a");
    // The set is the right one but the point (5, 5) is not within it, so 1a must stay in the
    // tweezers.
    Click(Set("similarity_sample_rg_drawer1"), KS50::TPoint(5, 5));
    EXPECT_EQ(closeUp->GetHeld(), Item("1a"));
    EXPECT_FALSE(Drawer(1).upper);
    EXPECT_TRUE(Logged("Drawer click outside 'similarity_sample_rg_drawer1' ignored"));
    // The press point counts, not the last move.
    bool handled = false;
    const KS50::TRect r = Set("similarity_sample_rg_drawer1")->GetBoundingRect();
    // The last move was to (5, 5), which was refused above. Only the press, 3 pixels inside the
    // top left corner, can put 1a into the upper place.
    closeUp->OnMouseDown(KS50::TPoint(r.left + 3, r.top + 3), handled);
    closeUp->OnSetClicked(Set("similarity_sample_rg_drawer1"));
    EXPECT_EQ(Drawer(1).upper, Item("1a"));
}
