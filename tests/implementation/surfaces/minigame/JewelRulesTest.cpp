// The jewel board's rules over text grids: the definition code, the border
// masks, the match finder, the swap test, what a group does to its cells,
// the scoring and the drag targets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "implementation/surfaces/minigame/JewelGrids.h"
#include "implementation/surfaces/minigame/JewelRules.h"
#include "support/GameTestKit.h"

using lantern_works::BoardCell;
using lantern_works::CellOutcome;
using lantern_works::JewelCell;
using lantern_works::JewelRules;
using namespace jewel_test;

namespace {

// A definition value is read by its decimal digits. The units give the kind, a tens digit of 1
// means ice and 2 means rock, and a hundreds digit of 1 sets the special mark. So 112 is kind 2
// under ice with the mark, and 121 is kind 1 under rock with the mark.
TEST(JewelRulesTest, DecodesDefinitionValues) {
    struct Case {
        uint32_t value;
        uint32_t kind;
        bool iced, buried, mark;
    };
    const Case cases[] = {
        {0, 0, false, false, false}, {1, 1, false, false, false},  {2, 2, false, false, false},
        {3, 3, false, false, false}, {4, 4, false, false, false},  {5, 5, false, false, false},
        {6, 6, false, false, false}, {7, 7, false, false, false},  {8, 8, false, false, false},
        {9, 9, false, false, false}, {12, 2, true, false, false},  {29, 9, false, true, false},
        {112, 2, true, false, true}, {100, 0, false, false, true}, {121, 1, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        JewelCell cell;
        JewelRules::SetValue(c.value, cell);
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_EQ(cell.storedKind, c.kind);
        EXPECT_EQ(cell.iced, c.iced);
        EXPECT_EQ(cell.hadIce, c.iced);
        EXPECT_EQ(cell.buried, c.buried);
        EXPECT_EQ(cell.hadRock, c.buried);
        EXPECT_EQ(cell.specialMark, c.mark);
    }
    // The trap must be in place before the first refused value is decoded. The tens digits of 99
    // and 130 are 9 and 3, which name no cover, and 200 has a hundreds digit above the single
    // mark.
    game_test::FatalErrorTrap trap;
    for (const uint32_t value : {99u, 130u, 200u, 999999u}) {
        SCOPED_TRACE(value);
        JewelCell cell;
        EXPECT_NE(game_test::FatalMessageOf([&] {
                      JewelRules::SetValue(value, cell);
                  }).find("Board piece value too high"),
                  std::string::npos);
    }
    // The message names the value as written.
    JewelCell cell;
    EXPECT_EQ(game_test::FatalMessageOf([&] { JewelRules::SetValue(99, cell); }),
              "Board piece value too high 99 !");
    EXPECT_EQ(game_test::FatalMessageOf([&] { JewelRules::SetValue(130, cell); }),
              "Board piece value too high 130 !");
}

// Taken together the cases fix the bits: 4 is an open top, 128 an open bottom, 16 an open left
// side and 32 an open right side. A side is open when its neighbour is off the grid, a gap or an
// outside cell. With a gap at 1,1, cell 1,0 has the board's edge on its left and the gap on its
// right, hence 16 + 32.
TEST(JewelRulesTest, ShadingMasksOpenOnEdgesGapsAndOutside) {
    struct Case {
        Grid grid;
        int row, column;
        uint32_t mask;
    };
    const Case cases[] = {
        // One row: top and bottom are both open.
        {{"AAA"}, 0, 0, 4 + 128 + 16},
        {{"AAA"}, 0, 1, 4 + 128},
        {{"AAA"}, 0, 2, 4 + 128 + 32},
        // A corner of a larger board, and one beside an outside corner.
        {{"AAA", "AAA", "AAA"}, 0, 0, 4 + 16},
        {{"AAA", "AAA", "AAA"}, 2, 2, 128 + 32},
        {{"-AA", "AAA", "AAA"}, 1, 0, 4 + 16},
        {{"-AA", "AAA", "AAA"}, 0, 1, 4 + 16},
        // Around a gap; the middle of the board is closed.
        {{"AAA", "A#A", "AAA"}, 0, 1, 4 + 128},
        {{"AAA", "A#A", "AAA"}, 1, 0, 16 + 32},
        {{"AAA", "A#A", "AAA"}, 1, 2, 16 + 32},
        {{"AAA", "AAA", "AAA"}, 1, 1, 0},
        // Gaps and outside cells have no shading.
        {{"AAA", "A#A", "AAA"}, 1, 1, 0},
        {{"-AA"}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid[0] + " " + std::to_string(c.row) + "," + std::to_string(c.column));
        EXPECT_EQ(Rules(c.grid).ShadingMask(c.row, c.column), c.mask);
    }
}

// With swapCheck set, a beetle alone on the last row and a white pearl over a gap give no match,
// though the same grids match without it. Fire beside ice matches in a swap check as well. Fire
// also matches alone when the board has covers but no ice left, as in the grid whose one cover is
// the rock at 0,0.
TEST(JewelRulesTest, MatchFinderFindsLinesShapesAndPowers) {
    struct Case {
        const char* what;
        Grid grid;
        int row, column;
        bool swapCheck;
        bool found;
        std::string group;
    };
    // The start cell may lie anywhere in its line: the line of 4 is searched from 0,1 and the line
    // of 5 from its lower end, and the whole line comes back. In the L shape the corner 2,0
    // belongs to both arms but is listed once, which makes five cells.
    const Case cases[] = {
        {"line of 3", {"AAAB", "BCDA"}, 0, 0, false, true, "0,0 0,1 0,2"},
        {"line of 4", {"AAAA", "BCDB"}, 0, 1, false, true, "0,0 0,1 0,2 0,3"},
        {"line of 5", {"A", "A", "A", "A", "A", "B"}, 4, 0, false, true, "0,0 1,0 2,0 3,0 4,0"},
        {"line of 6", {"AAAAAA"}, 0, 5, false, true, "0,0 0,1 0,2 0,3 0,4 0,5"},
        {"two are no line", {"AABA"}, 0, 0, false, false, ""},
        {"L shape", {"ABC", "ACD", "AAA"}, 2, 0, false, true, "0,0 1,0 2,0 2,1 2,2"},
        {"T shape", {"AAA", "BAC", "CAD"}, 0, 1, false, true, "0,0 0,1 0,2 1,1 2,1"},
        {"a gap breaks a line", {"AA#A"}, 0, 0, false, false, ""},
        {"an empty cell finds nothing", {"..A"}, 0, 0, false, false, ""},
        {"beetles: a line of 4 never", {"EEEE", "ABCD"}, 0, 0, false, false, ""},
        {"beetles: a line of 3 on the last row only leaves", {"ABC", "EEE"}, 1, 0, false, true, "1,0"},
        {"beetles: a line of 6", {"EEEEEE", "ABCDAB"}, 0, 0, false, true, "0,0 0,1 0,2 0,3 0,4 0,5"},
        {"beetle alone on the last row", {"AB", "EC"}, 1, 0, false, true, "1,0"},
        {"beetle alone on the last row, swap check", {"AB", "EC"}, 1, 0, true, false, ""},
        {"beetle alone above a tile", {"EB", "AC"}, 0, 0, false, false, ""},
        {"beetle above a gap", {"EB", "#C"}, 0, 0, false, true, "0,0"},
        {"fire beside ice, swap check", {"AaB", "CFD", "ABC"}, 1, 1, true, true, "0,1 1,1"},
        {"fire between two iced cells", {"AaB", "cFd", "ABC"}, 1, 1, false, true, "0,1 1,0 1,1 1,2"},
        {"fire with no ice left", {"0BC", "DFA", "BCD"}, 1, 1, true, true, "1,1"},
        {"fire on a board without covers", {"ABC", "DFA", "BCD"}, 1, 1, false, false, ""},
        {"fire away from ice, swap check", {"aBC", "DAF", "BCD"}, 1, 2, true, false, ""},
        {"fire away from ice on the last row", {"aBC", "DAB", "BCF"}, 2, 2, false, true, "2,2"},
        {"fire away from ice above a tile", {"aBC", "DAF", "BCD"}, 1, 2, false, false, ""},
        {"fire in a line is a line", {"FFFa"}, 0, 0, false, true, "0,0 0,1 0,2"},
        {"white pearl over a gap", {"AWB", "C#D"}, 0, 1, false, true, "0,1"},
        {"white pearl over a gap, swap check", {"AWB", "C#D"}, 0, 1, true, false, ""},
        {"white pearl over a tile", {"AWB", "CAD"}, 0, 1, false, false, ""},
        {"white pearl on the last row", {"AB", "CW"}, 1, 1, false, false, ""},
        {"black pearl alone", {"AB", "CK"}, 1, 1, false, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JewelRules rules = Rules(c.grid);
        EXPECT_EQ(rules.FindMatchesAt(c.row, c.column, true, c.swapCheck), c.found);
        // A search that finds nothing must leave the group empty too, since an empty list becomes
        // an empty string. Sorting keeps these cases free of the collecting order, which the fire
        // test below pins down.
        EXPECT_EQ(SortedCells(rules.group), c.group);
        // Without collecting the answer is the same and nothing is kept.
        JewelRules probe = Rules(c.grid);
        // This needs a second board, because the collecting call has already filled the group of
        // the first.
        EXPECT_EQ(probe.FindMatchesAt(c.row, c.column, false, c.swapCheck), c.found);
        EXPECT_TRUE(probe.group.empty());
    }
}

TEST(JewelRulesTest, FireCollectsIcedNeighboursFirstAndBeetlesAreMarkedLeaving) {
    // All four neighbours of the fire are iced, so the full collecting order shows. The check uses
    // Cells and not SortedCells to keep that order.
    JewelRules fire = Rules({"AaB", "cFd", "AbC"});
    EXPECT_TRUE(fire.FindMatchesAt(1, 1, true, false));
    // Above, left, below, right, then the fire itself.
    EXPECT_EQ(Cells(fire.group), "0,1 1,0 2,1 1,2 1,1");

    JewelRules beetle = Rules({"AB", "EC"});
    // The probe without collecting comes first on the same board: beetleLeft must still be false
    // after it and turn true once the match is collected. A flag left behind by a mere probe would
    // change how ProcessGroup treats the next group.
    EXPECT_TRUE(beetle.FindMatchesAt(1, 0, false, false));
    EXPECT_FALSE(beetle.beetleLeft);
    EXPECT_TRUE(beetle.FindMatchesAt(1, 0, true, false));
    EXPECT_TRUE(beetle.beetleLeft);
}

TEST(JewelRulesTest, ResultGroups) {
    struct Case {
        const char* what;
        Grid grid;
        int row, column;
        bool result;
        int icedAfter;
    };
    const Case cases[] = {
        {"a line", {"AAA"}, 0, 0, true, 0},
        {"fire melting two", {"AaB", "cFA", "ABC"}, 1, 1, true, 0},
        {"fire alone with no ice left", {"0BC", "DFA", "BCD"}, 1, 1, true, 0},
        {"a lone white pearl over a gap", {"AWB", "C#D"}, 0, 1, true, 0},
        {"a lone beetle leaving", {"AB", "EC"}, 1, 0, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JewelRules rules = Rules(c.grid);
        rules.FindMatchesAt(c.row, c.column, true, false);
        EXPECT_EQ(rules.IsResultGroup(), c.result);
        // In the melting case Fill counts two iced cells, 0,1 and 1,0. The counter must already be
        // 0 once the group is found and judged, before ProcessGroup has run.
        EXPECT_EQ(rules.icedCount, c.icedAfter);
    }
    JewelRules empty = Rules({"AB"});
    EXPECT_FALSE(empty.IsResultGroup());
    // Two collected plain cells are not a result.
    JewelRules pair = Rules({"AA"});
    pair.group = {{0, 0}, {0, 1}};
    EXPECT_FALSE(pair.IsResultGroup());
    // A black pearl on the last row is.
    JewelRules pearl = Rules({"AB", "CK"});
    // The group is set by hand because FindMatchesAt does not report a lone black pearl.
    // IsResultGroup still has to accept one that is already in the group.
    pearl.group = {{1, 1}};
    EXPECT_TRUE(pearl.IsResultGroup());
}

// Cells that are not side by side give kSelectSecond. A gap gives kNoSwap even to a free swap,
// while ice and rock refuse a swap unless it is free. A free or test-only swap that gets past
// these needs no line and leaves the origin unset; an ordinary one needs a match at one of its two
// cells.
TEST(JewelRulesTest, TrySwap) {
    struct Case {
        const char* what;
        Grid grid;
        BoardCell a, b;
        bool testOnly, freeSwap;
        JewelRules::SwapAnswer answer;
        BoardCell origin;
    };
    const BoardCell none;
    // The origin is the cell with the larger group, and a on a tie. Swapping 0,0 and 1,0 in ABB /
    // BAA gives BBB / AAA, three cells each, so a wins. In ABBC / BAAA the swap gives BBBC / AAAA,
    // and b wins with four against three.
    const Case cases[] = {
        {"not neighbours", {"ABAB", "BABA"}, {0, 0}, {1, 1}, false, false, JewelRules::kSelectSecond, none},
        {"far apart", {"ABAB", "BABA"}, {0, 0}, {0, 2}, false, false, JewelRules::kSelectSecond, none},
        {"into a gap", {"A#AB", "BABA"}, {0, 0}, {0, 1}, false, false, JewelRules::kNoSwap, none},
        {"iced", {"AbAB", "BABA"}, {0, 0}, {0, 1}, false, false, JewelRules::kNoSwap, none},
        {"buried", {"A1AB", "BABA"}, {0, 0}, {0, 1}, true, false, JewelRules::kNoSwap, none},
        {"free swap passes covers", {"A1AB", "BABA"}, {0, 0}, {0, 1}, false, true, JewelRules::kSwap, none},
        {"free swap needs no line", {"ABCD", "BCDA"}, {0, 0}, {0, 1}, false, true, JewelRules::kSwap, none},
        {"free swap not into a gap",
         {"A#CD", "BCDA"},
         {0, 0},
         {0, 1},
         false,
         true,
         JewelRules::kNoSwap,
         none},
        {"test only", {"ABCD", "BCDA"}, {0, 0}, {0, 1}, true, false, JewelRules::kSwap, none},
        {"no line", {"ABCD", "BCDA"}, {0, 0}, {0, 1}, false, false, JewelRules::kNoSwap, none},
        {"b makes a line", {"BACC", "ABBD"}, {0, 0}, {1, 0}, false, false, JewelRules::kSwap, {1, 0}},
        {"equal groups: a first", {"ABB", "BAA"}, {0, 0}, {1, 0}, false, false, JewelRules::kSwap, {0, 0}},
        {"equal groups the other way",
         {"ABB", "BAA"},
         {1, 0},
         {0, 0},
         false,
         false,
         JewelRules::kSwap,
         {1, 0}},
        {"the larger group", {"ABBC", "BAAA"}, {0, 0}, {1, 0}, false, false, JewelRules::kSwap, {1, 0}},
        {"fire next to ice", {"FDa", "BCD"}, {0, 0}, {0, 1}, false, false, JewelRules::kSwap, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JewelRules rules = Rules(c.grid);
        // TrySwap gives an answer and an origin, but whatever it tries on the board must be undone
        // before it returns. The lasting exchange is a separate step, SwapJewels.
        EXPECT_EQ(rules.TrySwap(c.a, c.b, c.testOnly, c.freeSwap), c.answer);
        EXPECT_EQ(rules.swapOrigin, c.origin);
        // The jewels are back where they were and no group is left.
        EXPECT_EQ(Picture(rules), c.grid);
        EXPECT_TRUE(rules.group.empty());
    }
}

TEST(JewelRulesTest, SwapsCarryMarks) {
    JewelRules rules = Rules({"AB", "CD"});
    rules.marked = {{0, 0}, {1, 1}};
    // A mark goes with its jewel and not with the tile, so the one at 0,0 moves to 0,1. It keeps
    // its place in the list, which is why the unsorted text starts with 0,1.
    rules.SwapJewels({0, 0}, {0, 1});
    EXPECT_EQ(Cells(rules.marked), "0,1 1,1");
    EXPECT_EQ(Picture(rules), (Grid{"BA", "CD"}));
    rules.MoveMark({1, 1}, {0, 0});
    EXPECT_EQ(Cells(rules.marked), "0,1 0,0");
    EXPECT_TRUE(rules.UnmarkCell({0, 1}));
    // The mark is already gone, so the second call reports false and changes nothing.
    EXPECT_FALSE(rules.UnmarkCell({0, 1}));
    EXPECT_EQ(Cells(rules.marked), "0,0");
}

// The first two grids hold one group in row 0 and one in row 1. With three against three the group
// met first stays, so a later one must be strictly larger to replace it; with three against four
// row 1 wins. When nothing matches, the group ends up empty.
TEST(JewelRulesTest, LargestGroupFirstWinsATie) {
    JewelRules tie = Rules({"AAAB", "CCCD"});
    EXPECT_TRUE(tie.FindLargestGroup());
    EXPECT_EQ(SortedCells(tie.group), "0,0 0,1 0,2");
    JewelRules larger = Rules({"AAAB", "CCCC"});
    EXPECT_TRUE(larger.FindLargestGroup());
    EXPECT_EQ(SortedCells(larger.group), "1,0 1,1 1,2 1,3");
    JewelRules nothing = Rules({"ABAB", "BABA"});
    EXPECT_FALSE(nothing.FindLargestGroup());
    EXPECT_TRUE(nothing.group.empty());
}

// What ProcessGroup did, one line per cell in the order handled.
std::string Outcomes(const std::vector<CellOutcome>& outcomes) {
    std::string text;
    for (const CellOutcome& o : outcomes) {
        if (!text.empty()) text += "; ";
        text += std::to_string(o.cell.row) + "," + std::to_string(o.cell.column) + " ";
        switch (o.action) {
            case CellOutcome::kBreakCover:
                text += std::string("cover") + (o.iced ? " ice" : "") + (o.buried ? " rock" : "");
                break;
            case CellOutcome::kExplode:
                // The type indexes the legend's letters, so an explode outcome must carry a type
                // below ten. A flag adds its word when it is set: a black pearl that digs reads
                // "explode K gap", without "scored".
                text += "explode " + std::string(1, TypeLetters()[o.type]) + (o.madeGap ? " gap" : "") +
                        (o.beetleLeaves ? " leaves" : "") + (o.scored ? " scored" : "");
                break;
            case CellOutcome::kFillGapBelow:
                text += "fill below";
                break;
        }
    }
    return text;
}

// In the line cases the cell searched from is handled last, so the line from 0,0 reads 0,1, 0,2,
// 0,0. Covers shield their jewels: rock at 0,1 breaks but its A stays for a later match, and an
// iced cell in a line without fire has no outcome at all.
TEST(JewelRulesTest, ProcessGroupOutcomes) {
    struct Case {
        const char* what;
        Grid grid;
        int row, column;
        std::string outcomes;
        Grid after;
        int32_t event;
    };
    // The last value of a case is the sound event. Gold, fire and the beetle give the power of
    // their type, 1, 3 and 6, and plain jewels give 0. Pearls that change the board give 1002 for
    // digging gaps and 1003 for filling one, not their powers 4 and 5.
    const Case cases[] = {
        {"a line",
         {"AAAB"},
         0,
         0,
         "0,1 explode A scored; 0,2 explode A scored; 0,0 explode A scored",
         {"...B"},
         0},
        {"rock breaks, its jewel stays",
         {"A0A", "BCD"},
         0,
         0,
         "0,1 cover rock; 0,2 explode A scored; 0,0 explode A scored",
         {".A.", "BCD"},
         0},
        {"ice stays without fire",
         {"AaA", "BCD"},
         0,
         0,
         "0,2 explode A scored; 0,0 explode A scored",
         {".a.", "BCD"},
         0},
        {"fire melts ice and burns out",
         {"BaC", "DFA"},
         1,
         1,
         "1,1 explode F; 0,1 cover ice",
         {"BAC", "D.A"},
         3},
        {"black pearls dig gaps",
         {"ABC", "KKK"},
         1,
         0,
         "1,1 explode K gap; 1,2 explode K gap; 1,0 explode K gap",
         {"ABC", "###"},
         1002},
        {"a white pearl fills the gap below", {"AWB", "C#D"}, 0, 1, "0,1 fill below", {"A.B", "C.D"}, 1003},
        {"fire with no ice left", {"0BC", "DFA", "BCD"}, 1, 1, "1,1 explode F", {"0BC", "D.A", "BCD"}, 3},
        {"a lone leaving beetle explodes", {"AB", "EC"}, 1, 0, "1,0 explode E scored", {"AB", ".C"}, 6},
        {"gold",
         {"GGG", "ABC"},
         0,
         0,
         "0,1 explode G scored; 0,2 explode G scored; 0,0 explode G scored",
         {"...", "ABC"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JewelRules rules = Rules(c.grid);
        // The origin is set by hand, as an accepted swap would leave it, so that ProcessGroup has
        // something to clear. The check after the call needs it unset again.
        rules.swapOrigin = {c.row, c.column};
        // ProcessGroup works on the group that FindMatchesAt collected and IsResultGroup accepted,
        // so the calls keep this order. A failed ASSERT leaves the whole test, and the cases after
        // it are not run.
        ASSERT_TRUE(rules.FindMatchesAt(c.row, c.column, true, false));
        ASSERT_TRUE(rules.IsResultGroup());
        // The size must be read before ProcessGroup empties the group. Broken covers, burnt-out
        // fire and pearls are not scored, so the scored list may be shorter than the group but not
        // longer.
        const size_t before = rules.group.size();
        EXPECT_EQ(Outcomes(rules.ProcessGroup()), c.outcomes);
        EXPECT_EQ(Picture(rules), c.after);
        EXPECT_EQ(rules.soundEvent, c.event);
        EXPECT_TRUE(rules.group.empty());
        EXPECT_FALSE(rules.swapOrigin.IsSet());
        EXPECT_LE(rules.scored.size(), before);
    }
}

TEST(JewelRulesTest, ALeavingBeetleInALargerGroupIsNotScored) {
    JewelRules rules = Rules({"ABCD", "EEAB"});
    // Group and flag are set by hand to put a leaving beetle together with a second cell. Cell 1,1
    // is handled first and takes the flag, so it leaves without a score, and 1,0 then explodes and
    // scores. A beetle that leaves alone is scored, as the table above shows.
    rules.group = {{1, 0}, {1, 1}};
    rules.beetleLeft = true;
    EXPECT_EQ(Outcomes(rules.ProcessGroup()), "1,1 explode E leaves; 1,0 explode E scored");
    EXPECT_FALSE(rules.beetleLeft);
    EXPECT_EQ(Cells(rules.scored), "1,0");
    // The last cell handled sets the sound: the beetle's explosion.
    EXPECT_EQ(rules.soundEvent, 6);
}

TEST(JewelRulesTest, ProcessGroupCountsTypesAndUnmarks) {
    // Fill counts four A jewels, so the count falls from 4 to 1 when three explode. The mark at
    // 0,1 goes with its exploded jewel; the one at 1,0 lies outside the line and stays.
    JewelRules rules = Rules({"AAAB", "BCDA"});
    rules.marked = {{0, 1}, {1, 0}};
    rules.soundEvent = 5;
    ASSERT_TRUE(rules.FindMatchesAt(0, 0, true, false));
    rules.ProcessGroup();
    EXPECT_EQ(rules.types[0].count, 1u);
    EXPECT_EQ(Cells(rules.marked), "1,0");
    // A pending sound event stays.
    EXPECT_EQ(rules.soundEvent, 5);
    EXPECT_EQ(SortedCells(rules.scored), "0,0 0,1 0,2");
}

// A queued cell earns a base, plus 50 if this pass turns it gold. The base is the number of queued
// cells minus 2, but at least 1, times the combo: one or three cells give 1 at combo 1, five give
// 3. A pass that scores then raises the combo by one, so the order of the passes matters.
TEST(JewelRulesTest, Scoring) {
    JewelRules rules = Rules({"AAAAA", "BC.DE"});
    int32_t total = 0;
    // Three cells at combo 1: base 1 plus 50 for the gold.
    rules.scored = {{0, 0}, {0, 1}, {0, 2}};
    std::vector<lantern_works::CellScore> scores = rules.ScorePass(total);
    ASSERT_EQ(scores.size(), 3u);
    for (const auto& score : scores) EXPECT_EQ(score.points, 51);
    EXPECT_EQ(total, 153);
    EXPECT_EQ(rules.combo, 2);
    EXPECT_TRUE(rules.scored.empty());
    EXPECT_TRUE(rules.At(0, 1).gold);

    // A second pass doubles the base; gold cells get the base only.
    rules.scored = {{0, 2}, {0, 3}, {0, 4}};
    // Cell 0,2 turned gold in the first pass, so it gets 1 x 2 = 2 points, while the two new cells
    // get 2 + 50 = 52.
    scores = rules.ScorePass(total);
    EXPECT_EQ(scores[0].points, 2);
    EXPECT_FALSE(scores[0].turnedGold);
    EXPECT_EQ(scores[1].points, 52);
    EXPECT_TRUE(scores[1].turnedGold);
    // The total is that of this pass alone: 106 replaces the earlier 153 and is not added to it.
    EXPECT_EQ(total, 2 + 52 + 52);

    // Under three cells the base is 1; five cells give 3.
    JewelRules few = Rules({"AAAAA", "BC.DE"});
    few.scored = {{1, 0}};
    few.ScorePass(total);
    EXPECT_EQ(total, 51);
    JewelRules five = Rules({"AAAAA"});
    five.scored = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}};
    five.ScorePass(total);
    EXPECT_EQ(total, 5 * 53);

    // The combo stops at 10.
    JewelRules combo = Rules({"AAAAA"});
    // The combo is applied before it is raised. The first pass counts with 9 and gives 59, the
    // second counts with 10 and gives 60, and after that the combo stays at 10.
    combo.combo = 9;
    combo.scored = {{0, 0}};
    combo.ScorePass(total);
    EXPECT_EQ(combo.combo, 10);
    EXPECT_EQ(total, 9 + 50);
    combo.scored = {{0, 1}};
    combo.ScorePass(total);
    EXPECT_EQ(combo.combo, 10);
    EXPECT_EQ(total, 10 + 50);

    // A cell of another playable kind gives no gold points, and nothing
    // queued scores nothing.
    JewelRules kind3 = Rules({"A"});
    kind3.At(0, 0).kind = 3;
    kind3.scored = {{0, 0}};
    kind3.ScorePass(total);
    EXPECT_EQ(total, 1);
    // The pass before emptied the queue. An empty pass still sets the total to 0, but it leaves
    // the combo at 2.
    EXPECT_TRUE(kind3.ScorePass(total).empty());
    EXPECT_EQ(total, 0);
    EXPECT_EQ(kind3.combo, 2);
}

// The signs run against the board's indices: positive x leads to the column on the left and
// positive y to the row above, so {40, 0} from 1,1 gives 1,0. An axis counts from 26 on: 25.9 is
// dropped and -26 moves one row. In {-40, 5} the 5 is too small, so the target stays in the same
// row.
TEST(JewelRulesTest, DragTargets) {
    const JewelRules rules = Rules({"ABC", "DEA", "B#c", "-1A"});
    const BoardCell none;
    struct Case {
        const char* what;
        KS50::TVec2 delta;
        BoardCell from;
        BoardCell target;
    };
    // A target that is a gap, covered, outside or off the grid comes back unset. The last two
    // cases share one delta: from 2,0 it reaches the outside cell 3,0 and gives none, from 0,2 it
    // reaches the free jewel at 1,2.
    const Case cases[] = {
        {"within half a cell", {10, -10}, {1, 1}, none},
        {"just within", {25.9f, 25.9f}, {1, 1}, none},
        {"up", {0, 40}, {1, 1}, {0, 1}},
        {"left", {40, 0}, {1, 1}, {1, 0}},
        {"right", {-40, 5}, {1, 1}, {1, 2}},
        {"up and left", {40, 40}, {1, 1}, {0, 0}},
        {"up and right", {-30, 30}, {1, 1}, {0, 2}},
        {"down into a gap", {0, -40}, {1, 1}, none},
        {"down and right onto ice", {-40, -40}, {1, 1}, none},
        {"onto rock", {0, -40}, {2, 1}, none},
        {"off the board", {40, 40}, {0, 0}, none},
        {"outside the board", {40, 0}, {3, 1}, none},
        {"down", {0, -26}, {2, 0}, none},
        {"down at the edge", {0, -26}, {0, 2}, {1, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rules.DragTarget(c.delta, c.from), c.target);
    }
}

}  // namespace
