/*
 * Builds guide triggers from Lua table expressions and checks which class each type number gives,
 * when Check passes and what Fire does. Some tests call Check or Fire on a bare trigger; others
 * put the trigger in an entry's start group, hand the entry to the manager and raise a game event,
 * so that the manager itself sets up the context the trigger reads. Triggers and manager share one
 * recording world, and the tests steer them by writing its clock, its items and its surface times
 * directly.
 */
#include <gtest/gtest.h>

#include <typeinfo>

#include "implementation/dialogs/guide/GuideTestKit.h"
#include "implementation/dialogs/guide/GuideTriggers.h"

namespace {

using namespace lantern_works;
using namespace guide_test;

class GuideTriggerTest : public ::testing::Test {
protected:
    std::unique_ptr<GuideTrigger> Make(const std::string& table) {
        // The Lua table is a temporary that dies at the end of this statement, so later calls to
        // Check and Fire rest on what the trigger took from it while being created.
        return std::unique_ptr<GuideTrigger>(CreateGuideTrigger(*tables.Make(table), *world));
    }

    game_test::FatalErrorTrap trap;
    LuaTables tables;
    RecordingWorld* world = new RecordingWorld();
    // The manager takes ownership of the world, so the raw pointer above is only borrowed and dies
    // with the manager. Declared last, the manager also goes first, while the script behind the
    // tables is still alive.
    GuideManager manager{nullptr, std::unique_ptr<GuideWorld>(world)};
};

TEST_F(GuideTriggerTest, TypesGiveTheirClassAndKind) {
    struct Row {
        int type;
        const std::type_info& kind;
        int event;
    };
    // The reported kind equals the type number except for type 12, which reports 2.
    const Row rows[] = {{1, typeid(GuideTimeTrigger), 1},
                        {2, typeid(GuideLogicalTrigger), 2},
                        {3, typeid(GuideMissplacedTrigger), 3},
                        {5, typeid(GuidePlacementClickedTrigger), 5},
                        {6, typeid(GuideDurationTrigger), 6},
                        {7, typeid(GuideRelativeTimeTrigger), 7},
                        {9, typeid(GuideNameTrigger), 9},
                        {10, typeid(GuideClickableClickedTrigger), 10},
                        {11, typeid(GuideLoSwitchTrigger), 11},
                        {12, typeid(GuideGenerateNameTrigger), 2},
                        {13, typeid(GuideGenerateAdvHudStayDuration), 13}};
    for (const Row& row : rows) {
        // The type is cut down to a whole number, not rounded: 2.7 must give type 2, where
        // rounding would give 3.
        auto trigger = Make("{Type = " + std::to_string(row.type) + ".7}");
        EXPECT_EQ(typeid(*trigger), row.kind) << row.type;
        EXPECT_EQ(trigger->Kind(), row.event) << row.type;
    }
    // 4 and 8 are gaps in the numbering, 0 and 14 lie just outside it, and an empty table has no
    // type; each ends in the same fatal error.
    for (const char* bad : {"{Type = 0}", "{Type = 4}", "{Type = 8}", "{Type = 14}", "{}"}) {
        EXPECT_EQ(game_test::FatalMessageOf([&] { Make(bad); }), "Can not recognize trigger type") << bad;
    }
}

TEST_F(GuideTriggerTest, ChecksReadTheirContext) {
    FakeItem& key = world->Item("Key", 3);
    FakeItem& shelf = world->Item("Shelf", 0);
    world->surfaceClocks[1] = 1000;
    struct Row {
        const char* table;
        std::function<void()> context;
        bool passes;
    };
    // The surface clock stands at 1000 and must be past StartTime: 999 passes, 1000 does not.
    // StartTime -5 passes too, so it must not turn into a huge unsigned number. With no event
    // under way, a trigger that names a clicked item, guide name or clickable fails, while types 5
    // and 10 without a name pass.
    const Row rows[] = {
        {"{Type = 1, Surface = 1, StartTime = 999}", [] {}, true},
        {"{Type = 1, Surface = 1, StartTime = 1000}", [] {}, false},
        {"{Type = 1, Surface = 1, StartTime = -5}", [] {}, true},
        {"{Type = 2, LogicalName = 'Key', LogicalState = 3}", [&] { manager.OnItemStateChanged(nullptr); },
         false},
        {"{Type = 3, LogicalName = 'Key', PlacementName = 'Shelf'}", [] {}, false},
        {"{Type = 3, LogicalName = 'Key'}", [] {}, true},
        {"{Type = 5, Item = 'Key'}", [] {}, false},
        {"{Type = 5}", [] {}, true},
        {"{Type = 9, Name = 'UseInventory'}", [] {}, false},
        {"{Type = 10, Clickable = 'Door'}", [] {}, false},
        {"{Type = 10}", [] {}, true},
        {"{Type = 12, Name = 'X'}", [] {}, true},
        {"{Type = 13}", [] {}, true},
    };
    for (const Row& row : rows) {
        auto trigger = Make(row.table);
        EXPECT_EQ(trigger->Check(manager), row.passes) << row.table;
    }
    (void)key;
    (void)shelf;
}

// Checks run inside the flow's events through a group of one trigger on an
// entry, so the context is the manager's own.
class ContextEntryTest : public GuideTriggerTest {
protected:
    // True when the start group of one trigger fires on the event.
    bool FiresWith(const std::string& trigger, const std::function<void()>& raise) {
        // StartTrigger is a list of groups and each group a list of triggers, hence the two pairs
        // of braces around the trigger's own.
        manager.AddEntry("scene",
                         CreateGuideEntry(*tables.Make("{StartTrigger = {{" + trigger + "}}}"), *world));
        const auto& list = *manager.FindList("scene");
        // Rows of one test add to the same list, so the entry just added is the last one.
        BaseGuideEntry* entry = list.back();
        manager.ActivateList("scene");
        raise();
        return entry->IsActive();
    }
};

TEST_F(ContextEntryTest, EventsSetAndClearTheirContext) {
    FakeItem& key = world->Item("Key", 3);
    FakeItem& shelf = world->Item("Shelf", 0);
    // A second item whose name differs only in case; the world's map keeps the two apart.
    FakeItem& other = world->Item("key", 3);
    struct Row {
        std::string trigger;
        std::function<void()> raise;
        bool fires;
    };
    // With the item in state 3, a LogicalState of 3, 0 or -3 fires and 2 does not. Item names must
    // match in case, whereas guide names and clickables match in any case. For type 3 the event
    // gives the placement first and the item second, and swapping them must not fire.
    const std::vector<Row> rows = {
        {"{Type = 2, LogicalName = 'Key', LogicalState = 3}",
         [&] { manager.OnItemStateChanged(AsItem(key)); }, true},
        {"{Type = 2, LogicalName = 'Key', LogicalState = 0}",
         [&] { manager.OnItemStateChanged(AsItem(key)); }, true},
        {"{Type = 2, LogicalName = 'Key', LogicalState = 2}",
         [&] { manager.OnItemStateChanged(AsItem(key)); }, false},
        {"{Type = 2, LogicalName = 'Key', LogicalState = -3}",
         [&] { manager.OnItemStateChanged(AsItem(key)); }, true},
        {"{Type = 2, LogicalName = 'Key'}", [&] { manager.OnItemStateChanged(AsItem(other)); }, false},
        {"{Type = 3, LogicalName = 'Key', PlacementName = 'Shelf'}",
         [&] { manager.OnMisplacedItemPlaced(AsItem(shelf), AsItem(key)); }, true},
        {"{Type = 3, LogicalName = 'key', PlacementName = 'Shelf'}",
         [&] { manager.OnMisplacedItemPlaced(AsItem(shelf), AsItem(key)); }, false},
        {"{Type = 3, LogicalName = 'Key', PlacementName = 'Shelf'}",
         [&] { manager.OnMisplacedItemPlaced(AsItem(key), AsItem(shelf)); }, false},
        {"{Type = 5, Item = 'Key'}", [&] { manager.OnItemClicked(AsItem(key)); }, true},
        {"{Type = 5, Item = 'key'}", [&] { manager.OnItemClicked(AsItem(key)); }, false},
        {"{Type = 9, Name = 'useINVENTORY'}", [&] { manager.ShowGuide("UseInventory"); }, true},
        {"{Type = 9, Name = 'UseInventory'}", [&] { manager.ShowGuide("HoBadClick"); }, false},
        {"{Type = 10, Clickable = 'door'}", [&] { manager.OnClickableClicked("DOOR"); }, true},
        {"{Type = 10, Clickable = 'door'}", [&] { manager.OnClickableClicked("window"); }, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(FiresWith(row.trigger, row.raise), row.fires) << row.trigger;
        // The context must be empty again after each event, whether or not the trigger fired, or a
        // later check could match an item or name left over from an earlier event.
        EXPECT_EQ(manager.GetEventItem(), nullptr);
        EXPECT_EQ(manager.GetEventFirstItem(), nullptr);
        EXPECT_EQ(manager.GetEventSecondItem(), nullptr);
        EXPECT_EQ(manager.GetClickedItem(), nullptr);
        EXPECT_EQ(manager.GetClickedName(), str());
        EXPECT_EQ(manager.GetCurrentGuideName(), str());
    }
}

TEST_F(GuideTriggerTest, LogicalLookupTriesAgainAfterAMiss) {
    auto trigger = Make("{Type = 11, Item = 'Lever'}");
    // The item does not exist yet. The miss must not be remembered, or the next check would still
    // fail once the lever is there.
    EXPECT_FALSE(trigger->Check(manager));
    world->Item("Lever", 4001);
    EXPECT_TRUE(trigger->Check(manager));
    const int lookups = world->lookups;
    trigger->Fire(manager);
    EXPECT_EQ(world->items["Lever"]->state, 5000u);
    // Once found, the item is kept: Fire sets its state without asking the world for it again.
    EXPECT_EQ(world->lookups, lookups);
    EXPECT_FALSE(trigger->Check(manager));
    world->items["Lever"]->state = 4000;
    // State 4001 passed above, while 4000 and the 5000 that Fire sets do not.
    EXPECT_FALSE(trigger->Check(manager));
}

TEST_F(GuideTriggerTest, DurationsCountFromLoadingAndNeverWrap) {
    world->now = 100;
    // Each trigger counts from the clock at its creation, here 100, so the clock must be set
    // first.
    auto zero = Make("{Type = 6, Duration = 0}");
    auto never = Make("{Type = 6, Duration = 4294967295}");
    auto negative = Make("{Type = 6, Duration = -50}");
    EXPECT_FALSE(zero->Check(manager));
    // A negative duration acts like 0. Compared as a signed number, an elapsed time of 0 would
    // already exceed -50 and pass here.
    EXPECT_FALSE(negative->Check(manager));
    world->now = 101;
    EXPECT_TRUE(zero->Check(manager));
    EXPECT_TRUE(negative->Check(manager));
    world->now = 4294967295u;
    // 100 + 4294967295 wraps to 99 in 32 bits, and a deadline of 99 would have passed long ago.
    // The elapsed time is only 4294967195, which is below the duration.
    EXPECT_FALSE(never->Check(manager));
}

TEST_F(GuideTriggerTest, RelativeTimeIsArmedOnlyByItsOwnNameAndNeverMoved) {
    manager.AddEntry(
        "hud", CreateGuideEntry(*tables.Make("{StartTrigger = {{{Type = 7, Name = 'Tip', Duration = 500}}}}"),
                                *world));
    BaseGuideEntry* entry = manager.FindList("hud")->back();
    world->now = 1000;
    manager.ShowGuide("Other");
    // Had the name \"Other\" armed the trigger at 1000, its deadline of 1500 would be well past by
    // now.
    world->now = 5000;
    manager.DispatchTimeEvents();
    EXPECT_FALSE(entry->IsActive());
    world->now = 6000;
    manager.ShowGuide("TIP");  // armed: deadline 6500
    EXPECT_FALSE(entry->IsActive());
    world->now = 6400;
    // Moving the deadline would put it at 6900, and the check at 6501 below would fail.
    manager.ShowGuide("tip");  // not moved
    manager.DispatchTimeEvents();
    EXPECT_FALSE(entry->IsActive());
    world->now = 6501;
    manager.DispatchTimeEvents();
    EXPECT_TRUE(entry->IsActive());
    entry->Finish();
    // The deadline of 6500 stays armed after the entry finishes, so the next time event starts the
    // entry again.
    manager.DispatchTimeEvents();
    EXPECT_TRUE(entry->IsActive());
}

TEST_F(GuideTriggerTest, RelativeDeadlineThatWouldWrapNeverPasses) {
    manager.AddEntry(
        "hud",
        CreateGuideEntry(*tables.Make("{StartTrigger = {{{Type = 7, Name = 'Tip', Duration = 4294967295}}}}"),
                         *world));
    BaseGuideEntry* entry = manager.FindList("hud")->back();
    world->now = 1;
    // 1 + 4294967295 wraps to 0, a deadline that any later clock would be past; the entry must
    // stay inactive even at the highest clock value.
    manager.ShowGuide("Tip");
    world->now = 4294967295u;
    manager.DispatchTimeEvents();
    EXPECT_FALSE(entry->IsActive());
}

TEST_F(GuideTriggerTest, ActionsRaiseNamesAndStoreTheDelay) {
    // Connects raised names back to ShowGuide, so Fire runs the whole way through the manager.
    world->manager = &manager;
    auto raise = Make("{Type = 12, Name = 'Hello'}");
    raise->Fire(manager);
    raise->Fire(manager);
    EXPECT_EQ(world->log, (std::vector<std::string>{"raise Hello", "raise Hello"}));
    auto stay = Make("{Type = 13, Duration = 3000}");
    stay->Fire(manager);
    EXPECT_EQ(world->hudDelay, 3000u);
    // Without a Duration the delay is 2000, and it replaces the 3000 stored before.
    Make("{Type = 13}")->Fire(manager);
    EXPECT_EQ(world->hudDelay, 2000u);
}

}  // namespace
