// The jewel-board bonuses' rules over text grids: the same-type, pattern and
// row groups, what the single tile does to a cell, the quadrant blocks with
// their mark candidates, and the re-roll's pick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/foundation/TMersenneTwister.h"
#include "implementation/surfaces/minigame/JewelGrids.h"
#include "implementation/surfaces/minigame/JewelRules.h"

using lantern_works::BoardCell;
using lantern_works::CellRect;
using lantern_works::JewelRules;
using namespace jewel_test;

namespace {

KS50::TMersenneTwister Seeded(uint32_t seed) {
    KS50::TMersenneTwister random;
    random.Seed(seed);
    return random;
}

std::string Rect(const CellRect& rect) {
    return std::to_string(rect.top) + "-" + std::to_string(rect.bottom) + "x" + std::to_string(rect.left) +
           "-" + std::to_string(rect.right);
}

TEST(JewelBonusRulesTest, SameTypeTakesRowsFirstAndIceKeepsItsJewel) {
    JewelRules rules = Rules({
        "AB.",  //
        "aAB",  //
        "BA2",  //
    });
    rules.group = rules.SameTypeGroup(0);
    EXPECT_EQ(Cells(rules.group), "0,0 1,0 1,1 2,1");
    rules.ProcessGroup();
    // Only fire melts ice: the iced jewel and its ice stay; rock of another
    // type is not in the group.
    EXPECT_EQ(Picture(rules), (Grid{".B.", "a.B", "B.2"}));
    EXPECT_TRUE(rules.At(1, 0).iced);
    EXPECT_EQ(SortedCells(rules.scored), "0,0 1,1 2,1");

    // One jewel of the type explodes alone: base 1 and its gold.
    JewelRules alone = Rules({"ABC", "BCB"});
    alone.group = alone.SameTypeGroup(0);
    ASSERT_EQ(Cells(alone.group), "0,0");
    alone.ProcessGroup();
    int32_t total = 0;
    const auto scores = alone.ScorePass(total);
    ASSERT_EQ(scores.size(), 1u);
    EXPECT_EQ(total, 1 + 50);
    EXPECT_TRUE(alone.At(0, 0).gold);
}

TEST(JewelBonusRulesTest, PatternsSkipOffBoardGapsAndEmptyCells) {
    struct Case {
        Grid grid;
        int row, column, mode;
        const char* cells;
    };
    const Grid full = {"ABCDA", "BCDAB", "CDABC", "DABCD", "ABCDA"};
    const Case cases[] = {
        // The cross, the hook to the lower left and the hook to the right.
        {full, 2, 2, 1, "2,2 1,2 2,1 3,2 2,3"},
        {full, 2, 2, 2, "2,2 1,2 3,2 3,1 3,0"},
        {full, 2, 2, 3, "2,2 2,1 2,3 1,3 3,3"},
        // In the corner the cells off the board go.
        {full, 0, 0, 1, "0,0 1,0 0,1"},
        {full, 4, 0, 2, "4,0 3,0"},
        {full, 0, 4, 3, "0,4 0,3"},
        // Gaps, outside cells and empty tiles are skipped.
        {{"A-A", "#B.", "ABA"}, 1, 1, 1, "1,1 2,1"},
        {{"A#A", "AB.", ".-A"}, 1, 1, 3, "1,1 1,0 0,2 2,2"},
        // An unknown mode draws the cross.
        {full, 2, 2, 7, "2,2 1,2 2,1 3,2 2,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.row) + "," + std::to_string(c.column) + " mode " +
                     std::to_string(c.mode));
        const JewelRules rules = Rules(c.grid);
        EXPECT_EQ(Cells(rules.PatternGroup(c.row, c.column, c.mode)), c.cells);
    }
    EXPECT_EQ(JewelRules::NextPatternMode(1), 2);
    EXPECT_EQ(JewelRules::NextPatternMode(2), 3);
    EXPECT_EQ(JewelRules::NextPatternMode(3), 1);
}

TEST(JewelBonusRulesTest, ARowTakesItsJewelsAndListsItsEmptyTiles) {
    const JewelRules rules = Rules({
        "-A.#b1.",  //
        "ABCDABC",  //
    });
    JewelRules::CellList empty;
    EXPECT_EQ(Cells(rules.RowGroup(0, empty)), "0,1 0,4 0,5");
    EXPECT_EQ(Cells(empty), "0,2 0,6");
    empty.clear();
    EXPECT_EQ(Cells(rules.RowGroup(1, empty)), "1,0 1,1 1,2 1,3 1,4 1,5 1,6");
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(rules.RowGroup(2, empty).empty());
    EXPECT_TRUE(rules.RowGroup(-1, empty).empty());
}

TEST(JewelBonusRulesTest, TheSingleTileByCell) {
    JewelRules rules = Rules({"aA..1"});
    rules.At(0, 3).gold = true;
    rules.At(0, 1).gold = true;
    const struct {
        int column;
        JewelRules::SingleTileAction action;
    } cases[] = {
        {0, JewelRules::kTileStays},      // ice: nothing
        {1, JewelRules::kTileExplodes},   // a jewel, gold beneath or not
        {2, JewelRules::kTileTurnsGold},  // an empty tile
        {3, JewelRules::kTileStays},      // an empty tile already gold
        {4, JewelRules::kTileExplodes},   // rock: the group breaks it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column);
        EXPECT_EQ(rules.SingleTileOutcome({0, c.column}), c.action);
    }
    // A reserved cell waits for its jewel.
    rules.At(0, 2).kind = 4;
    EXPECT_EQ(rules.SingleTileOutcome({0, 2}), JewelRules::kTileStays);

    // Alone, a jewel is scored like any cell.
    rules.group = {{0, 1}};
    rules.ProcessGroup();
    EXPECT_EQ(Cells(rules.scored), "0,1");
}

TEST(JewelBonusRulesTest, QuadrantsLeaveTheMiddleOutAndStayOnTheBoard) {
    struct Case {
        Grid grid;
        const char* rects;
    };
    const Case cases[] = {
        {{"AAAAA", "BBBBB", "CCCCC"}, "0-0x0-1 2-2x0-1 0-0x3-4 2-2x3-4"},
        {{"ABCDAB", "BCDABC", "CDABCD", "DABCDA"}, "0-1x0-2 3-3x0-2 0-1x4-5 3-3x4-5"},
        // One row or one column: every block is empty.
        {{"ABCDE"}, "0--1x0-1 1-0x0-1 0--1x3-4 1-0x3-4"},
        {{"A", "B", "C", "D"}, "0-1x0--1 3-3x0--1 0-1x1-0 3-3x1-0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rects);
        JewelRules rules = Rules(c.grid);
        std::string text;
        for (const CellRect& rect : rules.QuadrantRects()) text += (text.empty() ? "" : " ") + Rect(rect);
        EXPECT_EQ(text, c.rects);
        KS50::TMersenneTwister random = Seeded(5489);
        for (const CellRect& rect : rules.QuadrantRects()) rules.MarkRandomCell(rect, random);
        for (const BoardCell& mark : rules.marked) {
            EXPECT_TRUE(rules.OnBoard(mark.row, mark.column));
            EXPECT_NE(mark.row, rules.Rows() / 2);
            EXPECT_NE(mark.column, rules.Columns() / 2);
        }
        if (rules.Rows() == 1 || rules.Columns() == 1) {
            EXPECT_TRUE(rules.marked.empty());
        }
    }
    // Three rows: the marks go to rows 0 and 2 only, one per block.
    JewelRules three = Rules({"AAAAA", "BBBBB", "CCCCC"});
    KS50::TMersenneTwister random = Seeded(1);
    for (const CellRect& rect : three.QuadrantRects()) EXPECT_TRUE(three.MarkRandomCell(rect, random));
    ASSERT_EQ(three.marked.size(), 4u);
    EXPECT_EQ(three.marked[0].row, 0);
    EXPECT_EQ(three.marked[1].row, 2);
    EXPECT_EQ(three.marked[2].row, 0);
    EXPECT_EQ(three.marked[3].row, 2);
}

TEST(JewelBonusRulesTest, MarkCandidatesPreferFreshTilesThenFallBack) {
    JewelRules rules = Rules({
        "aA1.",  //
        "BA#C",  //
    });
    CellRect all;
    all.top = 0;
    all.bottom = 1;
    all.left = 0;
    all.right = 3;
    rules.At(1, 0).gold = true;
    rules.At(1, 3).kind = 3;
    // Ice, rock, empty tiles and gaps never; gold and other kinds only
    // without a fresh tile.
    EXPECT_EQ(Cells(rules.MarkCandidates(all)), "0,1 1,1");
    rules.marked = {{0, 1}};
    EXPECT_EQ(Cells(rules.MarkCandidates(all)), "1,1");
    rules.marked.push_back({1, 1});
    EXPECT_EQ(Cells(rules.MarkCandidates(all)), "1,0 1,3");
    rules.marked.push_back({1, 0});
    rules.marked.push_back({1, 3});
    EXPECT_TRUE(rules.MarkCandidates(all).empty());
    KS50::TMersenneTwister random = Seeded(3);
    EXPECT_FALSE(rules.MarkRandomCell(all, random));
    EXPECT_EQ(rules.marked.size(), 4u);
}

TEST(JewelBonusRulesTest, ARerolledJewelChangesTypeAndHasNoPower) {
    JewelRules rules = Rules({"ABCDGTFKWE"});
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        KS50::TMersenneTwister random = Seeded(seed);
        const int32_t before = int32_t(seed % 4);
        const uint32_t picked = rules.PickRandomJewel(false, before, -1, random);
        ASSERT_NE(int32_t(picked), before) << seed;
        ASSERT_EQ(rules.types[picked].power, uint32_t(JewelRules::kPlain)) << seed;
    }
}

}  // namespace
