/*
 * Checks what a click or a state change does to a misplaced item: whether it is taken, where it
 * flies, what it scores and which of its components goes on taking clicks. The fixture loads one
 * room from a Lua script, and the tests click items by name, then read their state, the GameState
 * values and the calls recorded by the kit. GameState is shared, so scores are compared as
 * differences, and pages and shards are set before they are checked. Take empties the recorded
 * calls and is used before a step whose calls matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestKit.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalMisplacedItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"

using namespace lantern_works;
using search_test::Lines;

namespace {

// Misplaced items, each lying at "room_pr_<name>": those of the HUD list
// "list", a coin, a jewel and a shard of nobody's, the tutorial's items
// and its tutorial item, and "staged" with a component for each state 1 to 4.
const char kMisplacedItems[] = R"((function()
  local room = { item = 'room', items = {}, states = { { state = 3500 } } }
  local list = { item = 'list', items = {}, states = { { state = 1001 } } }
  local items = { list, { item = 'island_museum_tutorial', states = { { state = 4001 }, { state = 4002 },
    { state = 4004 }, { state = 4006 }, { state = 4008 }, { state = 4010 } } } }
  local function misplaced(name, listed)
    table.insert(room.items, name)
    if listed then table.insert(list.items, name) end
    table.insert(items, { item = name, states = { { state = 1, sets = { { asset = 'room_pr_' .. name, screen = 'room' } } } } })
  end
  for _, name in ipairs({ 'underground_river_notebookpage4', 'lost_city_gates_notebookpage12',
      'hall_notebookpage7', 'hall_notebookpage', 'island_museum_mappiece', 'courtyard_one_rivertoken_a',
      'plain', 'hall_jbshard2' }) do misplaced(name, true) end
  for _, name in ipairs({ 'hall_goldenlioncoin1', 'hall_scenejewel1', 'hall_jbshard1', 'island_museum_key',
      'island_museum_scenejewel1', 'island_museum_goldenlioncoin1', 'island_museum_jbshard1' }) do
    misplaced(name, false)
  end
  local staged = {}
  for state = 1, 4 do
    table.insert(staged, { state = state, sets = { { asset = 'room_pr_staged', screen = 'room' } } })
  end
  table.insert(room.items, 'staged')
  table.insert(items, { item = 'staged', states = staged })
  table.insert(items, room)
  return { { LogicalItems = items } }
end)())";

// These are the names in the two lists of the script. A name added there belongs here too, because
// SetUp builds the room's visual sets from this array.
const char* const kNames[] = {"underground_river_notebookpage4",
                              "lost_city_gates_notebookpage12",
                              "hall_notebookpage7",
                              "hall_notebookpage",
                              "island_museum_mappiece",
                              "courtyard_one_rivertoken_a",
                              "plain",
                              "hall_jbshard2",
                              "hall_goldenlioncoin1",
                              "hall_scenejewel1",
                              "hall_jbshard1",
                              "island_museum_key",
                              "island_museum_scenejewel1",
                              "island_museum_goldenlioncoin1",
                              "island_museum_jbshard1"};

class LogicalMisplacedItemTest : public search_test::SearchTest {
protected:
    void SetUp() override {
        search_test::SearchTest::SetUp();
        // The set names have to be in place before StartRoom, which is handed just the script.
        for (const char* name : kNames) roomSets.push_back(std::string("room_pr_") + name);
        roomSets.push_back("room_pr_staged");
        StartRoom(kMisplacedItems);
        // Drops the calls recorded while the room was loading, so a test sees its own.
        Take();
    }
    LogicalMisplacedItem& Misplaced(const char* name) {
        // The cast is unchecked, so the name must be one of kNames or "staged", not the room, the
        // list or the tutorial.
        return *static_cast<LogicalMisplacedItem*>(Item(name));
    }
    bool ClickOn(const char* name) {
        // The click lands on the item's own visual set, whose name is derived from the item's:
        // "plain" is clicked at "room_pr_plain".
        return Misplaced(name).OnClick(Set((std::string("room_pr_") + name).c_str()), false);
    }
    std::vector<uint32_t>& Pages() { return GameState::Instance().GetNotebookPages(); }
};

TEST_F(LogicalMisplacedItemTest, WhilePickingIsBlockedOnlyTheTutorialsItemIsTaken) {
    GameState::Instance().SetMisplacedBlocking(true);
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("island_museum");
    const char* const tutorialItems[] = {"island_museum_key", "island_museum_scenejewel1",
                                         "island_museum_goldenlioncoin1", "island_museum_jbshard1"};
    const struct {
        unsigned tutorial;
        // The tutorial's state picks the one item that may be taken: 4002 the key, 4004 the jewel,
        // 4006 the coin, 4008 the shard. In 4010 and 4001 all four clicks must be refused, as no
        // index equals -1.
        int allowed;  // index into tutorialItems, -1 none
    } cases[] = {{4002, 0}, {4004, 1}, {4006, 2}, {4008, 3}, {4010, -1}, {4001, -1}};
    for (const auto& c : cases) {
        Item("island_museum_tutorial")->SetState(c.tutorial, false);
        for (int i = 0; i < 4; ++i) {
            // Back to state 1 before each click; an item taken in an earlier case would otherwise
            // be refused for its state and not for the tutorial's.
            Misplaced(tutorialItems[i]).SetState(1, false);
            EXPECT_EQ(i == c.allowed, ClickOn(tutorialItems[i])) << c.tutorial << " " << tutorialItems[i];
        }
    }
    // Elsewhere nothing is taken at all.
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("room");
    // The same tutorial state let the key be taken above, so the refusal here is due to the screen
    // alone.
    Item("island_museum_tutorial")->SetState(4002, false);
    Misplaced("island_museum_key").SetState(1, false);
    EXPECT_FALSE(ClickOn("island_museum_key"));
}

TEST_F(LogicalMisplacedItemTest, OnlyAPickableItemInState1IsPicked) {
    const struct {
        unsigned state;
        bool pickable;
        bool taken;
        // The third case shows that a click can be answered with true and still pick nothing: an
        // item that is not pickable stays in 1. Being pickable as well takes it to 3.
        unsigned after;
    } cases[] = {{3, true, false, 3}, {6, true, false, 6}, {1, false, true, 1}, {1, true, true, 3}};
    for (const auto& c : cases) {
        LogicalMisplacedItem& plain = Misplaced("plain");
        plain.SetState(c.state, false);
        plain.SetPickable(c.pickable);
        const int32_t score = GameState::Instance().GetScore();
        EXPECT_EQ(c.taken, ClickOn("plain")) << c.state << c.pickable;
        EXPECT_EQ(c.after, plain.GetState()) << c.state << c.pickable;
        // Points are due only for the move from 1 to 3. The first case also ends in 3 but started
        // there, so it must score 0.
        EXPECT_EQ(c.after == 3 && c.state == 1 ? 500 : 0, GameState::Instance().GetScore() - score);
    }
}

TEST_F(LogicalMisplacedItemTest, NotebookPagesComeFromTheNameOrItsOverride) {
    // A page number normally comes from the digits that end the name, as 7 does for
    // "hall_notebookpage7", and is 0 without digits. Overrides win over that:
    // "underground_river_notebookpage4" gives 5, and the map piece and the river token have pages
    // although their names hold no number. The -1 of "plain" means no page.
    const struct {
        const char* name;
        int page;
    } cases[] = {
        {"underground_river_notebookpage4", 5},
        {"lost_city_gates_notebookpage12", 11},
        {"hall_notebookpage7", 7},
        {"hall_notebookpage", 0},
        {"island_museum_mappiece", 1},
        {"courtyard_one_rivertoken_a", 4},
        {"plain", -1},
    };
    for (const auto& c : cases) {
        Take();
        // All pages are marked as not owned again, because an owned page would not fly.
        std::fill(Pages().begin(), Pages().end(), 0u);
        ASSERT_TRUE(ClickOn(c.name)) << c.name;
        EXPECT_EQ(c.page, Misplaced(c.name).GetNotebookPage()) << c.name;
        EXPECT_EQ(3u, Misplaced(c.name).GetState());
        const std::string fly = std::string("fly room_pr_") + c.name + " 5";
        EXPECT_EQ(c.page >= 0, Has(fly)) << c.name;
        if (c.page >= 0) {
            // Also guards the index, since a page of -1 must never reach the vector.
            EXPECT_EQ(1u, Pages()[c.page]) << c.name;
        }
        // The pick effect is expected for "plain" too, so it does not depend on there being a
        // page.
        EXPECT_TRUE(Has(std::string("pick effect room_pr_") + c.name));
    }
    // A page already owned flies nowhere, and the item is picked all the same.
    Take();
    // The loop left this item in state 3, so it has to go back to 1 to be picked again. Its page
    // is marked as owned by hand.
    Misplaced("hall_notebookpage7").SetState(1, false);
    Pages()[7] = 1;
    EXPECT_TRUE(ClickOn("hall_notebookpage7"));
    EXPECT_FALSE(Has("fly room_pr_hall_notebookpage7 5"));
    EXPECT_EQ(3u, Misplaced("hall_notebookpage7").GetState());
}

TEST_F(LogicalMisplacedItemTest, CollectiblesOfNobodysFlyToTheirCountersWithoutPoints) {
    // None of these names is in the HUD list. The coin and the jewel score nothing, while the
    // shard brings 500 points.
    const struct {
        const char* name;
        Lines calls;
        int points;
    } cases[] = {
        {"hall_goldenlioncoin1", {"fly room_pr_hall_goldenlioncoin1 1", "sound found_coin"}, 0},
        {"hall_scenejewel1", {"fly room_pr_hall_scenejewel1 2", "sound found_jewel"}, 0},
        // A shard flies to its counter and scores on its own.
        {"hall_jbshard1", {"fly room_pr_hall_jbshard1 6", "score", "shards"}, 500},
    };
    for (const auto& c : cases) {
        Take();
        const int32_t score = GameState::Instance().GetScore();
        ASSERT_TRUE(ClickOn(c.name));
        Lines calls;
        // Other recorded calls, such as the pick effect, are left out so that the rest can be
        // compared exactly and in order. Calling rfind with position 0 tests whether the line
        // starts with the text.
        for (const std::string& line : Take())
            if (line.rfind("fly", 0) == 0 || line.rfind("sound found", 0) == 0 || line == "score" ||
                line == "shards")
                calls.push_back(line);
        EXPECT_EQ(c.calls, calls) << c.name;
        EXPECT_EQ(c.points, GameState::Instance().GetScore() - score) << c.name;
    }
}

TEST_F(LogicalMisplacedItemTest, AShardPickedDuringAReplayIsNotCountedAgain) {
    GameState::Instance().SetShards(0);
    PuzzleLogicalSequence::GetInstance()->SetRestoringState(true);
    // Reaching state 3 is what counts a shard, with no click needed, so the restoring flag has to
    // be on during this call and off again before the second shard.
    Misplaced("hall_jbshard1").SetState(3, false);
    PuzzleLogicalSequence::GetInstance()->SetRestoringState(false);
    EXPECT_EQ(0u, GameState::Instance().GetShards());
    // Another shard is used because the first is already in state 3. The total of 1 shows that the
    // replayed one was not added later.
    Misplaced("hall_jbshard2").SetState(3, true);
    EXPECT_EQ(1u, GameState::Instance().GetShards());
}

// A change the item is told of moves the clicks from the old state's component
// to the new one's, except into state 3: a picked item takes no clicks.
TEST_F(LogicalMisplacedItemTest, TheNewStatesComponentTakesClicksUnlessItIsThree) {
    LogicalMisplacedItem& item = Misplaced("staged");
    const struct {
        unsigned state;
        bool clicks;
    } cases[] = {{2, true}, {3, false}, {4, true}};
    for (const auto& c : cases) {
        item.SetState(1, false);
        // Registration is set by hand after the reset to state 1, so whatever the last case left
        // behind is overwritten and component 1 alone takes clicks.
        for (unsigned each = 1; each <= 4; ++each) item.GetComponent(each)->SetClickRegistration(each == 1);
        ASSERT_TRUE(item.SetState(c.state, true)) << c.state;
        // The old component loses its clicks in all three cases; for state 3 the new one gains
        // none either, so neither of the two reacts.
        EXPECT_FALSE(item.GetComponent(1)->clickRegistration) << c.state;
        EXPECT_EQ(c.clicks, item.GetComponent(c.state)->clickRegistration) << c.state;
    }
}

TEST_F(LogicalMisplacedItemTest, TheMarkerToggleFlips) {
    PuzzleLogicalSequence& sequence = *PuzzleLogicalSequence::GetInstance();
    sequence.ToggleMisplacedMarkers(KS50::TVec4(0, 1, 0, 1));
    EXPECT_TRUE(sequence.GetMisplacedMarkers());
    // The argument is the same as in the first call, so it is the toggle and not the value passed
    // that turns the markers off.
    sequence.ToggleMisplacedMarkers(KS50::TVec4(0, 1, 0, 1));
    EXPECT_FALSE(sequence.GetMisplacedMarkers());
}

}  // namespace
