// The collect list's and the inventory bar's pure rules, as tables of cases.

#include <gtest/gtest.h>

#include <string>

#include "implementation/surfaces/hud/InventoryRules.h"

using namespace lantern_works::InventoryRules;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;

TEST(InventoryRulesTest, CollectGridCellsAndHits) {
    // 403 wide: columns of 100, the 3 pixels left over belong to no cell;
    // 100 high: rows of 33.
    const TRect region(10, 20, 413, 120);
    // Cells count row by row, four to a row: index 5 is column 1 of row 1, so its origin is 10 +
    // 100 = 110 across and 20 + 33 = 53 down.
    const TPoint origins[12] = {{10, 20},  {110, 20}, {210, 20}, {310, 20}, {10, 53},  {110, 53},
                                {210, 53}, {310, 53}, {10, 86},  {110, 86}, {210, 86}, {310, 86}};
    for (unsigned i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        const GridCell cell = CollectCell(region, i);
        EXPECT_EQ(cell.origin.x, origins[i].x);
        EXPECT_EQ(cell.origin.y, origins[i].y);
        EXPECT_EQ(cell.width, 100);
        EXPECT_EQ(cell.height, 33);
    }
    // Cell 5 spans x 110 to 209 and y 53 to 85. Its left and top edges belong to it and its right
    // and bottom edges do not, so two neighbouring cells cannot both claim one point: 210 across
    // is column 2's, 86 down is row 2's.
    const GridCell cell = CollectCell(region, 5);
    struct Case {
        TPoint point;
        bool in;
    } cases[] = {
        {{110, 53}, true},  {{110, 70}, true},  {{209, 85}, true},  {{109, 60}, false},
        {{210, 60}, false}, {{150, 52}, false}, {{150, 86}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.point.x) + "," + std::to_string(c.point.y));
        EXPECT_EQ(CellHolds(cell, c.point), c.in);
    }
}

TEST(InventoryRulesTest, CollectEntryText) {
    // Counts 0 and 1 both give the bare name; the "2x" form starts at 2.
    const struct {
        uint32_t count;
        const char* text;
    } cases[] = {{0, "<b>Key</b>"}, {1, "<b>Key</b>"}, {2, "<b>Key: 2x</b>"}, {3, "<b>Key: 3x</b>"}};
    for (const auto& c : cases)
        EXPECT_EQ(std::string(CollectEntryText("Key", c.count).c_str()), c.text) << c.count;
}

// Both bounds are exclusive. The bar rests open at 0.5, so 0.4 on the way up and 0.6 on the way
// down already count as not open.
TEST(InventoryRulesTest, OpenBetweenPointFourAndPointSix) {
    EXPECT_FALSE(IsInventoryOpen(0.4f));
    EXPECT_TRUE(IsInventoryOpen(0.5f));
    EXPECT_FALSE(IsInventoryOpen(0.6f));
}

// Progress runs from 0 (closed) through 0.5 (open) to 1 (closed again), so 0.3 while running means
// rising and 0.7 means falling. A request against the present direction reverses the run, one
// along it does nothing. Force overrides the inventory lock and the pointer flag, yet a forced
// close still gives way while the cursor is on the strip or bar.
TEST(InventoryRulesTest, RequestInventory) {
    struct Case {
        const char* what;
        bool open, force, inputLocked, inventoryLocked;
        float progress;
        bool running, paused;
        int32_t overBar;
        bool overBackground;
        BarAction action;
    } cases[] = {
        {"closed, open", true, false, false, false, 0, false, true, 0, false, BarAction::kShow},
        {"lock set", true, false, false, true, 0, false, true, 0, false, BarAction::kNothing},
        {"input lock set", true, false, true, false, 0, false, true, 0, false, BarAction::kNothing},
        {"lock set, forced", true, true, false, true, 0, false, true, 0, false, BarAction::kShow},
        {"already open", true, false, false, false, 0.5f, false, true, 0, false, BarAction::kNothing},
        {"already opening", true, false, false, false, 0.3f, true, false, 0, false, BarAction::kNothing},
        {"opening while closing", true, false, false, false, 0.7f, true, false, 0, false,
         BarAction::kReverse},
        {"open, close", false, false, false, false, 0.5f, false, true, 0, false, BarAction::kHide},
        {"closing while opening", false, false, false, false, 0.3f, true, false, 0, false,
         BarAction::kReverse},
        {"already closing", false, false, false, false, 0.7f, true, false, 0, false, BarAction::kNothing},
        {"already closed", false, false, false, false, 1.0f, false, false, 0, false, BarAction::kNothing},
        {"pointer over the bar", false, false, false, false, 0.5f, false, true, 1, false,
         BarAction::kNothing},
        {"forced, cursor away", false, true, false, false, 0.5f, false, true, 1, false, BarAction::kHide},
        {"forced, cursor over", false, true, false, false, 0.5f, false, true, 1, true, BarAction::kNothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BarRequest r;
        r.open = c.open;
        r.force = c.force;
        r.inputLocked = c.inputLocked;
        r.inventoryLocked = c.inventoryLocked;
        r.progress = c.progress;
        r.running = c.running;
        r.paused = c.paused;
        r.pointerOverBar = c.overBar;
        r.pointerOnStripOrBar = c.overBackground;
        // The actions are compared as ints so that a failure prints two plain numbers.
        EXPECT_EQ(int(DecideRequest(r)), int(c.action));
    }
}

// The box is placed 100 to the left of the item and 42 below it, so 500 gives 400 and 542. Near
// the sides the text is held inside 173 to 854: an item at 150 would put the text's left edge at
// 90, and the box moves right until that edge is at 173.
TEST(InventoryRulesTest, TooltipPlaceAndAlpha) {
    // The text's left edge is the box's centre less the half width.
    EXPECT_FLOAT_EQ(TooltipPosition(TVec2(150, 500), 60).x + 100 - 60, 173);
    EXPECT_FLOAT_EQ(TooltipPosition(TVec2(830, 500), 60).x + 100 + 60, 854);
    EXPECT_FLOAT_EQ(TooltipPosition(TVec2(500, 500), 60).x, 400);
    EXPECT_FLOAT_EQ(TooltipPosition(TVec2(500, 500), 60).y, 542);
    // An alpha of -1 says there is no tooltip. Fading in, the alpha is p itself; fading out it is
    // 1 - p, so 0.25 gives 0.75.
    struct Case {
        const char* what;
        bool hovering, hoverFinished, running;
        float p, alpha;
    } cases[] = {
        {"never hovered", false, false, false, 0, -1},
        {"left, fading out", false, false, true, 0.25f, 0.75f},
        {"left, faded", false, false, false, 1, -1},
        {"resting", true, false, false, 0, -1},
        {"rested, fading in", true, true, true, 0.25f, 0.25f},
        {"rested, shown", true, true, false, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(TooltipAlpha(c.hovering, c.hoverFinished, c.running, c.p), c.alpha);
    }
}

// The second argument is the number of slots. An index at or past it gives -1, which also covers a
// bar with no slots.
TEST(InventoryRulesTest, DrawersPairWithSlotsOneToOne) {
    EXPECT_EQ(SlotOfDrawer(0, 7), 0);
    EXPECT_EQ(SlotOfDrawer(2, 7), 2);
    EXPECT_EQ(SlotOfDrawer(6, 7), 6);
    EXPECT_EQ(SlotOfDrawer(7, 7), -1);
    EXPECT_EQ(SlotOfDrawer(0, 0), -1);
}
