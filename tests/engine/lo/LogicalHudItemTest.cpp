/*
 * Drives a collectable item through its instances: a state change of key_1 or key_2 must reach the
 * key, its entry in the room's collect list and, once the last instance is found, the inventory
 * item that lists the key. An instance is in state 1 while it is to be found, 6 when parked and 3
 * when found; the key goes from 1001 to 1000 when collected. The fixture swaps in a recorder for
 * the inventory kind 1002 before it starts the room. The last test reads a timekeeper's mandatory
 * names and its answers in two states.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SearchTestKit.h"
#include "engine/lo/LogicalHudItem.h"
#include "engine/lo/LogicalMisplacedItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/LogicalVirtualItem.h"
#include "implementation/surfaces/hud/HoContainer.h"

using namespace lantern_works;

namespace {

// Stands for the inventory item: notes its completion checks.
class InventoryStandIn : public lo_test::RecordingItem {
public:
    using RecordingItem::RecordingItem;
    // The recorder base answers false here; true lets a caller that asks first go on to
    // CheckCompletion.
    bool CanCheckCompletion() override { return true; }
    bool CheckCompletion() override {
        Note("check");
        // The chest never reports itself complete, so the note is the only effect of a check.
        return false;
    }
    bool IsHudItem() override { return true; }
};

LogicalItem* MakeInventory(PuzzleLogicalBlock* block) { return new InventoryStandIn(block, 1002); }

// The key's two instances, listed by the room and by the inventory's
// "chest"; a timekeeper with mandatory names by state.
const char kKeys[] =
    "{ { LogicalItems = {"
    "  { item = 'key', items = { 'key_1', 'key_2' }, states = { { state = 1001 } } },"
    "  { item = 'key_1', states = { { state = 1, sets = { { asset = 'room_pr_key1', screen = 'room' } } } } "
    "},"
    "  { item = 'key_2', states = { { state = 1, sets = { { asset = 'room_pr_key2', screen = 'room' } } } } "
    "},"
    "  { item = 'chest', items = { 'key' }, states = { { state = 1002 } } },"
    "  { item = 'room_timekeeper', items = { 'room' }, states = {"
    "    { state = 4001, mandatory_items = { 'key' } }, { state = 4002, mandatory_items = { 'a', 'b' } },"
    "    { state = 4003 }, { state = 5000 } } },"
    "  { item = 'room', items = { 'key', 'key_1', 'key_2' }, states = { { state = 3500 } } },"
    "} } }";

class LogicalHudItemTest : public search_test::SearchTest {
protected:
    void SetUp() override {
        search_test::SearchTest::SetUp();
        // Swapped before StartRoom, which builds the chest from the definition. The old creator is
        // kept because the class table outlives the fixture, and TearDown puts it back.
        previousInventory = PuzzleLogicalBlock::SetItemClass(1002, &MakeInventory);
        lo_test::RecordingItem::Calls().clear();
        roomSets = {"room_pr_key1", "room_pr_key2"};
        StartRoom(kKeys);
        key = static_cast<LogicalHudCollectingItem*>(Item("key"));
    }
    void TearDown() override {
        PuzzleLogicalBlock::SetItemClass(1002, previousInventory);
        search_test::SearchTest::TearDown();
    }
    // Needs an entry named 'key' in the room's collect list, as the result is dereferenced
    // directly.
    CollectEntry& Entry() { return *Area("room")->GetCollectList()->FindEntry("key", false); }

    PuzzleLogicalBlock::ItemCreator previousInventory = nullptr;
    LogicalHudCollectingItem* key = nullptr;
};

TEST_F(LogicalHudItemTest, TheLastInstanceFoundCollectsTheItemMarksItsEntryAndFeedsTheInventory) {
    EXPECT_EQ(1001u, key->GetState());
    EXPECT_EQ(2u, key->CountToFind());
    EXPECT_EQ(2u, Entry().GetCount());
    EXPECT_TRUE(key->HasInstanceToFind());
    Take();
    lo_test::RecordingItem::Calls().clear();
    // One of two found: the entry's count drops from 2 to 1, but the key stays at 1001 and nothing
    // goes to the inventory yet.
    Item("key_1")->SetState(3, true);
    EXPECT_EQ(1001u, key->GetState());
    EXPECT_EQ(1u, Entry().GetCount());
    EXPECT_EQ(CollectEntry::kToFind, Entry().GetVisualizationType());
    EXPECT_FALSE(Has("to inventory chest"));
    // The other instance parked: its entry shows blocked.
    Item("key_2")->SetState(6, true);
    EXPECT_EQ(CollectEntry::kBlocked, Entry().GetVisualizationType());
    // With key_1 found and key_2 parked, no instance is left that could be picked now, though one
    // is still missing.
    EXPECT_FALSE(key->HasInstanceToFind());
    // A parked instance can go straight from 6 to 3; being the last one, it collects the key.
    Item("key_2")->SetState(3, true);
    EXPECT_EQ(1000u, key->GetState());
    EXPECT_TRUE(key->IsDone());
    EXPECT_EQ(CollectEntry::kFound, Entry().GetVisualizationType());
    EXPECT_TRUE(Has("to inventory chest"));
    // Searched for rather than compared as a whole list, so other notes made on the way do not
    // matter.
    EXPECT_NE(lo_test::RecordingItem::Calls().end(),
              std::find(lo_test::RecordingItem::Calls().begin(), lo_test::RecordingItem::Calls().end(),
                        "chest:check"));
    EXPECT_FALSE(key->CheckCompletion()) << "collected: nothing more to check";
}

TEST_F(LogicalHudItemTest, InstancesAreParkedAndReturnedAtOnceAndTakeClicksOnlyWhileListed) {
    key->ShowInstances(false);
    // Parking goes through state 6 and returning through state 1, the same states a single
    // instance takes.
    EXPECT_EQ(6u, Item("key_1")->GetState());
    EXPECT_TRUE(Item("key_1")->GetSmoothChanges()) << "smooth changes come back";
    key->ShowInstances(true);
    EXPECT_EQ(1u, Item("key_1")->GetState());
    key->SetInstancesPickable(false);
    EXPECT_FALSE(static_cast<LogicalMisplacedItem*>(Item("key_2"))->IsPickable());
    key->SetInstancesPickable(true);
    EXPECT_TRUE(static_cast<LogicalMisplacedItem*>(Item("key_2"))->IsPickable());
}

TEST_F(LogicalHudItemTest, TheTimekeeperKeepsItsMandatoryNamesAndHoldsItsAreaBackUntilDone) {
    LogicalVirtualItem& keeper = *static_cast<LogicalVirtualItem*>(Item("room_timekeeper"));
    // The names of the states are joined in listed order: 'key' from 4001, then 'a' and 'b' from
    // 4002.
    EXPECT_EQ((std::vector<KS50::str>{"key", "a", "b"}), keeper.GetMandatoryItems());
    EXPECT_EQ((std::vector<KS50::str>{"a", "b"}), keeper.GetMandatoryFor(4002));
    // State 4003 lists no mandatory_items, which gives an empty list rather than a failure.
    EXPECT_TRUE(keeper.GetMandatoryFor(4003).empty());
    EXPECT_EQ(4001u, keeper.GetState());
    EXPECT_TRUE(keeper.IsSolved());
    keeper.SetState(5000, true);
    // Solved and done are separate answers: in state 5000 the keeper is done and not solved, while
    // in 4001 it is solved.
    EXPECT_FALSE(keeper.IsSolved());
    EXPECT_TRUE(keeper.IsDone());
}

}  // namespace
