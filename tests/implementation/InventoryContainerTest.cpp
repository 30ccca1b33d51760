/*
 * Checks that the inventory list keeps names unique regardless of case, removes by object
 * identity, and raises events only for real changes. A Listener subscribed to the container's or
 * an entry's events turns each call into a line of text, so the tests can compare which events
 * came and in what order.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "engine/core/Events.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "support/GameTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

typedef boost::shared_ptr<InventoryEntry> EntryPtr;

// Notes the container's and an entry's events.
struct Listener {
    void Added(const EntryPtr& entry) { events.push_back(std::string("added ") + entry->GetName().c_str()); }
    void Removed(EntryPtr entry) { events.push_back(std::string("removed ") + entry->GetName().c_str()); }
    void Changed() { events.push_back("changed"); }
    std::vector<std::string> events;
};

TEST(InventoryContainerTest, NamesAreUniqueIgnoringCaseAndRemovalIsByIdentity) {
    game_test::FatalErrorTrap trap;
    InventoryContainer inventory;
    Listener listener;
    Subscribe(inventory.entryAddedEvent,
              new ParametricHandler<Listener, const EntryPtr&>(&listener, &Listener::Added));
    Subscribe(inventory.entryRemovedEvent,
              new ParametricHandler<Listener, EntryPtr>(&listener, &Listener::Removed));
    const EntryPtr key = boost::make_shared<InventoryEntry>("Key");
    inventory.AddEntry(key);
    // "KEY" differs from "Key" only in case, so it is turned away without an event: the size stays
    // 2 and the log holds just "added Key" and "added gem".
    inventory.AddEntry(boost::make_shared<InventoryEntry>("KEY"));
    inventory.AddEntry(boost::make_shared<InventoryEntry>("gem"));
    EXPECT_EQ(inventory.GetEntries().size(), 2u);
    EXPECT_TRUE(inventory.HasEntry("key"));
    // With false as the second argument a missing name is a fatal error; with true the lookup
    // gives an empty pointer.
    EXPECT_EQ(inventory.FindEntry("kEy", false), key);
    EXPECT_FALSE(inventory.FindEntry("lamp", true));
    EXPECT_EQ("Can not find entry with name lamp",
              FatalMessageOf([&] { inventory.FindEntry("lamp", false); }));
    // Another object of the same name is not in the list.
    EXPECT_FALSE(inventory.RemoveEntry(boost::make_shared<InventoryEntry>("Key")));
    EXPECT_EQ(inventory.RemoveEntry(key), key);
    EXPECT_FALSE(inventory.HasEntry("key"));
    EXPECT_EQ(listener.events, (std::vector<std::string>{"added Key", "added gem", "removed Key"}));
}

TEST(InventoryContainerTest, AnEntryCountsAndTellsOnlyChanges) {
    InventoryEntry entry("Puzzled_Box");
    EXPECT_EQ(entry.GetCount(), 0);
    EXPECT_EQ(entry.GetTotal(), 1);
    EXPECT_EQ(entry.GetPresentationState(), InventoryEntry::kShown);
    EXPECT_TRUE(entry.IsPuzzled());
    EXPECT_FALSE(InventoryEntry("puzzle_box").IsPuzzled());
    Listener listener;
    Subscribe(entry.changedEvent, new SimpleHandler<Listener>(&listener, &Listener::Changed));
    // 0 and 1 are the values a new entry already holds, so neither call raises changedEvent.
    entry.SetCount(0);
    entry.SetTotal(1);
    EXPECT_TRUE(listener.events.empty());
    // Three calls, two events: the total goes 1 to 3 and the count 0 to 1, while the repeated
    // SetCount(1) changes nothing.
    entry.SetTotal(3);
    entry.SetCount(1);
    entry.SetCount(1);
    EXPECT_EQ(listener.events.size(), 2u);
    EXPECT_EQ(entry.GetCount(), 1);
    EXPECT_EQ(entry.GetTotal(), 3);
}

}  // namespace
