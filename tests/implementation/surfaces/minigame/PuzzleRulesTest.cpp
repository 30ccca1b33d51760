// The token, atom, similarity and code-lock rules as tables, headless and
// seeded: assignments, spread and placing; shadows, slides, arrows, drags
// and patterns; places, fit scales and pairs; the code entry.
#include <gtest/gtest.h>

#include <lua.hpp>
#include <set>
#include <string>

#include "core/foundation/TMersenneTwister.h"
#include "core/lua/TLuaTable.h"
#include "implementation/surfaces/minigame/AtomRules.h"
#include "implementation/surfaces/minigame/BoardGrid.h"
#include "implementation/surfaces/minigame/CodeEntry.h"
#include "implementation/surfaces/minigame/SimilarityRules.h"
#include "implementation/surfaces/minigame/TokenRules.h"
#include "support/GameTestKit.h"

using namespace lantern_works;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;

namespace {

// The token sample: 4 x 3 with two gaps.
const BoardGrid::Cells kTokenSample = {{1, 1, 0, 1}, {1, 1, 1, 1}, {1, 0, 1, 1}};
// Nine cells do not divide evenly among four kinds, which is what the quota and empty-kind tests
// need.
const BoardGrid::Cells kNineCells = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}};

// Checks one seeded assignment against the board it was made from. It shows that the kinds' target
// lists and the cell values are two views of the same result, without fixing which cell gets which
// kind.
void CheckAssignment(const BoardGrid::Cells& board, uint32_t kinds, uint32_t seed) {
    KS50::TMersenneTwister generator;
    generator.Seed(seed);
    const TokenRules::Assignment a = TokenRules::Assign(board, kinds, generator);
    // A non-zero value marks a cell and 0 a gap, so gaps do not enter the quota.
    uint32_t cells = 0;
    for (const auto& row : board)
        for (uint32_t value : row) cells += value != 0;
    ASSERT_EQ(a.targets.size(), kinds);
    ASSERT_EQ(a.satisfied.size(), kinds);
    uint32_t given = 0;
    for (uint32_t k = 0; k < kinds; ++k) {
        // The quota is the whole quotient plus one: 9 cells for 4 kinds allow 3 each, 10 cells for
        // 3 kinds allow 4, and 2 cells for 3 kinds allow 1.
        EXPECT_LE(a.targets[k].size(), cells / kinds + 1) << "seed " << seed << " kind " << k;
        // An empty kind has nothing to place.
        EXPECT_EQ(a.satisfied[k], a.targets[k].empty()) << "seed " << seed << " kind " << k;
        // Kinds are stored from 2 upward, as 0 is a gap and 1 a plain cell. Kind 0 appears on the
        // board as 2. Since a cell holds one value, it cannot pass this check for two kinds.
        for (const TokenRules::Cell& cell : a.targets[k]) EXPECT_EQ(a.cells[cell.row][cell.column], k + 2);
        given += uint32_t(a.targets[k].size());
    }
    EXPECT_EQ(given, cells);
    for (size_t r = 0; r < board.size(); ++r)
        for (size_t c = 0; c < board[r].size(); ++c)
            EXPECT_EQ(board[r][c] == 0, a.cells[r][c] == 0) << r << "," << c;
}

}  // namespace

TEST(TokenRulesTest, EveryCellGetsAKindWithinItsQuota) {
    // Many seeds, because the split between the kinds is random and a quota slip might show in few
    // of them.
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        CheckAssignment(kNineCells, 4, seed);
        CheckAssignment(kTokenSample, 3, seed);
        // Fewer cells than kinds: one kind stays empty and satisfied.
        CheckAssignment({{1, 0, 1}}, 3, seed);
    }
}

