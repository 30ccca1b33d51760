/*
 * Runs a lamp, a shard and a small box hierarchy through clicks, pointer moves, state changes,
 * finishing and updates. The fixture starts a room from Lua text, in which each state lists its
 * own visual sets, and the tests pass those sets to the item as if they had been hit. Results are
 * read from the return values, from a Lua counter, from which sets are enabled, and from the
 * room's effect list.
 */
#include <gtest/gtest.h>

#include "SearchTestKit.h"
#include "engine/lo/LogicalHudItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalMisplacedItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/visualitem/VisualItemSet.h"

using namespace lantern_works;

namespace {

// A lamp with a click callback in 2000 only, a dummy set, the cursor names
// of its states, and a shard that glimmers.
const char kLamp[] =
    "{ { LogicalItems = {"
    "  { item = 'room', items = { 'lamp', 'lamp_jbshard' }, states = { { state = 3500 } } },"
    "  { item = 'lamp', states = {"
    "    { state = 2000, callback = 'lamp_clicks = (lamp_clicks or 0) + 1',"
    "      sets = { { asset = 'room_pr_lamp', screen = 'room' } },"
    "      dummy_sets = { { asset = 'room_pr_shadow', screen = 'room' } } },"
    "    { state = 3, sets = { { asset = 'room_pr_lamp_on', screen = 'room' } }, want_mouse_over = 'hand' },"
    "    { state = 7, sets = { { asset = 'room_pr_lamp_off', screen = 'room' } },"
    "      primary_mouse_over = 'zoom' } } },"
    "  { item = 'lamp_jbshard', states = { { state = 1, sets = { { asset = 'room_pr_shard', screen = 'room' "
    "} } } } },"
    "} } }";

class LogicalSceneItemTest : public search_test::SearchTest {
protected:
    void SetUp() override {
        search_test::SearchTest::SetUp();
        // These are the assets the Lua states name. The list is filled before StartRoom is called
        // with the table.
        roomSets = {"room_pr_lamp", "room_pr_shadow", "room_pr_lamp_on", "room_pr_lamp_off", "room_pr_shard"};
        StartRoom(kLamp);
        lamp = static_cast<LogicalSceneItem*>(Item("lamp"));
    }
    LogicalSceneItem* lamp = nullptr;
};

TEST_F(LogicalSceneItemTest, ClicksAreTakenOnTheStatesOwnSetsOnly) {
    // A clicks value of 1 means the callback ran once; -1 means the Lua counter is still nil. In
    // state 3 the set of state 2000 is refused, because only the sets of the current state count.
    const struct {
        unsigned state;
        const char* set;
        bool taken;
        double clicks;
    } cases[] = {
        {2000, "room_pr_lamp", true, 1},
        // A dummy set is not one of the state's sets.
        {2000, "room_pr_shadow", false, -1},
        {2000, nullptr, false, -1},
        // Taken without a callback to run.
        {3, "room_pr_lamp_on", true, -1},
        {3, "room_pr_lamp", false, -1},
    };
    for (const auto& c : cases) {
        // The callback adds to whatever is there, so the counter goes back to nil before each row.
        Run("lamp_clicks = nil");
        lamp->SetState(c.state, false);
        EXPECT_EQ(c.taken, lamp->OnClick(c.set ? Set(c.set) : nullptr, false)) << c.state << c.set;
        EXPECT_EQ(c.clicks == 1 ? "1" : "nil", Eval("lamp_clicks")) << c.state << c.set;
    }
}

TEST_F(LogicalSceneItemTest, PointerOverAnswersTrueOnlyWithoutCursorNames) {
    const struct {
        unsigned state;
        bool answer;
    } cases[] = {{2000, true}, {3, false}, {7, false}};
    // State 3 names a cursor through want_mouse_over and state 7 through primary_mouse_over, and
    // either one turns the answer to false. State 2000 names neither. Leaving answers true in all
    // three.
    for (const auto& c : cases) {
        lamp->SetState(c.state, false);
        const char* set = c.state == 2000 ? "room_pr_lamp"
                          : c.state == 3  ? "room_pr_lamp_on"
                                          : "room_pr_lamp_off";
        EXPECT_EQ(c.answer, lamp->OnMouseOver(Set(set))) << c.state;
        EXPECT_FALSE(lamp->OnMouseOver(Set("room_pr_shadow"))) << "not under the pointer";
        EXPECT_TRUE(lamp->OnMouseLeave(Set(set)));
    }
}

TEST_F(LogicalSceneItemTest, StatesSwitchAtOnceWithoutSmoothChangesOrWhileRestoring) {
    const struct {
        bool smooth;
        bool restoring;
        bool oldStillShown;
    } cases[] = {
        // The old state's sets fade out over 15 updates.
        {true, false, true},
        {false, false, false},
        {true, true, false},
    };
    for (const auto& c : cases) {
        lamp->SetState(2000, false);
        // The start state is shown with smooth changes off, so its sets are fully there. The row's
        // own setting applies only to the change to 3 that follows.
        lamp->SetSmoothChanges(false);
        lamp->ShowState(true);
        lamp->SetSmoothChanges(c.smooth);
        PuzzleLogicalSequence::GetInstance()->SetRestoringState(c.restoring);
        lamp->SetState(3, false);
        // The sequence is shared by the rows, so the flag must not reach the next row's start
        // state.
        PuzzleLogicalSequence::GetInstance()->SetRestoringState(false);
        // No update runs between the change and this check. A set that has begun to fade is
        // therefore still enabled, while one that was switched at once is already off.
        EXPECT_EQ(c.oldStillShown, Set("room_pr_lamp")->IsEnabled()) << c.smooth << c.restoring;
        EXPECT_TRUE(Set("room_pr_lamp_on")->IsEnabled()) << c.smooth << c.restoring;
    }
}

TEST_F(LogicalSceneItemTest, FinishParksTheItemWhileASubItemHoldsItBack) {
    Run("scene_api_table = nil");
    PuzzleLogicalSequence& sequence = Start(
        "{ { LogicalItems = {"
        "  { item = 'box', items = { 'list' }, states = { { state = 1 } } },"
        "  { item = 'list', items = { 'gem' }, states = { { state = 1001 } } },"
        "  { item = 'gem', states = { { state = 1 } } },"
        "} } }");
    sequence.GetCurrentBlock()->ResetItems();
    LogicalSceneItem& box = *static_cast<LogicalSceneItem*>(sequence.FindItem("box"));
    LogicalItem& list = *sequence.FindItem("list");
    // With the list in 1001 the flag decides: false leaves the box in 1, true parks it in 6. With
    // the list in 1004 the box stays in 1 even though the flag is true.
    const struct {
        unsigned listState;
        bool flag;
        unsigned boxState;
    } cases[] = {
        // The list is no misplaced item: it never answers solved.
        {1001, false, 1},
        {1001, true, 6},
        {1004, true, 1},
    };
    for (const auto& c : cases) {
        box.SetState(1, false);
        list.SetState(c.listState, false);
        // Measured after both states are set up, so only what Finish adds to the log would show.
        const size_t logged = sequence.GetStateLog().size();
        box.Finish(c.flag);
        EXPECT_EQ(c.boxState, box.GetState()) << c.listState << c.flag;
        EXPECT_EQ(logged, sequence.GetStateLog().size()) << "parked without a record";
    }
}

TEST_F(LogicalSceneItemTest, TheInterestingPlaceComesOnThe21stCallThenEvery701st) {
    LogicalSceneItem& shard = *static_cast<LogicalSceneItem*>(Item("lamp_jbshard"));
    std::vector<int> marked;
    // A call counts as marked when it changes the size of the effect list. The first is 21, then
    // 21 + 701 = 722 and 722 + 701 = 1423; the next would be 2124, beyond the 1500 calls made
    // here.
    for (int call = 1; call <= 1500; ++call) {
        const size_t before = room->GetEffectList()->size();
        shard.Update();
        if (room->GetEffectList()->size() != before) marked.push_back(call);
    }
    EXPECT_EQ((std::vector<int>{21, 722, 1423}), marked);
}

}  // namespace
