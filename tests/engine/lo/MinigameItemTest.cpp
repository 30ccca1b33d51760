// The mini-game item: its states, and the Skip button of the zoom-in that
// holds it.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "SceneApiTestKit.h"
#include "engine/lo/LogicalMinigameItem.h"
#include "implementation/BorderSurface.h"
#include "implementation/ZoominSurface.h"

using namespace lantern_works;

namespace {

// A zoom-in area holding the mini-game; its 5001 callback counts the skips.
std::string Location(bool skipable) {
    return std::string(
               "{ { LogicalItems = {"
               "  { item = 'zoom', items = { 'puzzle' }, states = { { state = 3501 } } },"
               "  { item = 'puzzle', skipable = ") +
           (skipable ? "true" : "false") +
           ", states = { { state = 4000, sets = { { asset = 'zoom_pr_puzzle', screen = 'zoom' } } },"
           "    { state = 5001, on_set_state_callback = 'skips = (skips or 0) + 1' } } },"
           "} } }";
}

class MinigameItemTest : public scene_api_test::SceneApiTest {
protected:
    void SetUp() override {
        scene_api_test::SceneApiTest::SetUp();
        Run("skips = 0");
    }
    // The window lets the zoom-in go before the facade goes.
    void TearDown() override {
        zoomin.reset();
        scene_api_test::SceneApiTest::TearDown();
    }
    // The zoom-in of the area's name with a border (holding the Skip
    // button's panels) over it.
    void OpenZoomin(const char* name = "zoom") {
        zoomin = lo_test::MakeSurface<ZoominSurface>(name, {"zoom_pr_puzzle"});
        const boost::shared_ptr<BorderSurface> border = boost::make_shared<BorderSurface>("border/");
        for (const char* set : {"border_pr_skippanel", "border_pr_statuspanel"})
            border->GetVisualItemManager()->AddSet(new VisualItemSet(set), nullptr);
        zoomin->SetOverSurface(border);
        zoomin->SetContainerType(ContainerSurfaceType::kZoomin);
        Container().AddSurface(zoomin);
    }
    LogicalMinigameItem& Puzzle() {
        return *dynamic_cast<LogicalMinigameItem*>(Helper().FindLogicalItem("puzzle"));
    }
    int Skips() { return std::stoi(Eval("skips")); }

    boost::shared_ptr<ZoominSurface> zoomin;
};

TEST_F(MinigameItemTest, ReadsItsKeysAndAddsItsStates) {
    Start(Location(true));
    LogicalMinigameItem& puzzle = Puzzle();
    EXPECT_TRUE(puzzle.IsKindOf(4000));
    EXPECT_FALSE(puzzle.IsKindOf(2000));
    EXPECT_TRUE(puzzle.IsSkipable());
    for (unsigned state : {6u, 4001u, 5000u}) EXPECT_NE(nullptr, puzzle.GetComponent(state)) << state;
    // The reset pass leaves it in its kind state.
    EXPECT_EQ(4000u, puzzle.GetState());
    EXPECT_TRUE(puzzle.IsSolved());
    EXPECT_FALSE(puzzle.IsDone());
    puzzle.MarkDone(false);
    EXPECT_EQ(5000u, puzzle.GetState());
    EXPECT_TRUE(puzzle.IsDone());
    EXPECT_FALSE(puzzle.IsSolved());
}

TEST_F(MinigameItemTest, SkipButtonShowsOnceAndOneClickSkipsOnce) {
    Start(Location(true));
    OpenZoomin();
    LogicalMinigameItem& puzzle = Puzzle();
    Helper().SetLOState("zoom", 3501);
    puzzle.ActivateOnScreen("zoom");
    EXPECT_TRUE(zoomin->IsSkipButtonVisible());
    // Back to 4000 from the waiting state while the button shows: still one
    // handler.
    puzzle.SetState(6, true);
    EXPECT_TRUE(puzzle.OnAllSubItemsDone());
    puzzle.ActivateOnScreen("zoom");
    EXPECT_EQ(1u, zoomin->GetSkipRequestedEvent().size());
    zoomin->OnSkipClicked();
    EXPECT_EQ(5001u, puzzle.GetState());
    EXPECT_EQ(1, Skips());
}

TEST_F(MinigameItemTest, SolvingHidesTheButtonAndStopsListening) {
    Start(Location(true));
    OpenZoomin();
    LogicalMinigameItem& puzzle = Puzzle();
    Helper().SetLOState("zoom", 3501);
    puzzle.UpdateSkipButton();
    ASSERT_TRUE(zoomin->IsSkipButtonVisible());
    puzzle.SetState(5000, true);
    EXPECT_FALSE(zoomin->IsSkipButtonVisible());
    EXPECT_TRUE(zoomin->GetSkipRequestedEvent().empty());
    // Hidden even when it was not visible.
    zoomin->SetSkipButtonVisible(true);
    puzzle.UpdateSkipButton();
    EXPECT_FALSE(zoomin->IsSkipButtonVisible());
}

TEST_F(MinigameItemTest, NoButtonWhenNotSkipableOrNotInAZoomin) {
    const struct {
        bool skipable;
        bool zoomin;  // the area's surface is a zoom-in (else a plain scene)
        unsigned areaState;
    } cases[] = {{false, true, 3501}, {true, false, 3501}, {true, true, 3500}};
    for (const auto& c : cases) {
        Start(Location(c.skipable));
        if (c.zoomin) {
            OpenZoomin();
        } else {
            scene->SetName("zoom");
        }
        Helper().SetLOState("zoom", c.areaState);
        Puzzle().ActivateOnScreen("zoom");
        if (zoomin) {
            EXPECT_FALSE(zoomin->IsSkipButtonVisible()) << c.skipable;
            EXPECT_TRUE(zoomin->GetSkipRequestedEvent().empty()) << c.skipable;
        }
        PuzzleLogicalSequence::Destroy();
        if (zoomin) Container().Clear();
        zoomin.reset();
        scene->SetName("scene");
    }
}

TEST_F(MinigameItemTest, TheAreaOffersTheButtonWhenItsZoominOpens) {
    Start(Location(true));
    OpenZoomin();
    Helper().SetLOState("zoom", 3501);
    PuzzleLogicalSequence::GetInstance()->GetCurrentBlock()->EnterZoominArea("zoom");
    EXPECT_TRUE(zoomin->IsSkipButtonVisible());
    // A game that is done offers nothing.
    zoomin->SetSkipButtonVisible(false);
    Puzzle().MarkDone(true);
    PuzzleLogicalSequence::GetInstance()->GetCurrentBlock()->EnterZoominArea("zoom");
    EXPECT_FALSE(zoomin->IsSkipButtonVisible());
}

// The item goes before the zoom-in that still lists its handler.
TEST_F(MinigameItemTest, AGoneItemLeavesNoHandlerBehind) {
    Start(Location(true));
    OpenZoomin();
    Helper().SetLOState("zoom", 3501);
    Puzzle().UpdateSkipButton();
    ASSERT_EQ(1u, zoomin->GetSkipRequestedEvent().size());
    PuzzleLogicalSequence::Destroy();
    EXPECT_TRUE(zoomin->GetSkipRequestedEvent().empty());
    zoomin->OnSkipClicked();
}

}  // namespace