TEST(TokenRulesTest, AKindLeftWithoutCellsIsSatisfiedAtOnce) {
    // 9 cells and 4 kinds may come out 3, 3, 3, 0; over the seeds some do.
    bool sawEmpty = false;
    // Stops at the first seed that leaves a kind empty, so the upper limit matters just when none
    // does.
    for (uint32_t seed = 1; seed <= 2000 && !sawEmpty; ++seed) {
        KS50::TMersenneTwister generator;
        generator.Seed(seed);
        const TokenRules::Assignment a = TokenRules::Assign(kNineCells, 4, generator);
        for (uint32_t k = 0; k < 4; ++k)
            if (a.targets[k].empty()) {
                sawEmpty = true;
                EXPECT_TRUE(a.satisfied[k]);
            }
    }
    // Without this the test would pass with nothing checked if no seed ever emptied a kind.
    EXPECT_TRUE(sawEmpty);
}

// The factor is a product of two ramps, one per axis, each held between 0 and 1. It is 1 inside
// the margins and falls to 0 toward the home position on the left and toward the screen's other
// edges.
TEST(TokenRulesTest, TheSpreadOpensPastTheLeftMarginAndClosesAtTheEdges) {
    const TokenRules::Margins m;  // 320, 924, 44, 570
    // The left ramp runs from the home's x to the left margin: at 200 it gives (200 - 80) / (320 -
    // 80) = 0.5, and left of home it stays 0. On the right, 974 gives (1024 - 974) / 100 = 0.5,
    // and with y at 22 of 44 the product is 0.25.
    const TVec2 home(80, 80);
    const struct {
        TVec2 point;
        float t;
    } kCases[] = {
        {TVec2(80, 300), 0},     {TVec2(40, 300), 0},  {TVec2(200, 300), 0.5f}, {TVec2(320, 300), 1},
        {TVec2(600, 300), 1},    {TVec2(924, 300), 1}, {TVec2(974, 300), 0.5f}, {TVec2(1024, 300), 0},
        {TVec2(600, 22), 0.5f},  {TVec2(600, 44), 1},  {TVec2(600, 0), 0},      {TVec2(600, 570), 1},
        {TVec2(600, 592), 0.5f}, {TVec2(600, 614), 0}, {TVec2(974, 22), 0.25f}, {TVec2(200, 592), 0.25f},
    };
    for (const auto& row : kCases)
        EXPECT_FLOAT_EQ(TokenRules::SpreadFactor(row.point, home, m), row.t)
            << row.point.x << "," << row.point.y;
}

// Both ends of the ranges 0..1034 and 0..624 are allowed and count as not clamped. The axes are
// held separately, so a point off in x alone keeps its y.
TEST(TokenRulesTest, CentresAreClampedToTheScreensRange) {
    const struct {
        TVec2 in;
        TVec2 out;
        bool clamped;
    } kCases[] = {
        {TVec2(0, 0), TVec2(0, 0), false},          {TVec2(1034, 624), TVec2(1034, 624), false},
        {TVec2(-1, 300), TVec2(0, 300), true},      {TVec2(1035, 300), TVec2(1034, 300), true},
        {TVec2(500, -20), TVec2(500, 0), true},     {TVec2(500, 700), TVec2(500, 624), true},
        {TVec2(2000, 900), TVec2(1034, 624), true},
    };
    for (const auto& row : kCases) {
        // Clamp changes its argument in place and reports whether it had to, so it works on a copy
        // of the table's point.
        TVec2 centre = row.in;
        EXPECT_EQ(TokenRules::Clamp(centre), row.clamped) << row.in.x << "," << row.in.y;
        EXPECT_EQ(centre, row.out);
    }
}

// The area is a square and not a circle: (440, 340) is about 57 pixels away and still counts. The
// offset is cut to whole pixels before it is compared with 40, so 40.9 passes and 41 fails.
TEST(TokenRulesTest, ATokenWithinFortyPixelsOnEachAxisIsPlaced) {
    const TVec2 target(400, 300);
    const struct {
        TVec2 centre;
        bool placed;
    } kCases[] = {
        {TVec2(440, 340), true},  {TVec2(360, 260), true},  {TVec2(440.9f, 300), true},
        {TVec2(441, 300), false}, {TVec2(400, 259), false}, {TVec2(359, 300), false},
        {TVec2(400, 341), false},
    };
    for (const auto& row : kCases)
        EXPECT_EQ(TokenRules::IsPlaced(row.centre, target), row.placed)
            << row.centre.x << "," << row.centre.y;
}

