/*
 * Plays hidden-object rooms built from Lua definitions and checks how a round is chosen, picked,
 * hinted at and finished. A test describes its items in a script table, starts it through
 * StartRoom or Start, then acts by clicking item sets or by writing item states. The outcome is
 * read from the area, the game state, the search HUD and a log, which Take empties so that a later
 * Has sees only newer lines. Sets that a test clicks or expects as hints are named in roomSets
 * before the start. The last suite checks which areas a block lists at different chapters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestKit.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalHudItem.h"
#include "engine/lo/LogicalMisplacedItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/LogicalVirtualItem.h"
#include "implementation/surfaces/hud/HoContainer.h"

using namespace lantern_works;
using search_test::Lines;

namespace {

// A room of twenty objects to find and three mandatory ones, each with one
// instance, and a timekeeper of one round; the objects and their instances
// are the room's sub-items.
const char kRounds[] = R"((function()
  local room = { item = 'room', items = {}, states = { { state = 3500 } } }
  local items = { { item = 'room_timekeeper', items = { 'room' }, states = {
    { state = 4001, mandatory_items = { 'm1', 'm2', 'm3' } }, { state = 5000 } } } }
  local function object(name)
    table.insert(room.items, name)
    table.insert(room.items, name .. '_1')
    table.insert(items, { item = name, items = { name .. '_1' }, states = { { state = 1001 } } })
    table.insert(items, { item = name .. '_1', states = { { state = 1 } } })
  end
  for i = 1, 20 do object('o' .. i) end
  for i = 1, 3 do object('m' .. i) end
  table.insert(items, room)
  return { { LogicalItems = items } }
end)())";

// A room with one object "key" whose instance lies at "room_pr_key" and the
// vase with two instances. The area comes last, so that an object is
// collected before the area counts what is left.
const char kKeyRoom[] =
    "{ { LogicalItems = {"
    "  { item = 'room_timekeeper', items = { 'room' }, states = {"
    "    { state = 4001, mandatory_items = { 'key', 'vase' } }, { state = 5000 } } },"
    "  { item = 'key', items = { 'key_1' }, states = { { state = 1001 } } },"
    "  { item = 'key_1', states = { { state = 1, sets = { { asset = 'room_pr_key', screen = 'room' } } } } },"
    "  { item = 'vase', items = { 'vase_1', 'vase_2' }, states = { { state = 1001 } } },"
    "  { item = 'vase_1', states = { { state = 1, sets = { { asset = 'room_pr_vase1', screen = 'room' } } } "
    "} },"
    "  { item = 'vase_2', states = { { state = 1, sets = { { asset = 'room_pr_vase2', screen = 'room' } } } "
    "} },"
    "  { item = 'room', items = { 'key', 'key_1', 'vase', 'vase_1', 'vase_2' }, states = { { state = 3500 } "
    "} },"
    "} } }";

// Replaces three script functions with recorders that append one line per call to the global table
// calls, so effects, sounds and the way out can be compared as text in the order they happened. It
// also creates that table, so it has to run before Calls() and running it again empties the
// record. The last two arguments of SpawnParticles are accepted but not recorded.
const char kRecordCalls[] =
    "calls = {}"
    " function SpawnParticles(x, y, layer, file, d, s)"
    "   table.insert(calls, string.format('particles %s at %d,%d on %d', file, x, y, layer)) end"
    " function PlayActionSound(name) table.insert(calls, 'sound ' .. name) end"
    " function LeaveBackFromHo(name) table.insert(calls, 'leave ' .. name) end";

// Shortcuts over the shared search fixture. They are tied to the area named "room", so the
// definitions used with them must contain an item of that name.
class HiddenObjectSearchTest : public search_test::SearchTest {
protected:
    // Reads the names kept in the game state, not the visible list, so it still works after the
    // collect list is dropped. They are copied into std::string to let whole rounds be compared
    // with ==.
    std::vector<std::string> Round() {
        std::vector<KS50::str> names;
        GameState::Instance().GetRoundItems("room", names);
        std::vector<std::string> out;
        for (const KS50::str& name : names) out.push_back(name.c_str());
        return out;
    }
    // Needs kRecordCalls to have run, because table.concat fails on a missing table. With nothing
    // recorded the result is an empty string.
    std::string Calls() { return Eval("table.concat(calls, ' | ')"); }
    // Hands the set straight to the sequence, past the surface's mouse handling, so the bad-click
    // rules play no part in these tests.
    void Click(const char* set) { PuzzleLogicalSequence::GetInstance()->OnItemSetClicked(room, Set(set)); }
    // Gives one number per list entry in list order: with "key" before "vase", {1, 0} means the
    // key's entry has changed and the vase's has not. The collect list must be active, since the
    // pointer is null without one.
    std::vector<int> Looks() {
        std::vector<int> looks;
        for (const auto& entry : Area("room")->GetCollectList()->GetEntries())
            looks.push_back(int(entry->GetVisualizationType()));
        return looks;
    }
};

// The timekeeper has a single state before 5000, which makes one round and so one pool holding all
// twenty "o" objects. The round is 9 drawn names plus the 3 mandatory ones, 12 in all, with the
// mandatory ones at the end.
TEST_F(HiddenObjectSearchTest, TheRoundIsDrawnFromThePoolThenTheMandatoryObjectsFollow) {
    StartRoom(kRounds);
    LogicalAreaItem& room = *Area("room");
    ASSERT_EQ(1u, room.GetRoundPools().size());
    EXPECT_EQ(20u, room.GetRoundPools()[0].size());
    const std::vector<std::string> round = Round();
    // Stops the test on a wrong size, because the iterator begin() + 9 and the indexing below rely
    // on twelve names.
    ASSERT_EQ(12u, round.size());
    EXPECT_EQ((std::vector<std::string>{"m1", "m2", "m3"}),
              std::vector<std::string>(round.begin() + 9, round.end()));
    // The first letter tells the two kinds apart: an "m" here would mean a mandatory object had
    // also been drawn from the pool.
    for (size_t i = 0; i < 9; ++i) EXPECT_EQ('o', round[i][0]);
    EXPECT_EQ(12u, room.GetEntryCount());
    EXPECT_EQ(12u, room.GetCollectList()->GetEntries().size());
    // Entering again shows the kept round, whatever the generator says now.
    seed = 99;
    // Drops the list first, so that OnEnter has to build a new one and the comparison below is not
    // made with the old entries.
    room.SetCollectListActive(false);
    EXPECT_FALSE(room.GetCollectList());
    room.OnEnter();
    EXPECT_EQ(round, Round());
    for (size_t i = 0; i < round.size(); ++i)
        EXPECT_EQ(round[i], room.GetCollectList()->GetEntries()[i]->GetItemName().c_str());
}

// With a second round state the twenty objects are split in turn: o1, o3, o5 and so on go to the
// first pool, o2, o4, o6 to the second, ten each.
TEST_F(HiddenObjectSearchTest, TheObjectsAreDealtRoundRobinIntoOnePoolPerRound) {
    std::string definition = kRounds;
    // A replaced length of 0 makes this an insertion: 4002 lands between 4001 and 5000 and the
    // rest of the script is unchanged.
    definition.replace(definition.find("{ state = 5000 }"), 0, "{ state = 4002 }, ");
    StartRoom(definition);
    LogicalAreaItem& room = *Area("room");
    ASSERT_EQ(2u, room.GetRoundPools().size());
    EXPECT_EQ(10u, room.GetRoundPools()[0].size());
    EXPECT_EQ("o1", std::string(room.GetRoundPools()[0][0]->GetName().c_str()));
    EXPECT_EQ("o2", std::string(room.GetRoundPools()[1][0]->GetName().c_str()));
    // Ten drawn and three mandatory are too many: the drawn list keeps 10 - 3.
    const std::vector<std::string> round = Round();
    ASSERT_EQ(10u, round.size());
    // The seven drawn names must come from the first pool, which holds the odd numbers. substr(1)
    // cuts off the letter, so "o13" becomes 13, and 13 % 2 is 1.
    for (size_t i = 0; i < 7; ++i) EXPECT_EQ(1, std::stoi(round[i].substr(1)) % 2) << round[i];
}

// Twelve mandatory objects already exceed the ten that a room of two rounds allowed in the test
// above. None of them is cut, and the one optional object, o1, gets no place although it could be
// drawn.
TEST_F(HiddenObjectSearchTest, MandatoryObjectsBeyondTheLimitLeaveNoDrawnOnes) {
    Run("scene_api_table = nil");
    StartRoom(R"((function()
      local names = {}
      for i = 1, 12 do names[i] = 'm' .. i end
      local room = { item = 'room', items = {}, states = { { state = 3500 } } }
      local items = { { item = 'room_timekeeper', items = { 'room' }, states = {
        { state = 4001, mandatory_items = names }, { state = 4002 }, { state = 5000 } } } }
      for i = 1, 12 do
        table.insert(room.items, 'm' .. i)
        table.insert(items, { item = 'm' .. i, items = { 'x' .. i }, states = { { state = 1001 } } })
        table.insert(items, { item = 'x' .. i, states = { { state = 1 } } })
      end
      table.insert(room.items, 'o1')
      table.insert(items, { item = 'o1', items = { 'y1' }, states = { { state = 1001 } } })
      table.insert(items, { item = 'y1', states = { { state = 1 } } })
      table.insert(items, room)
      return { { LogicalItems = items } }
    end)())");
    // Twelve, not thirteen: o1 still lies uncollected in the room, but the count covers the round
    // and not everything in the area.
    EXPECT_EQ(12u, Area("room")->CountRemainingItems());
    EXPECT_EQ("m1", Round().front());
    EXPECT_EQ(12u, Round().size());
}

// The kept names are stored before the room starts, so entering takes them over instead of
// drawing. "lost" has no item in kKeyRoom: it is logged and passed over, and the names on both
// sides of it still get their entries.
TEST_F(HiddenObjectSearchTest, ASavedRoundNamingALostItemIsSkipped) {
    GameState::Instance().SetRoundItems("room", {"key", "lost", "vase"});
    roomSets = {"room_pr_key", "room_pr_vase1", "room_pr_vase2"};
    StartRoom(kKeyRoom);
    ASSERT_TRUE(Area("room")->GetCollectList());
    EXPECT_EQ(2u, Area("room")->GetEntryCount());
    EXPECT_TRUE(TPlatformTestEnv::Log().size() > 0);
    bool logged = false;
    // Searches the whole log for the text anywhere in a line, so neither a prefix nor other
    // messages around it matter.
    for (const std::string& line : TPlatformTestEnv::Log())
        logged |= line.find("Item lost, is not a hud collecting item!") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_EQ(2u, Area("room")->CountRemainingItems());
}

// At most five jewels and three coins stay in state 1 and the surplus goes to state 6. The first
// row is above both numbers, the second below both, where nothing may be taken away.
TEST_F(HiddenObjectSearchTest, SevenJewelsLeaveFiveAndFourStay) {
    const struct {
        int jewels;
        int coins;
        int jewelsLeft;
        int coinsLeft;
    } cases[] = {{7, 4, 5, 3}, {4, 2, 4, 2}};
    for (const auto& c : cases) {
        Run("scene_api_table = nil");
        const std::string definition =
            "(function() local room = { item = 'room', items = {}, states = { { state = 3500 } } }"
            " local items = { room }"
            " for i = 1, " +
            std::to_string(c.jewels) +
            " do table.insert(room.items, 'room_scenejewel' .. i)"
            "   table.insert(items, { item = 'room_scenejewel' .. i, states = { { state = 1 } } }) end"
            " for i = 1, " +
            std::to_string(c.coins) +
            " do table.insert(room.items, 'room_goldenlioncoin' .. i)"
            "   table.insert(items, { item = 'room_goldenlioncoin' .. i, states = { { state = 1 } } }) end"
            " return { { LogicalItems = items } } end)()";
        PuzzleLogicalSequence& sequence = Start(definition);
        // The states are counted only after this call; the definition itself puts every jewel and
        // coin in state 1.
        sequence.GetCurrentBlock()->ApplyAll();
        int jewels = 0, coins = 0, parked = 0;
        for (LogicalItem* item : Area("room")->GetSubItems()) {
            // The room's sub-items here are jewels and coins alone, so whatever lacks "jewel" in
            // its name is counted as a coin.
            const bool jewel = std::string(item->GetName().c_str()).find("jewel") != std::string::npos;
            if (item->GetState() == 1) ++(jewel ? jewels : coins);
            if (item->GetState() == 6) ++parked;
        }
        EXPECT_EQ(c.jewelsLeft, jewels);
        EXPECT_EQ(c.coinsLeft, coins);
        // Makes sure the missing ones went to state 6 and not to some third state: 7 + 4 - 5 - 3
        // gives 3 in the first row, and 0 in the second.
        EXPECT_EQ(c.jewels + c.coins - c.jewelsLeft - c.coinsLeft, parked);
    }
}

// Follows a whole search: the key with one instance, then the vase with two, then the timed
// ending. Each pick is checked both on the item states and on the list, since the two have to move
// together.
TEST_F(HiddenObjectSearchTest, PickingEverythingEndsTheSearchAndSendsThePlayerBack) {
    roomSets = {"room_pr_key", "room_pr_vase1", "room_pr_vase2"};
    StartRoom(kKeyRoom);
    Run(kRecordCalls);
    EXPECT_EQ((std::vector<int>{0, 0}), Looks());
    EXPECT_EQ(searchHud.GetActiveControl(), Area("room")->GetCollectList());
    // The vase is one entry that counts its two instances, so the list has two entries for three
    // things to click.
    EXPECT_EQ(2u, Area("room")->GetCollectList()->FindEntry("vase", false)->GetCount());
    Take();

    Click("room_pr_key");
    // The picked instance goes from 1 to 3. As it was the key's only one, the object goes from
    // 1001 to 1000 in the same click.
    EXPECT_EQ(3u, Item("key_1")->GetState());
    EXPECT_EQ(1000u, Item("key")->GetState());
    EXPECT_EQ((std::vector<int>{1, 0}), Looks());
    EXPECT_EQ(500, int(GameState::Instance().GetScore()));
    EXPECT_TRUE(Has("pick effect room_pr_key"));
    Click("room_pr_vase1");
    // One vase is still out, so the entry remains with a count of 1 and the area is not complete
    // yet.
    EXPECT_EQ(1u, Area("room")->GetCollectList()->FindEntry("vase", false)->GetCount());
    EXPECT_FALSE(Area("room")->IsComplete());
    // Clears the log so that the lines expected after the last click cannot come from the first
    // two.
    Take();

    Click("room_pr_vase2");
    EXPECT_TRUE(Area("room")->IsComplete());
    EXPECT_FALSE(room->IsSearchActive());
    EXPECT_TRUE(searchHud.IsCounterPaused());
    EXPECT_TRUE(Has("map button off"));
    EXPECT_TRUE(Has("search ended"));
    EXPECT_TRUE(Has("inventory close"));
    // The rows bracket each call between a time when it must be absent and one when it must be
    // there: particles between 960 and 1080, the sound between 1950 and 2070, the way out between
    // 5940 and 6090. The texts are cumulative, so a repeated or reordered call fails too.
    const struct {
        uint32_t at;
        const char* calls;
    } timeline[] = {
        // Each within two updates of its time.
        {960, ""},
        {1080, "particles particles/message_complete.lua at 512,307 on 1"},
        {1950, "particles particles/message_complete.lua at 512,307 on 1"},
        {2070, "particles particles/message_complete.lua at 512,307 on 1 | sound ho_win"},
        {5940, "particles particles/message_complete.lua at 512,307 on 1 | sound ho_win"},
        {6090, "particles particles/message_complete.lua at 512,307 on 1 | sound ho_win | leave room"},
    };
    uint32_t now = 0;
    for (const auto& step : timeline) {
        // Play takes a duration while the table holds times since the last click, so only the
        // difference is played: 960 first, then 1080 - 960 = 120.
        Play(step.at - now);
        now = step.at;
        EXPECT_EQ(step.calls, Calls()) << step.at;
    }
}

// The same picks as in the full search, but with an exit leading to a puzzle area. The search
// ends, yet none of the recorded calls may follow and the map button is not switched off.
TEST_F(HiddenObjectSearchTest, AnOpenPuzzleExitCompletesWithoutSendingThePlayerBack) {
    // A door in 3000 whose target is a scrolling puzzle's screen.
    struct Door : lo_test::RecordingItem {
        using RecordingItem::RecordingItem;
        // Answers with whatever the test stored, so the door needs no scene connection in the
        // definition.
        LogicalItem* GetTargetArea() const override { return target; }
        LogicalItem* target = nullptr;
    };
    // The creator is registered for the class and not for this room, so it must be in place before
    // StartRoom builds the door. The previous one is put back right afterwards to keep Door out of
    // later tests.
    const PuzzleLogicalBlock::ItemCreator previous = PuzzleLogicalBlock::SetItemClass(
        3000, [](PuzzleLogicalBlock* block) -> LogicalItem* { return new Door(block, 3000); });
    roomSets = {"room_pr_key", "room_pr_vase1", "room_pr_vase2"};
    std::string definition = kKeyRoom;
    // Takes the final "} } }" that closes the tables and puts two more items in front of the same
    // closing. rfind is needed because similar runs of braces may occur earlier in the text.
    definition.replace(definition.rfind("} } }"), 5,
                       "  { item = 'door', states = { { state = 3000 } } },"
                       "  { item = 'sp_puzzle', states = { { state = 3500 } } } } } }");
    StartRoom(definition);
    PuzzleLogicalBlock::SetItemClass(3000, previous);
    LogicalAreaItem& area = *Area("room");
    // The cast holds because the item in state 3000 was made by the creator registered above.
    Door& door = *static_cast<Door*>(Item("door"));
    // The items exist only once the room has started, so the door gets its target and is added as
    // an exit here, before the picks that end the search.
    door.target = Item("sp_puzzle");
    area.AddExit(&door);
    Run(kRecordCalls);
    Take();
    Click("room_pr_key");
    Click("room_pr_vase1");
    Click("room_pr_vase2");
    // The search ends; only the exit check lets the open exit pass.
    EXPECT_FALSE(room->IsSearchActive());
    EXPECT_TRUE(area.HasOpenAccessTo(3));
    EXPECT_TRUE(area.IsAreaComplete(true));
    EXPECT_FALSE(area.IsAreaComplete(false));
    // Plays past 6090, by which time the full search has made all its calls; the further 20000
    // rules out a late one.
    Play(6100);
    EXPECT_EQ("", Calls());
    Play(20000);
    EXPECT_EQ("", Calls());
    EXPECT_FALSE(Has("map button off"));
}

// A place like the sample's hall: its round (a candle) and its shard; a
// placeholder waiting in 5 with no picture; a painting to look at; a door
// into a box that hides a shard and one into a talk, told in 3001.
const char kHall[] = R"({ {
  LogicalItems = {
    { item = 'room_timekeeper', items = { 'room' }, states = {
      { state = 4001, mandatory_items = { 'candle' } }, { state = 5000 } } },
    { item = 'candle', items = { 'candle_1' }, states = { { state = 1001 } } },
    { item = 'candle_1', states = { { state = 1, sets = { { asset = 'room_pr_candle', screen = 'room' } } } } },
    { item = 'room_jbshard1', states = { { state = 1, sets = { { asset = 'room_pr_shard', screen = 'room' } } } } },
    { item = 'way_back', states = { { state = 5 } } },
    { item = 'painting', states = { { state = 6002, sets = { { asset = 'room_pr_painting', screen = 'room' } } } } },
    { item = 'door_box', states = { { state = 3000, sets = { { asset = 'room_pr_box', screen = 'room' } } } } },
    { item = 'door_talk', states = { { state = 3000, sets = { { asset = 'room_pr_lamp', screen = 'room' } } },
                                     { state = 3001, sets = { { asset = 'room_pr_lamp', screen = 'room' } } } } },
    { item = 'box', items = { 'box_jbshard2' }, states = { { state = 3501 } } },
    { item = 'box_jbshard2', states = { { state = 1, sets = { { asset = 'box_pr_shard', screen = 'box' } } } } },
    { item = 'talk', states = { { state = 3502 } } },
    { item = 'room', items = { 'way_back', 'candle', 'candle_1', 'room_jbshard1', 'painting', 'door_box', 'door_talk' },
      states = { { state = 3500 } } },
  },
  SceneConnections = { { from = 'door_box', to = 'box' }, { from = 'door_talk', to = 'talk' } },
} })";

// The hint points where the markers would, at something drawn with
// something left to give: the round's object while one lies, then the
// shard, then the last door, then anything else marked; never at the
// placeholder without a picture, a spot looked at or a door into a place with
// nothing left; nothing when nothing is left.
TEST_F(HiddenObjectSearchTest, TheHintPointsOnlyAtWhatIsSeenAndHasSomethingLeft) {
    roomSets = {"room_pr_candle", "room_pr_shard", "room_pr_painting", "room_pr_box", "room_pr_lamp"};
    StartRoom(kHall);
    LogicalAreaItem& room = *Area("room");
    // The rows share one room. Item states are written anew for each row, but a spot once marked
    // as looked at is not unmarked, so the rows with lookedAt false have to come first.
    const struct {
        bool searched, shardFound, boxDone, told, lookedAt;
        const char* hinted;
    } rows[] = {
        // The painting not looked at yet.
        {false, false, false, false, false, "room_pr_candle"},
        {true, false, false, false, false, "room_pr_shard"},
        {true, true, false, false, false, "room_pr_lamp"},
        {true, true, false, true, false, "room_pr_box"},
        {true, true, true, true, false, "room_pr_painting"},
        // Looked at, it stays so.
        {false, true, true, true, true, "room_pr_candle"},
        {true, false, true, true, true, "room_pr_shard"},
        {true, true, false, false, true, "room_pr_lamp"},
        {true, true, true, false, true, "room_pr_lamp"},
        {true, true, false, true, true, "room_pr_box"},
        {true, true, true, true, true, "none"},
    };
    for (const auto& row : rows) {
        if (row.lookedAt) GameState::Instance().MarkSpotLookedAt("painting", 6002);
        Run(std::string("SetLOState('candle_1', ") + (row.searched ? "3" : "1") + ")");
        // Writing a state from the script is not a pick, so the instance and its object are both
        // set here, to the values a real pick leaves: 3 and 1000.
        Run(std::string("SetLOState('candle', ") + (row.searched ? "1000" : "1001") + ")");
        Run(std::string("SetLOState('room_jbshard1', ") + (row.shardFound ? "3" : "1") + ")");
        Run(std::string("SetLOState('box_jbshard2', ") + (row.boxDone ? "3" : "1") + ")");
        // Once told, the door still shows the same picture, room_pr_lamp, but its state is 3001.
        // The hint must pass it over because of the state, not because it is no longer drawn.
        Run(std::string("SetLOState('door_talk', ") + (row.told ? "3001" : "3000") + ")");
        VisualItemSet* set = room.FindHintSet(false);
        EXPECT_EQ(row.hinted, std::string(set ? set->GetName().c_str() : "none"))
            << "searched " << row.searched << ", shard found " << row.shardFound << ", box done " << row.boxDone
            << ", told " << row.told << ", looked at " << row.lookedAt;
        LogicalItem* item = PuzzleLogicalSequence::GetInstance()->GetHintItem();
        // The item is asked for through the sequence and the set through the area; both must agree
        // on whether there is anything to hint at.
        EXPECT_EQ(set == nullptr, item == nullptr);
    }
}

// The search's end here (its object and its shard found, its doors still
// open) stands the chapter's countdown until the place is left: a close-up
// or a dialog over it does not start it again; a later visit does.
TEST_F(HiddenObjectSearchTest, TheSearchEndStandsTheCountdownUntilThePlaceIsLeft) {
    roomSets = {"room_pr_candle", "room_pr_shard", "room_pr_painting", "room_pr_box", "room_pr_lamp"};
    StartRoom(kHall);
    Take();
    // The candle is the whole round, but the shard also counts for the search, so the countdown
    // goes on until that is clicked too.
    Click("room_pr_candle");
    EXPECT_FALSE(Area("room")->IsSearchDone()) << "its shard still lies";
    EXPECT_FALSE(room->IsCountdownStanding());
    EXPECT_FALSE(Has("counter paused on"));
    Click("room_pr_shard");
    EXPECT_TRUE(Area("room")->IsSearchDone());
    // Two different ends: the search is done once nothing is left to pick here, while completeness
    // also looks at the doors, which still lead to the box and the talk.
    EXPECT_FALSE(Area("room")->IsComplete()) << "its doors are open";
    EXPECT_TRUE(room->IsCountdownStanding());
    EXPECT_TRUE(searchHud.IsCounterPaused());
    Take();

    // A close-up opened and closed.
    room->Deactivate();
    // Deactivating and activating without hiding the room is how a close-up looks to it, so the
    // pause has to survive this pair.
    room->Activate();
    EXPECT_TRUE(searchHud.IsCounterPaused());
    EXPECT_FALSE(Has("counter resumed"));

    // Left, then entered again: the time runs in the place already searched.
    room->Show(false);
    // Hidden before it is deactivated, the room counts as left, and that releases the standing
    // countdown.
    room->Deactivate();
    EXPECT_FALSE(room->IsCountdownStanding());
    // Empties the log so that the resume found below belongs to the new visit.
    Take();
    room->Activate();
    PuzzleLogicalSequence::GetInstance()->GetCurrentBlock()->EnterMainArea("room");
    EXPECT_TRUE(Has("counter resumed"));
    EXPECT_FALSE(Has("counter paused on"));
    EXPECT_FALSE(room->IsCountdownStanding());
}

}  // namespace

namespace {

class ChapterRulesTest : public search_test::SearchTest {};

// In chapter 1 an unfinished map leaves only museum_storage_room; in chapter 6 closed gates take
// away gardenterrace_two alone. Chapter 0 lists all three areas even with both toggles unfinished.
TEST_F(ChapterRulesTest, TheMapAndTheGatesKeepAreasOutOfTheirChapters) {
    StartRoom(
        "{ { LogicalItems = {"
        "  { item = 'Whole_map_toggle', states = { { state = 4001 }, { state = 5000 } } },"
        "  { item = 'Gates_opened_toggle', states = { { state = 4001 }, { state = 5000 } } },"
        "  { item = 'museum_storage_room', states = { { state = 3500 } } },"
        "  { item = 'gardenterrace_two', states = { { state = 3500 } } },"
        "  { item = 'room', states = { { state = 3500 } } },"
        "} } }");
    PuzzleLogicalBlock& block = *PuzzleLogicalSequence::GetInstance()->GetCurrentBlock();
    const struct {
        uint32_t chapter;
        bool mapDone;
        bool gatesOpen;
        std::vector<std::string> areas;
    } cases[] = {
        {0, false, false, {"museum_storage_room", "gardenterrace_two", "room"}},
        {1, false, false, {"museum_storage_room"}},
        {1, true, false, {"museum_storage_room", "gardenterrace_two", "room"}},
        {6, true, false, {"museum_storage_room", "room"}},
        {6, true, true, {"museum_storage_room", "gardenterrace_two", "room"}},
    };
    for (const auto& c : cases) {
        GameState::Instance().SetChapter(c.chapter);
        // A toggle is done in 5000 and pending in 4001. Both are set for every case, so nothing
        // carries over from the row before.
        Item("Whole_map_toggle")->SetState(c.mapDone ? 5000 : 4001, false);
        Item("Gates_opened_toggle")->SetState(c.gatesOpen ? 5000 : 4001, false);
        std::vector<std::string> areas;
        // The list is requested again after each change, and the comparison includes its order,
        // which is that of the definition.
        for (LogicalAreaItem* area : block.GetAreaItems(false)) areas.push_back(area->GetName().c_str());
        EXPECT_EQ(c.areas, areas) << c.chapter << c.mapDone << c.gatesOpen;
    }
}

}  // namespace
