/*
 * Exercises a block of logical items from the Lua definition to input handling: choosing a class
 * for each item, linking sub-items, applying replacements, resetting to rest states and passing
 * clicks and pointer moves to the entered areas. Locations are built from a fixture file or from
 * inline Lua text. Recording items write their calls to one shared list, which the tests clear
 * before a step and compare after it, so the order of calls can be checked. Definition errors are
 * caught as fatal messages and compared by text.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/engine/lo/LoTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using lo_test::Lines;
using lo_test::RecordingItem;

namespace {

// Notes the areas the sequence announces.
struct AreaWatch {
    void OnEntered(LogicalItem* area) { entered.push_back(lo_test::Name(area)); }
    std::vector<std::string> entered;
};

class LogicalBlockTest : public lo_test::LoTest {
protected:
    PuzzleLogicalSequence& Fixture() {
        // The fixture file is used as the body of a Lua function that is called on the spot, so
        // the table it returns becomes an expression like the inline locations of the other tests.
        return Location("(function() " +
                        game_test::ReadFixture(std::string(KS50_TEST_DIR) + "/fixtures/location.lua") +
                        " end)()");
    }
    std::vector<std::string> Names(const PuzzleLogicalBlock& block) {
        std::vector<std::string> names;
        for (const LogicalItem* item : block.GetItems()) names.push_back(lo_test::Name(item));
        return names;
    }
    static size_t Index(const Lines& lines, const std::string& line) {
        // A line that was not recorded gives lines.size(), which is larger than any real index.
        return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
    }
};

TEST_F(LogicalBlockTest, TheFirstStateThatNamesAClassChoosesIt) {
    // States are tried in order and those that name no class are passed over. 3509 names none, so
    // the 1 after it decides; 7 and 8 both name none, so the item is fatal. 3508 decides before
    // the 2000 that follows it. The paralax flag turns 3504 into kind 3600, yet a state of 3600 by
    // itself names no class.
    const struct {
        const char* states;
        int kind;  // the chosen class's kind, or -1 when the choice is fatal
        const char* fatal;
    } cases[] = {
        {"{ state = 2500 }, { state = 2000 }", 2000, ""},
        {"{ state = 3504, paralax = true }", 3600, ""},
        {"{ state = 3508 }, { state = 2000 }", 3500, ""},
        {"{ state = 3509 }, { state = 1 }", 1, ""},
        {"{ state = 3600 }", -1, "Item named x has bad definition in lua."},
        {"{ state = 7 }, { state = 8 }", -1, "Item named x has bad definition in lua."},
        {"{ state = 900 }", 900, ""},
        {"{ state = 4000 }", 4000, ""},
        {"", -1, "Item named x has bad definition in lua."},
        {"'x'", -1, "Empty entry within table found"},
    };
    PuzzleLogicalBlock block(nullptr);
    for (const auto& c : cases) {
        std::unique_ptr<KS50::TLuaTable> entry(
            Table(std::string("{ item = 'x', states = { ") + c.states + " } }"));
        if (c.kind < 0) {
            // A fatal row yields no item, so the checks on the created item below are skipped.
            EXPECT_EQ(c.fatal, FatalMessageOf([&] { block.CreateItem(*entry); })) << c.states;
            continue;
        }
        // The caller owns what CreateItem returns; the item knows its block but is not in the
        // block's list yet.
        std::unique_ptr<LogicalItem> item(block.CreateItem(*entry));
        EXPECT_TRUE(item->IsKindOf(unsigned(c.kind))) << c.states;
        // Only kind 3500 is a real area. The parallax kind 3600 must not pass the cast.
        EXPECT_EQ(c.kind == 3500, dynamic_cast<LogicalAreaItem*>(item.get()) != nullptr) << c.states;
        EXPECT_EQ(&block, item->GetBlock()) << c.states;
    }
    EXPECT_EQ("Logical object needs to have name",
              FatalMessageOf([&] { block.CreateItem(*Table("{ states = { { state = 2000 } } }")); }));
    EXPECT_EQ("Can not load states for item x",
              FatalMessageOf([&] { block.CreateItem(*Table("{ item = 'x', states = 2000 }")); }));
}

TEST_F(LogicalBlockTest, LoadingLinksReplacesAndResetsBottomUp) {
    // The log is shared between tests, so it is emptied first and the check for the unknown name
    // sees only this load.
    TPlatformTestEnv::Log().clear();
    PuzzleLogicalSequence& sequence = Fixture();
    ASSERT_EQ(2u, sequence.GetBlocks().size());
    PuzzleLogicalBlock& block = *sequence.GetCurrentBlock();
    // The replacement took the chest's place; the appended items came in
    // reverse order and belong to the target block.
    EXPECT_EQ((std::vector<std::string>{"hall", "zoom", "door", "chest", "lid", "wide_view", "button_menu",
                                        "added_b", "added_a"}),
              Names(block));
    EXPECT_EQ(2u, block.FindItem("chest")->GetComponents().size());
    EXPECT_EQ(&block, block.FindItem("added_a")->GetBlock());
    EXPECT_EQ((std::vector<std::string>{"later"}), Names(*sequence.GetBlocks()[1]));
    // Areas register themselves; the parallax stand-in is no area.
    ASSERT_EQ(3u, block.GetAreas().size());
    EXPECT_EQ("button_menu", lo_test::Name(block.GetAreas()[2]));
    EXPECT_TRUE(block.GetAreas()[0]->IsLocation());
    // Links both ways; the unknown name only goes to the log.
    LogicalItem& hall = *block.FindItem("hall");
    ASSERT_EQ(2u, hall.GetSubItems().size());
    EXPECT_EQ("chest", lo_test::Name(hall.GetSubItems()[1]));
    EXPECT_EQ(&hall, block.FindItem("door")->GetReferrers().front());
    EXPECT_EQ(3u, block.FindItem("lid")->GetReferrers().size());
    EXPECT_TRUE(Logged("nowhere"));
    EXPECT_EQ(1u, block.GetBackwardControllers().size());
    EXPECT_EQ(2u, block.GetConnections().size());
    // Every item has its rest state, the lid before the chest above it.
    for (const LogicalItem* item : block.GetItems()) {
        EXPECT_NE(0u, item->GetState()) << lo_test::Name(item);
        EXPECT_EQ(item->GetState(), item->GetInitialState()) << lo_test::Name(item);
    }
    EXPECT_EQ(3502u, block.FindItem("zoom")->GetState()) << "an area rests in its largest state";
    // The first reset ran before the links were made; a reset now waits
    // for the sub-items.
    Lines& calls = RecordingItem::Calls();
    // The list still holds the calls made while loading, and those would spoil the order check.
    calls.clear();
    block.ResetItems();
    EXPECT_LT(Index(calls, "lid:rest"), Index(calls, "chest:rest"));
    EXPECT_TRUE(sequence.GetStateLog().empty()) << "the reset is never logged";
    EXPECT_TRUE(block.IsComplete());
    EXPECT_TRUE(PuzzleLogicalBlock(nullptr).IsComplete()) << "a block without items";
}

TEST_F(LogicalBlockTest, DefinitionErrorsAreFatal) {
    // A replacement that names no block is reported as block 10000. One that names block 1 fails
    // as well, since its location has a single block, number 0. In the cycle a waits for b and b
    // for a, and the message names a. In the last row a does rest, so the message names v, whose
    // only state is 4001.
    const struct {
        const char* location;
        const char* fatal;
    } cases[] = {
        {"{ 'x' }", "Empty entry within table found"},
        {"{ { LogicalItems = { 'x' } } }", "Empty entry within table found"},
        {"{ { LogicalItems = {}, OptionalReplacements = { { { item = 'x', states = { { state = 2000 } } } } "
         "} } }",
         "Block 10000 to replace does not exist"},
        {"{ { LogicalItems = {}, OptionalReplacements = { { block_to_replace = 1 } } } }",
         "Block 1 to replace does not exist"},
        {"{ { LogicalItems = {}, OptionalReplacements = { 'x' } } }", "Empty entry within table found"},
        {"{ { LogicalItems = { { item = 'x', states = { { state = 2000, sets = { 'x' } } } } } } }",
         "Empty entry within table found"},
        {"{ { LogicalItems = { { item = 'x', states = { { state = 2000, dummy_sets = { 1 } } } } } } }",
         "Empty entry within table found"},
        // A sub-item cycle, and an item that never rests.
        {"{ { LogicalItems = { { item = 'a', items = { 'b' }, states = { { state = 2000 } } },"
         "  { item = 'b', items = { 'a' }, states = { { state = 2000 } } } } } }",
         "Item a never reaches a rest state"},
        {"{ { LogicalItems = { { item = 'a', states = { { state = 2000 } } },"
         "  { item = 'v', states = { { state = 4001 } } } } } }",
         "Item v never reaches a rest state"},
    };
    for (const auto& c : cases) {
        // The reset that follows the links finds the cycle.
        EXPECT_EQ(c.fatal, FatalMessageOf([&] { Location(c.location).GetCurrentBlock()->ResetItems(); }))
            << c.location;
        // A fatal error may leave a half-loaded location behind, so each row starts without a
        // sequence.
        PuzzleLogicalSequence::Destroy();
    }
}

TEST_F(LogicalBlockTest, TwoItemsOfOneNameAreBothKeptAndLogged) {
    TPlatformTestEnv::Log().clear();
    PuzzleLogicalBlock& block = *Location(
                                     "{ { LogicalItems = { { item = 'twin', states = { { state = 2000 } } },"
                                     "  { item = 'twin', states = { { state = 2000 } } } } } }")
                                     .GetCurrentBlock();
    EXPECT_EQ(2u, block.GetItems().size());
    // The lookup tree keeps both entries under the one name as well, so neither twin hides the
    // other from the count. FindItem still returns a single item.
    EXPECT_EQ(2, block.GetItemTree().Count());
    EXPECT_TRUE(Logged("twin"));
    EXPECT_NE(nullptr, block.FindItem("twin"));
    // Names are matched with regard to case.
    EXPECT_EQ(nullptr, block.FindItem("Twin"));
}

TEST_F(LogicalBlockTest, ClicksAndPointerGoToTheZoominAreaFirst) {
    PuzzleLogicalSequence& sequence = Fixture();
    PuzzleLogicalBlock& block = *sequence.GetCurrentBlock();
    Lines& calls = RecordingItem::Calls();
    calls.clear();
    EXPECT_FALSE(block.OnClick(nullptr, false)) << "no area entered";
    AreaWatch watch;
    // The sequence calls back into watch, which is a local of this test, so the subscription has
    // to end before the test returns.
    Subscribe(sequence.areaEnteredEvent,
              new ParametricHandler<AreaWatch, LogicalItem*>(&watch, &AreaWatch::OnEntered));
    block.EnterMainArea("hall");
    EXPECT_EQ("hall", lo_test::Name(block.GetMainArea()));
    EXPECT_EQ((std::vector<std::string>{"hall"}), watch.entered);
    block.EnterZoominArea("zoom");
    EXPECT_EQ("zoom", lo_test::Name(block.GetZoominArea()));
    // The lid belongs to the open zoom-in. While it takes the click, nothing in the main area is
    // asked.
    Recording("lid")->takesClicks = true;
    calls.clear();
    EXPECT_TRUE(block.OnClick(nullptr, false));
    EXPECT_EQ((Lines{"lid:click"}), calls);
    Recording("lid")->takesClicks = false;
    calls.clear();
    // Once the lid declines, the click goes on to the hall's items in their order, and the block
    // answers false because none of them takes it.
    EXPECT_FALSE(block.OnClick(nullptr, false));
    EXPECT_EQ((Lines{"lid:click", "door:click", "chest:click"}), calls);
    calls.clear();
    // Pointer moves run the other way round from clicks: the hall's items hear of them first, then
    // the zoom-in's.
    block.OnMouseOver(nullptr);
    block.OnMouseLeave(nullptr);
    EXPECT_EQ((Lines{"door:over", "chest:over", "lid:over"}), calls) << "no leave while a zoom-in is open";
    // An unknown name closes the zoom-in, after which leave calls reach the hall's items again.
    block.EnterZoominArea("not_an_area");
    EXPECT_EQ(nullptr, block.GetZoominArea());
    calls.clear();
    block.OnMouseLeave(nullptr);
    EXPECT_EQ((Lines{"door:leave", "chest:leave"}), calls);
    // Unlike the zoom-in, the main area keeps its value when the name is unknown, and nothing is
    // announced.
    block.EnterMainArea("not_an_area");
    EXPECT_EQ("hall", lo_test::Name(block.GetMainArea()));
    // Still one entry: opening the zoom-in did not raise the event either, only entering the hall
    // did.
    EXPECT_EQ(1u, watch.entered.size());
    // The handler passed here is a new object with the same target and a null method, not the one
    // that was subscribed.
    Unsubscribe(sequence.areaEnteredEvent, new ParametricHandler<AreaWatch, LogicalItem*>(&watch, nullptr));
}

TEST_F(LogicalBlockTest, NeighbourScreensNeedAnArea) {
    PuzzleLogicalBlock& block = *Fixture().GetCurrentBlock();
    std::vector<KS50::str> screens;
    // The hall's own screen is in the result, and in this fixture it is the only one. A name that
    // is no screen is fatal instead of giving an empty list.
    block.CollectNeighbourScreens("hall", screens);
    ASSERT_EQ(1u, screens.size());
    EXPECT_EQ("hall", std::string(screens[0].c_str()));
    EXPECT_EQ("Trying to enter nonexisting screen attic",
              FatalMessageOf([&] { block.CollectNeighbourScreens("attic", screens); }));
}

}  // namespace