// The sample's cells, 64 apart from (512, 232), with its two gaps: (640, 232)
// and (576, 360) are no cells.
const std::vector<TVec2> kSampleCells = {TVec2(512, 232), TVec2(576, 232), TVec2(704, 232), TVec2(512, 296),
                                         TVec2(576, 296), TVec2(640, 296), TVec2(704, 296), TVec2(512, 360),
                                         TVec2(640, 360), TVec2(704, 360)};

TEST(TokenRulesTest, ATokenLiesOnItsOwnCellOrTheNearestWithinFortyPixels) {
    // Entry 4 of the sample cells, so a result of 4 means the token's own cell.
    const TVec2 own(576, 296);
    const struct {
        TVec2 centre;
        // An index into the sample cells, or -1 for none. At (616, 296) the own cell is 40 away
        // and wins though entry 5 is just 24 away. One pixel further the own cell is out of reach.
        // At (544, 232) entries 0 and 1 are equally near and the earlier one is taken.
        int32_t cell;
    } kCases[] = {
        {TVec2(576, 296), 4},
        // The board's edge: 40 off its outer cells still lies on them, 41 lies on none.
        {TVec2(472, 232), 0},     {TVec2(471, 232), -1},   {TVec2(512, 192), 0},   {TVec2(512, 191), -1},
        {TVec2(744, 360), 9},     {TVec2(745, 360), -1},   {TVec2(704, 400), 9},   {TVec2(704, 401), -1},
        // A gap is no cell, and its middle lies 64 from the cells around it.
        {TVec2(640, 232), -1},    {TVec2(576, 360), -1},
        // Between two cells: its own wins while it lies on it, else the nearer.
        {TVec2(612, 296), 4},     {TVec2(616, 296), 4},    {TVec2(617, 296), 5},   {TVec2(544, 232), 0},
        // Far off the board.
        {TVec2(300, 500), -1},
    };
    for (const auto& row : kCases)
        EXPECT_EQ(TokenRules::CellUnder(row.centre, own, kSampleCells), row.cell)
            << row.centre.x << "," << row.centre.y;
}

// Takes the cell under each token, as CellUnder gives it, and the cells other kinds hold. One -1,
// one repeated index or one index that is already taken is enough to refuse the whole kind.
TEST(TokenRulesTest, AKindLiesOnlyWhereEachTokenHasAFreeCellOfItsOwn) {
    const struct {
        const char* what;
        std::vector<int32_t> under;
        std::vector<int32_t> taken;
        bool lies;
    } kCases[] = {
        {"free cells", {0, 1, 3}, {}, true},
        {"beside another kind", {0, 1, 3}, {2, 4}, true},
        {"one token off the board", {0, -1, 3}, {}, false},
        {"one token on another kind's cell", {0, 1, 3}, {7, 3}, false},
        {"two tokens on one cell", {0, 0, 3}, {}, false},
        {"no tokens", {}, {1}, true},
    };
    // No tokens means nothing can be in the way, so an empty kind lies, in line with its being
    // satisfied from the start in the assignment.
    for (const auto& row : kCases) EXPECT_EQ(TokenRules::CanLie(row.under, row.taken), row.lies) << row.what;
}

