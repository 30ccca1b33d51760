// The jewel board's fall, refill and hint rules over text grids and seeds:
// drop-outs, the fall, the fill slots and their delays, the weighted pick,
// the first fill without lines and the move scan.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "core/foundation/TMersenneTwister.h"
#include "implementation/surfaces/minigame/JewelGrids.h"
#include "implementation/surfaces/minigame/JewelRules.h"
#include "support/LogCapture.h"

using lantern_works::BoardCell;
using lantern_works::FillStep;
using lantern_works::HintMove;
using lantern_works::JewelFall;
using lantern_works::JewelKind;
using lantern_works::JewelRules;
using namespace jewel_test;

namespace {

// The text counted in the captured log. One test expects it exactly 100 times, so the spelling
// here has to stay equal to the logged one, letter for letter.
const char* const kTooFew = "Not enought jewels to generate a board, weird";

// Each call gives a fresh generator, so a draw depends on its seed alone and not on how many draws
// came before it.
KS50::TMersenneTwister SeededFall(uint32_t seed) {
    KS50::TMersenneTwister random;
    random.Seed(seed);
    return random;
}

// Writes the moves in the order the rules return them, so a comparison checks the order of the
// falls as well as their cells. A first move from (0,0) to (2,0) reads "0,0>2,0*".
std::string Falls(const std::vector<JewelFall>& falls) {
    std::string text;
    for (const JewelFall& fall : falls) {
        if (!text.empty()) text += ' ';
        text += Cells({fall.from}) + ">" + Cells({fall.to}) + (fall.first ? "*" : "");
    }
    return text;
}

// Each column is worked from its bottom up, so a lower jewel frees its slot before the one above
// moves. With A, B and an empty tile, B goes from row 1 to 2 first, then A from row 0 to 1, and
// only B's move is marked as the column's first.
TEST(JewelFallRulesTest, JewelsFallIntoEmptySlotsUntilGapsOrCovers) {
    struct Case {
        const char* what;
        Grid before;
        Grid after;
        // from>to, * for the column's first move.
        const char* falls;
    };
    const Case cases[] = {
        {"one jewel down two", {"A", ".", "."}, {".", ".", "A"}, "0,0>2,0*"},
        {"a stack keeps its order", {"A", "B", "."}, {".", "A", "B"}, "1,0>2,0* 0,0>1,0"},
        {"ice holds up the jewels above it", {"A", "b", "."}, {"A", "b", "."}, ""},
        {"rock too", {"A", "1", "."}, {"A", "1", "."}, ""},
        {"a gap stops the scan", {"A", "#", "."}, {"A", "#", "."}, ""},
        {"outside too", {"A", "-", "."}, {"A", "-", "."}, ""},
        {"empty tiles are passed", {"A", ".", "B", "."}, {".", ".", "A", "B"}, "2,0>3,0* 0,0>2,0"},
        {"columns from the last", {"AB", "..", "CD"}, {"..", "AB", "CD"}, "0,1>1,1* 0,0>1,0*"},
        {"a full board stays", {"AB", "CD"}, {"AB", "CD"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JewelRules rules = Rules(c.before);
        // The dry run gets its own copy, so that if it did change the board, the real fall below
        // would still start from the case's grid.
        JewelRules probe = rules;
        // With true, Fall only reports whether something would move: the result is compared for
        // emptiance alone, and the next check holds the copy to its old picture.
        EXPECT_EQ(probe.Fall(true).empty(), std::string(c.falls).empty());
        EXPECT_EQ(Picture(probe), c.before);
        EXPECT_EQ(Falls(rules.Fall(false)), c.falls);
        EXPECT_EQ(Picture(rules), c.after);
    }
}

// A mark belongs to the jewel and not to the cell: the mark set at (0,0) has to be at (2,0) once
// its jewel has dropped two rows. If Fall left marks behind, they would point at empty tiles.
TEST(JewelFallRulesTest, MarksFallWithTheirJewels) {
    JewelRules rules = Rules({"A", ".", "."});
    rules.marked.push_back({0, 0});
    rules.Fall(false);
    EXPECT_EQ(Cells(rules.marked), "2,0");
}

// What leaves depends on the type and on what lies beneath. G, T and K go when a gap is right
// below them, while W above a gap stays and goes from the last row. A, F and E stay even on the
// last row.
TEST(JewelFallRulesTest, DropOutsLeaveFromTheBottomAndAboveGaps) {
    struct Case {
        const char* what;
        Grid grid;
        const char* leaving;
    };
    const Case cases[] = {
        {"plain, fire and beetles stay on the last row", {"..", "AF", "E."}, ""},
        {"gold and time leave the last row", {"A.", "GT"}, "1,0 1,1"},
        {"gold above a gap or outside", {"GT", "#-"}, "0,0 0,1"},
        {"a black pearl above a gap leaves", {"K", "#"}, "0,0"},
        {"a white pearl above a gap waits", {"W", "#"}, ""},
        {"a white pearl on the last row leaves", {"A", "W"}, "1,0"},
        {"above a tile nothing leaves", {"GTKW", "AAAA", "BBBB"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Cells(Rules(c.grid).FindDropOuts()), c.leaving);
    }
}

// FindFillSlot answers a row of the given column, or -1 when nothing can be filled. It looks from
// the top down and keeps the lowest empty slot reached before a jewel ends the scan: for an empty
// tile, A and another empty tile it gives 0, although row 2 is empty too.
TEST(JewelFallRulesTest, FillSlots) {
    struct Case {
        const char* what;
        Grid grid;
        bool passGaps;
        int32_t slot;
    };
    const Case cases[] = {
        {"the lowest slot above a jewel", {".", ".", "A"}, false, 1},
        {"the bottom of an empty column", {".", ".", "."}, false, 2},
        {"a full column", {"A", "B"}, false, -1},
        {"a gap ends the scan once a slot is found", {".", "#", "."}, false, 0},
        {"unless gaps are passed", {".", "#", "."}, true, 2},
        {"a gap before any slot is passed", {"#", "-", "."}, false, 2},
        {"a jewel ends the scan", {".", "A", "."}, true, 0},
        {"ice holds a jewel: the scan ends", {".", "a", "."}, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Rules(c.grid).FindFillSlot(0, c.passGaps), c.slot);
    }
    // A reserved cell ends the scan too.
    JewelRules rules = Rules({".", ".", "."});
    // With the middle cell reserved, only row 0 can still be reached, even with gaps passed. This
    // lets repeated fills climb a column: each reserved cell makes the next free slot the one
    // above it.
    rules.At(1, 0).kind = 4;
    EXPECT_EQ(rules.FindFillSlot(0, true), 0);
}

// On the initial fill a column starts at 60 plus 30 for each index and adds 60 per jewel: index 3
// gives 60 + 3 * 30 = 150, then 210 and 270. The refill cases start at 60 and add 40 per jewel.
// Slots are queued from the bottom up.
TEST(JewelFallRulesTest, ColumnFillDelaysAndReservations) {
    struct Case {
        const char* what;
        Grid grid;
        int32_t index;
        bool initial;
        std::vector<uint32_t> delays;
        const char* cells;
    };
    const Case cases[] = {
        {"initial fill, index 0", {".", ".", "."}, 0, true, {60, 120, 180}, "2,0 1,0 0,0"},
        {"initial fill, index 3", {".", ".", "."}, 3, true, {150, 210, 270}, "2,0 1,0 0,0"},
        {"initial fill passes gaps", {".", "#", "."}, 1, true, {90, 150}, "2,0 0,0"},
        {"refill", {".", ".", "A"}, 1, false, {60, 100}, "1,0 0,0"},
        {"refill stops above a gap", {".", "#", "."}, 1, false, {60}, "0,0"},
        {"nothing to fill", {"A", "B"}, 1, false, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JewelRules rules = Rules(c.grid);
        const std::vector<FillStep> steps = rules.QueueColumnFill(0, c.index, c.initial);
        std::vector<uint32_t> delays;
        std::vector<BoardCell> cells;
        for (const FillStep& step : steps) {
            delays.push_back(step.delay);
            cells.push_back(step.cell);
            // Only the column's first step carries the flag. The test compares addresses, so the
            // loop has to take the steps by reference; a copy would never equal the front element.
            EXPECT_EQ(step.first, &step == &steps.front());
            // Queued cells are reserved at once, in both kind and storedKind, before their jewels
            // exist, so that no later search hands out the same slot again.
            EXPECT_EQ(rules.At(step.cell).kind, 4u);
            EXPECT_EQ(rules.At(step.cell).storedKind, 4u);
        }
        EXPECT_EQ(delays, c.delays);
        EXPECT_EQ(Cells(cells), c.cells);
    }
}

// Types in the legend's order with the given weights.
JewelRules Weighted(const std::vector<float>& weights) {
    JewelRules rules = Rules({"."});
    // Stops at the shorter of the two lists; types past the end of the weights keep the weight
    // they were built with.
    for (size_t i = 0; i < weights.size() && i < rules.types.size(); ++i) rules.types[i].weight = weights[i];
    return rules;
}

// Counts how often each type comes up, one draw for each seed from 1 to draws. The rules are
// const, so the draws don't raise a type's count and its limit stays as the caller set it. A type
// never drawn has no entry, which is what count() == 0 checks.
std::map<uint32_t, int> Picks(const JewelRules& rules, bool specials, int32_t excluded, int32_t last,
                              int draws = 400) {
    std::map<uint32_t, int> picks;
    for (int seed = 1; seed <= draws; ++seed) {
        KS50::TMersenneTwister random = SeededFall(uint32_t(seed));
        ++picks[rules.PickRandomJewel(specials, excluded, last, random)];
    }
    return picks;
}

TEST(JewelFallRulesTest, WeightedPickSkipsTheLastTypeLimitsAndSpecials) {
    // Plain types only: never the last type or the excluded one.
    JewelRules rules = Weighted({1, 1, 1, 1, 0, 0, 0, 0, 0, 0});
    // Type 2 is excluded and type 1 was the last, so of the four weighted types only 0 and 3 are
    // left.
    std::map<uint32_t, int> picks = Picks(rules, true, 2, 1);
    EXPECT_EQ(picks.count(1), 0u);
    EXPECT_EQ(picks.count(2), 0u);
    EXPECT_GT(picks[0], 0);
    EXPECT_GT(picks[3], 0);
    // A type at its limit is not picked.
    rules.types[0].limit = 3;
    // Reaching the limit is enough to bar a type: a count of 3 with a limit of 3 takes type 0 out,
    // though its weight is still 1.
    rules.types[0].count = 3;
    picks = Picks(rules, true, -1, -1);
    EXPECT_EQ(picks.count(0), 0u);

    // Specials: only when allowed.
    rules = Weighted({0, 0, 0, 1, 1, 1, 1, 1, 1, 1});
    picks = Picks(rules, false, -1, -1);
    // Types 4 to 9 are the specials here, so with them switched off only type 3 keeps a usable
    // weight.
    for (uint32_t special = 4; special < 10; ++special) EXPECT_EQ(picks.count(special), 0u) << special;
    picks = Picks(rules, true, -1, -1);
    EXPECT_GT(picks[4], 0);
    EXPECT_GT(picks[5], 0);
    EXPECT_GT(picks[9], 0);
    // Fire only while ice is left; black pearls only while fewer than white.
    EXPECT_EQ(picks.count(6), 0u);
    EXPECT_EQ(picks.count(7), 0u);
    // Opens both conditions together: ice is left for fire (type 6), and one white pearl (type 8)
    // against no black one (type 7) makes room for a black.
    rules.icedCount = 2;
    rules.types[8].count = 1;
    picks = Picks(rules, true, -1, -1);
    EXPECT_GT(picks[6], 0);
    EXPECT_GT(picks[7], 0);
    // One black against one white is no longer fewer, so type 7 closes again.
    rules.types[7].count = 1;
    picks = Picks(rules, true, -1, -1);
    EXPECT_EQ(picks.count(7), 0u);

    // Every weight 0: type 0, even when it was the last one.
    rules = Weighted({0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Comparing the whole map proves that all 400 draws gave type 0 and nothing else, although 0
    // is also passed as the last type.
    EXPECT_EQ(Picks(rules, true, -1, 0), (std::map<uint32_t, int>{{0u, 400}}));
}

TEST(JewelFallRulesTest, WeightedPickFrequenciesFollowTheWeights) {
    const JewelRules rules = Weighted({1, 2, 3, 4, 0, 0, 0, 0, 0, 0});
    const int draws = 20000;
    const std::map<uint32_t, int> picks = Picks(rules, false, -1, -1, draws);
    for (uint32_t type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        // The weights add up to 10, so 20000 draws should give about 2000, 4000, 6000 and 8000.
        // The margin is a tenth of each, 200 for type 0, and the fixed seeds make the result the
        // same on every run.
        const double expected = draws * (type + 1) / 10.0;
        const auto found = picks.find(type);
        ASSERT_NE(found, picks.end());
        EXPECT_NEAR(found->second, expected, expected * 0.1);
    }
}

// The first fill as the board runs it: columns from the last, each column's
// statements at their delays (queued order on a tie), every jewel picked
// without a line.
void InitialFill(JewelRules& rules, uint32_t seed) {
    struct Pending {
        FillStep step;
        size_t order;
    };
    std::vector<Pending> pending;
    // The column serves as its own index, so columns further right start later: column 0 at 60,
    // column 2 at 120. Jewels therefore land in neighbouring columns in turns and not column by
    // column.
    for (int32_t c = rules.Columns() - 1; c >= 0; --c)
        for (const FillStep& step : rules.QueueColumnFill(c, c, true))
            pending.push_back({step, pending.size()});
    // The sort has to be stable. Column 0's second jewel and column 2's first are both due at 120,
    // and column 2 was queued earlier, so it goes first; another order would give the picks other
    // neighbours and other random draws.
    std::stable_sort(pending.begin(), pending.end(),
                     [](const Pending& a, const Pending& b) { return a.step.delay < b.step.delay; });
    KS50::TMersenneTwister random = SeededFall(seed);
    for (const Pending& entry : pending) {
        lantern_works::JewelCell& cell = rules.At(entry.step.cell);
        // The jewel is stored before the next pick, because each pick avoids lines with the jewels
        // already lying around its cell.
        cell.jewel = rules.PickUnmatchedType(entry.step.cell.row, entry.step.cell.column, random);
        cell.kind = cell.storedKind = 2;
        ++rules.types[cell.jewel].count;
    }
}

// Tries every cell, gaps and outside corners included, and stops at the first match.
bool HasLine(JewelRules& rules) {
    for (int32_t r = 0; r < rules.Rows(); ++r)
        for (int32_t c = 0; c < rules.Columns(); ++c)
            if (rules.FindMatchesAt(r, c, false, false)) return true;
    return false;
}

TEST(JewelFallRulesTest, FirstFillLeavesNoLine) {
    const Grid boards[] = {
        // The sample board's shape.
        {"-.....-", "..a....", "...#.1.", ".1...a.", ".......", "-.....-"},
        {"........", "........", "........", "........", "........", "........", "........", "........"},
        {"--..--", "-....-", "......", "..##..", "......", "-....-"},
        {".", ".", "."},
        {"...."},
    };
    // Has to exist before the first fill, since the count at the end covers all boards and seeds
    // together.
    LogCapture log;
    for (const Grid& board : boards) {
        for (uint32_t seed = 1; seed <= 60; ++seed) {
            SCOPED_TRACE(testing::Message() << board[0] << " seed " << seed);
            JewelRules rules = Rules(board);
            // Covers are made by the board before the fill; the jewels come now.
            for (auto& row : rules.cells)
                for (lantern_works::JewelCell& cell : row) cell.jewel = JewelRules::kNoJewel;
            // The jewels of the grid were just removed, so their counts go too; InitialFill then
            // counts its own jewels from zero.
            for (JewelKind& type : rules.types) type.count = 0;
            InitialFill(rules, seed);
            for (const auto& row : rules.cells)
                for (const lantern_works::JewelCell& cell : row)
                    if (cell.kind > 1) {
                        // Each playable cell must hold one of the plain types 0 to 3 by now, so
                        // this catches both a special jewel and a cell the fill missed.
                        ASSERT_LT(cell.jewel, 4u);
                    }
            EXPECT_FALSE(HasLine(rules));
        }
    }
    EXPECT_EQ(LogCapture::Count(kTooFew), 0);
}

TEST(JewelFallRulesTest, UnmatchedPickWithEveryPlainTypeTakenLogsAndGoesOn) {
    // Three plain types; the pairs below, to the left and above take all
    // three at the middle cell.
    JewelRules rules = Rules({"..B..", "..B..", "CC.AA", "..A..", "..A.."});
    // Leaves A, B and C only. Around (2,2) the pair above is B, the left one C, and those to the
    // right and below are A, so each type would make a line.
    rules.types.resize(3);
    rules.types[0].weight = rules.types[1].weight = rules.types[2].weight = 1;
    LogCapture log;
    std::map<uint32_t, int> picks;
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        KS50::TMersenneTwister random = SeededFall(seed);
        ++picks[rules.PickUnmatchedType(2, 2, random)];
    }
    // One message per pick. The pick still answers a type, and over the 100 seeds all three turn
    // up, so the fallback isn't tied to a single one.
    EXPECT_EQ(LogCapture::Count(kTooFew), 100);
    EXPECT_EQ(picks.size(), 3u);
    // One type free: always that one; the pair of the cells above and
    // below is not tested.
    rules = Rules({"..B..", "..A..", "CC.AA", "..A..", "..B.."});
    // The assignment above brought back the full list of types, so it is cut again. C is taken on
    // the left and A on the right, which leaves B, type 1.
    rules.types.resize(3);
    // Drops the 100 messages of the first half, or the final count could not be 0.
    LogCapture::Clear();
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        KS50::TMersenneTwister random = SeededFall(seed);
        EXPECT_EQ(rules.PickUnmatchedType(2, 2, random), 1u);
    }
    EXPECT_EQ(LogCapture::Count(kTooFew), 0);
}

TEST(JewelFallRulesTest, MoveScan) {
    struct Case {
        const char* what;
        Grid grid;
        // Whether any seed finds a move, and the move FindMoveAt gives.
        bool anyMove;
        // The cell given to FindMoveAt. It may have no move while the board has one: in the last
        // case the iced jewel at (0,1) can't step, but C at (1,0) can still go into the empty tile
        // beside it.
        BoardCell at;
        HintMove move;
    };
    // A default cell counts as not set, which is how the scan says that it found no move.
    const BoardCell none;
    const Case cases[] = {
        {"a move between two border cells", {"ABA", "CAC"}, true, {0, 1}, {{0, 1}, {1, 1}}},
        {"a one-row board without a move", {"AABB"}, false, {0, 1}, {none, none}},
        {"one row with a move", {"AABA"}, true, {0, 3}, {{0, 3}, {0, 2}}},
        {"a dead board", {"ABAB", "CDCD", "ABAB", "CDCD"}, false, {1, 1}, {none, none}},
        // Below first, then above, right and left.
        {"below before above", {"CAD", "ABA", "CAD"}, true, {1, 1}, {{1, 1}, {2, 1}}},
        {"above before right", {"DAB", "ABA", "DCB"}, true, {1, 1}, {{1, 1}, {0, 1}}},
        {"right before left", {"BAD", "CBA", "BAD"}, true, {1, 1}, {{1, 1}, {1, 2}}},
        {"left last", {"BDC", "CBD", "BAC"}, true, {1, 1}, {{1, 1}, {1, 0}}},
        {"a step into an empty slot", {"AB", "C."}, true, {0, 1}, {{0, 1}, {1, 1}}},
        {"an empty slot is no first cell", {"AB", "C."}, true, {1, 1}, {none, none}},
        {"an iced jewel does not step", {"Ab", "C."}, true, {0, 1}, {none, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JewelRules rules = Rules(c.grid);
        const HintMove at = rules.FindMoveAt(c.at.row, c.at.column, false);
        EXPECT_EQ(at.first, c.move.first);
        EXPECT_EQ(at.second, c.move.second);
        // The scan must leave no swap pending, whether it found a move or not; together with the
        // picture check at the end this shows that trying moves doesn't alter the board.
        EXPECT_FALSE(rules.swapOrigin.IsSet());
        for (uint32_t seed = 1; seed <= 8; ++seed) {
            KS50::TMersenneTwister random = SeededFall(seed);
            const HintMove any = rules.FindAnyMove(random, false);
            EXPECT_EQ(any.second.IsSet(), c.anyMove);
            EXPECT_EQ(any.first.IsSet(), c.anyMove);
            EXPECT_FALSE(rules.swapOrigin.IsSet());
            if (any.second.IsSet()) {
                // Asks again on a copy, starting from the cell the random scan named, to confirm
                // that a move really begins there.
                JewelRules probe = rules;
                EXPECT_TRUE(probe.FindMoveAt(any.first.row, any.first.column, false).second.IsSet());
            }
        }
        EXPECT_EQ(Picture(rules), c.grid);
    }
}

TEST(JewelFallRulesTest, ScanOrdersCoverTheBoard) {
    // Moves only at the top-left and bottom-right corners: the four orders
    // find one or the other, and between them both.
    JewelRules rules = Rules({"BAAB", "CDCD", "ABAB", "DCDC", "BDDB"});
    std::map<std::string, int> found;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        KS50::TMersenneTwister random = SeededFall(seed);
        const HintMove move = rules.FindAnyMove(random, false);
        ASSERT_TRUE(move.second.IsSet());
        // The key keeps both cells in the order found, so one swap met from its two ends gives two
        // entries, such as "3,0 4,0" and "4,0 3,0".
        ++found[Cells({move.first, move.second})];
    }
    EXPECT_GE(found.size(), 2u);
}

}  // namespace