// One bit per open side: 4 above, 16 left, 32 right and 128 below. The mask is built from the four
// direct neighbours, and the board's edge counts the same as a gap.
TEST(AtomRulesTest, ShadowMasksOpenTowardEdgesAndGaps) {
    const BoardGrid::Cells board = {{1, 1, 1, 1}, {1, 0, 1, 2}, {1, 1, 1, 1}};
    const struct {
        int32_t row, column;
        // At (0, 1) the edge above gives 4 and the gap below gives 128. An atom next door is no
        // gap, so (1, 2) has just the 16 of the gap on its left. The gap at (1, 1) itself casts
        // nothing.
        uint32_t mask;
    } kCases[] = {
        {0, 0, 4 | 16},  {0, 3, 4 | 32}, {2, 0, 128 | 16}, {2, 3, 128 | 32}, {0, 1, 4 | 128},
        {1, 0, 16 | 32}, {1, 2, 16},     {2, 1, 128 | 4},  {1, 3, 32},       {1, 1, 0},
    };
    for (const auto& row : kCases)
        EXPECT_EQ(AtomRules::ShadowMask(board, row.row, row.column), row.mask)
            << row.row << "," << row.column;
}

// Directions run clockwise from 0 for up, and a cell is given as row, then column. The atom goes
// on while the next cell holds 1, and stops in front of anything else or the edge.
TEST(AtomRulesTest, AtomsSlideToTheNextWallAtomOrEdge) {
    // 0 wall, 1 floor, 2.. atoms.
    const BoardGrid::Cells board = {
        {1, 1, 1, 1, 1, 1}, {1, 2, 1, 1, 1, 0}, {1, 1, 0, 1, 1, 1}, {1, 3, 1, 1, 1, 4}};
    typedef AtomRules::Cell C;
    const struct {
        C from;
        uint32_t direction;
        C to;
        // One hundred for each cell crossed and one hundred more: three cells take 400, one cell
        // 200.
        uint32_t ms;
    } kCases[] = {
        {C{1, 1}, 1, C{1, 4}, 400},                              // three free cells, then the wall
        {C{1, 1}, 3, C{1, 0}, 200},                              // the edge after one
        {C{1, 1}, 0, C{0, 1}, 200}, {C{1, 1}, 2, C{2, 1}, 200},  // stops on the atom below
        {C{3, 1}, 1, C{3, 4}, 400},                              // stops before the atom at the end
        {C{3, 5}, 0, C{2, 5}, 200},                              // the gap above the next cell stops it
    };
    for (const auto& row : kCases) {
        const C to = AtomRules::SlideDestination(board, row.from, row.direction);
        EXPECT_EQ(to, row.to) << row.from.row << "," << row.from.column << " dir " << row.direction;
        EXPECT_EQ(AtomRules::SlideDurationMs(row.from, to), row.ms);
    }
    // Over no cell at all, the one step of the formula.
    EXPECT_EQ(AtomRules::SlideDurationMs(C{2, 3}, C{2, 3}), 100u);
}

// The four results follow the slide directions: up, right, down, left. A side without a target
// holds the none cell, so an index can be used as a direction directly.
TEST(AtomRulesTest, ArrowsPointOnlyAtEmptyFloorBeside) {
    const BoardGrid::Cells board = {{1, 0, 1}, {3, 2, 1}, {1, 1, 1}};
    const std::array<AtomRules::Cell, 4> arrows = AtomRules::ArrowTargets(board, AtomRules::Cell{1, 1});
    EXPECT_TRUE(arrows[0].IsNone());  // a wall above
    EXPECT_EQ(arrows[1], (AtomRules::Cell{1, 2}));
    EXPECT_EQ(arrows[2], (AtomRules::Cell{2, 1}));
    EXPECT_TRUE(arrows[3].IsNone());  // a neighbouring atom
    // The corner has the board's edges on two sides.
    const std::array<AtomRules::Cell, 4> corner = AtomRules::ArrowTargets(board, AtomRules::Cell{1, 0});
    // Column 0 has the board's edge on its left. On the right it is the atom 2 that blocks, so an
    // edge and an atom give the same answer.
    EXPECT_TRUE(corner[3].IsNone());
    EXPECT_TRUE(corner[1].IsNone());
    EXPECT_EQ(corner[0], (AtomRules::Cell{0, 0}));
}

// Each axis is judged by itself and moves one step at most. The offset is marker minus pointer, so
// a negative x means the pointer is to the right and the column goes up by one.
TEST(AtomRulesTest, ADragStepsTowardThePointer) {
    // delta = marker - pointer.
    const struct {
        TVec2 delta;
        // The step begins at 26 whole pixels: -25.9 still gives none, -26 gives one.
        int32_t rows, columns;
    } kCases[] = {
        {TVec2(25, 25), 0, 0},  {TVec2(-25.9f, 0), 0, 0}, {TVec2(-26, 0), 0, 1},   {TVec2(26, 10), 0, -1},
        {TVec2(10, -26), 1, 0}, {TVec2(0, 30), -1, 0},    {TVec2(-30, -30), 1, 1}, {TVec2(30, 30), -1, -1},
    };
    for (const auto& row : kCases) {
        // Neither 9 is a possible step, so a result left unwritten shows up even where 0 is
        // expected.
        int32_t rows = 9, columns = 9;
        AtomRules::DragStep(row.delta, rows, columns);
        EXPECT_EQ(rows, row.rows) << row.delta.x << "," << row.delta.y;
        EXPECT_EQ(columns, row.columns) << row.delta.x << "," << row.delta.y;
    }
    // A diagonal step meets no arrow: the arrows only ever target the four
    // neighbours.
    const BoardGrid::Cells board = {{1, 1, 1}, {1, 2, 1}, {1, 1, 1}};
    const auto arrows = AtomRules::ArrowTargets(board, AtomRules::Cell{1, 1});
    // So a drag of one row and one column at once finds no arrow to match and moves nothing.
    for (const AtomRules::Cell& target : arrows) EXPECT_FALSE(target == (AtomRules::Cell{2, 2}));
}

// The pattern's first cell is its anchor. It is laid over each board cell with that value, and one
// place where it fails spoils the result even when another place holds.
TEST(AtomRulesTest, ThePatternMustHoldAtEveryAnchor) {
    // The 2 is the anchor here, and the 3 and 4 must follow directly on its right.
    const BoardGrid::Cells row3 = {{2, 3, 4}};
    const struct {
        const char* what;
        BoardGrid::Cells board;
        BoardGrid::Cells pattern;
        // A pattern that would run past the board does not hold, and a board without an anchor
        // gives false and not an empty success. A 0 or 1 in the pattern is a wildcard, so the 5
        // and 6 under such cells do no harm.
        bool found;
    } kCases[] = {
        {"in a row", {{1, 1, 1, 1}, {1, 2, 3, 4}, {1, 1, 1, 1}}, row3, true},
        {"apart", {{1, 2, 1, 3}, {1, 4, 1, 1}}, row3, false},
        {"anchored twice, both hold", {{2, 3, 4, 1}, {2, 3, 4, 1}}, {{2, 3, 4}}, true},
        {"anchored twice, one wrong", {{2, 3, 4, 1}, {2, 3, 1, 4}}, {{2, 3, 4}}, false},
        {"past the right edge", {{1, 1, 2, 3}, {1, 1, 1, 4}}, row3, false},
        {"past the bottom edge", {{1, 1}, {1, 2}}, {{2}, {3}}, false},
        {"no anchor", {{1, 1}, {1, 1}}, row3, false},
        {"0 and 1 match anything", {{2, 0, 4}, {5, 6, 1}}, {{2, 1, 4}, {0, 1, 1}}, true},
        {"a column", {{1, 2, 1}, {0, 3, 1}, {1, 4, 1}}, {{2}, {3}, {4}}, true},
    };
    for (const auto& row : kCases)
        EXPECT_EQ(AtomRules::PatternFound(row.board, row.pattern), row.found) << row.what;
}

// The number after the last "assemble" is read as far as its digits go and compared as a whole. So
// 10 is not type 1, while "1x" is, as the x ends the number.
TEST(AtomRulesTest, AnAtomSetsNumberEndsTheMatch) {
    const struct {
        const char* name;
        uint32_t type;
        // With two such words in a name the last one decides, so 12 is passed over for 1. A name
        // without digits belongs to no type, not even 0.
        bool of;
    } kCases[] = {
        {"atoms_pr_assemble1", 1, true},     {"atoms_pr_assemble10", 1, false},
        {"atoms_pr_assemble10", 10, true},   {"atoms_pr_assemble1x", 1, true},
        {"atoms_pr_assemble19b", 1, false},  {"atoms_pr_assemble0", 1, false},
        {"a_assemble12_assemble1", 1, true}, {"atoms_pr_assemble", 0, false},
    };
    for (const auto& row : kCases) EXPECT_EQ(AtomRules::IsAtomSetOf(row.name, row.type), row.of) << row.name;
}

TEST(SimilarityRulesTest, APointPicksTheUpperOrLowerPlace) {
    // Right and bottom are the first pixels outside: x = 200 is in and 201 is out. With a half of
    // 50 the upper place covers y 200 to 249, and 250 already belongs to the lower one.
    const TRect drawer(100, 200, 201, 301);  // height 101: half 50
    typedef SimilarityRules S;
    const struct {
        TPoint point;
        S::Place place;
    } kCases[] = {
        {TPoint(100, 200), S::kUpper},   {TPoint(200, 249), S::kUpper},   {TPoint(150, 250), S::kLower},
        {TPoint(200, 300), S::kLower},   {TPoint(99, 220), S::kNoPlace},  {TPoint(201, 220), S::kNoPlace},
        {TPoint(150, 199), S::kNoPlace}, {TPoint(150, 301), S::kNoPlace},
    };
    for (const auto& row : kCases) {
        // A start value outside the drawer, so a centre that was not written cannot pass for a
        // real one.
        TVec2 centre(-1, -1);
        EXPECT_EQ(S::PlaceAt(drawer, row.point, &centre), row.place) << row.point.x << "," << row.point.y;
        if (row.place == S::kUpper) {
            EXPECT_EQ(centre, TVec2(150, 225));
        }
        if (row.place == S::kLower) {
            EXPECT_EQ(centre, TVec2(150, 275));
        }
    }
    // Each place is 50 high, so its centre lies 25 below its top: 225 from 200 and 275 from 250.
    // The same points must come from here and from PlaceAt, or an item would be drawn off the
    // place it was dropped on.
    EXPECT_EQ(S::DrawCentre(drawer, S::kUpper), TVec2(150, 225));
    EXPECT_EQ(S::DrawCentre(drawer, S::kLower), TVec2(150, 275));
    // Five less than the drawer's width of 101 and than the half height of 50.
    EXPECT_EQ(S::PlaceBox(drawer), TVec2(96, 45));
}

// The smaller of the two ratios is taken so that both sides fit, and it is capped at 1, so small
// items are not enlarged. For 120 x 180 the ratios are 0.8 and 0.25, and 0.25 wins.
TEST(SimilarityRulesTest, AnItemShrinksByTheTighterRatio) {
    const struct {
        float w, h, boxW, boxH, scale;
    } kCases[] = {
        {40, 30, 96, 45, 1},    {96, 45, 96, 45, 1},     {192, 45, 96, 45, 0.5f},
        {96, 90, 96, 45, 0.5f}, {192, 60, 96, 45, 0.5f}, {120, 180, 96, 45, 0.25f},
    };
    for (const auto& row : kCases)
        EXPECT_FLOAT_EQ(SimilarityRules::FitScale(row.w, row.h, row.boxW, row.boxH), row.scale)
            << row.w << "x" << row.h;
}

// Partners share everything up to the last letter and differ in that letter, one a and one b. The
// order does not matter, but an item is no partner of itself.
TEST(SimilarityRulesTest, EitherPartnerMayLieOnTop) {
    const struct {
        const char* upper;
        const char* lower;
        bool pair;
    } kCases[] = {
        {"s_pr_item1a", "s_pr_item1b", true},  {"s_pr_item1b", "s_pr_item1a", true},
        {"s_pr_item1b", "s_pr_item2b", false}, {"s_pr_item1b", "s_pr_item1b", false},
        {"s_pr_item1a", "s_pr_item2b", false}, {"s_pr_item1a", "s_pr_item1a", false},
    };
    for (const auto& row : kCases)
        EXPECT_EQ(SimilarityRules::ArePartners(row.upper, row.lower), row.pair)
            << row.upper << " " << row.lower;
}

// Digits are taken in groups of five, and a code that straddles two groups does not open.
// "1238617" uses up 12386 as a wrong entry and leaves 17, whereas five wrong digits followed by
// the code do open.
TEST(CodeEntryTest, TheCodeOpensOnlyAsAFreshEntry) {
    const struct {
        const char* typed;
        bool opens;
    } kCases[] = {
        {"38617", true},
        {"1238617", false},
        {"1234538617", true},
        {"3861", false},
        {"99999"
         "38617",
         true},
        {"38618", false},
    };
    for (const auto& row : kCases) {
        CodeEntry entry;
        bool opened = false;
        // Overwritten with each key, so what remains is the answer to the last one. A code that
        // opened earlier in the string would not be noticed.
        for (const char* c = row.typed; *c; ++c) opened = entry.Type(*c);
        EXPECT_EQ(opened, row.opens) << row.typed;
    }
}

TEST(CodeEntryTest, FiveWrongDigitsKeepFiveStarsUntilTheNext) {
    CodeEntry entry;
    // One star for each digit typed. The fifth digit completes a wrong entry but does not wipe it,
    // so the five stars remain visible.
    const size_t stars[] = {1, 2, 3, 4, 5};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_FALSE(entry.Type('1'));
        EXPECT_EQ(entry.GetStarCount(), stars[i]);
    }
    // The next key clears the full entry first and is then taken as the first digit of a new one,
    // so it is not lost.
    EXPECT_FALSE(entry.Type('2'));
    EXPECT_EQ(entry.GetStarCount(), 1u);
    EXPECT_EQ(entry.GetEntry(), "2");
}

TEST(BoardGridTest, BrokenBoardsAreFatalNamingTheKey) {
    // This test has no fixture to hold the trap, so it keeps its own for as long as the cases run.
    game_test::FatalErrorTrap trap;
    lua_State* L = luaL_newstate();
    const struct {
        const char* table;
        // The first row sets the width. A later row that is longer loses its surplus cells, while
        // a shorter one is fatal and named by its number counted from 1.
        const char* message;  // empty: read
    } kCases[] = {
        {"{ board_definition = { {1, 1, 0}, {1, 1, 1, 1} } }", ""},
        {"{ }", "'board_definition' not found"},
        {"{ board_definition = { } }", "'board_definition' is empty"},
        {"{ board_definition = { { } } }", "'board_definition' is empty"},
        {"{ board_definition = { {1, 1, 1}, {1, 1} } }", "Row 2 of 'board_definition' has 2 cells"},
        {"{ board_definition = { {1, 1}, 3 } }", "Empty entry within table found"},
    };
    for (const auto& row : kCases) {
        // Each case is a small Lua chunk that returns its table, so the reader gets the table as a
        // script would supply it.
        ASSERT_EQ(luaL_dostring(L, (std::string("return ") + row.table).c_str()), 0);
        KS50::TLuaTable table(L);
        BoardGrid::Cells cells;
        const std::string message =
            game_test::FatalMessageOf([&] { cells = BoardGrid::Read(table, "board_definition"); });
        // An empty message marks the case that must read without an error, which the trap reports
        // as "(none)".
        if (*row.message == 0) {
            EXPECT_EQ(message, "(none)") << row.table;
            // The fourth cell of the second row is gone, since the first row has three.
            EXPECT_EQ(cells, (BoardGrid::Cells{{1, 1, 0}, {1, 1, 1}}));
        } else {
            EXPECT_NE(message.find(row.message), std::string::npos) << row.table << ": " << message;
        }
    }
    lua_close(L);
}
