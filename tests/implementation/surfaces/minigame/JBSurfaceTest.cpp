// The jewel board surface on the sample board: what it loads, its fatal
// messages, and scripted rounds of play in a game window.
#include <gtest/gtest.h>

#include <string>

#include "core/lua/TScript.h"
#include "core/texture/TTexture.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/LwTextGraphic.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/minigame/JewelBoardTestKit.h"

using namespace lantern_works;
using namespace jewel_test;

namespace {

// Fixture for the tests below. Loading boards, placing jewels by letter, advancing time and
// recording sounds are used from here on without being defined here, so they come from the base
// and its kit. This class adds the mouse handlers called straight on the board, and a look at the
// script's globals.
class JBSurfaceTest : public JewelBoardTest {
protected:
    // Each event unhandled by any other surface, on the game's clock as the
    // game window hands it on.
    static void Down(JBSurface& board, const KS50::TPoint& point) {
        // The guard holds for this one call and ends with it, so a test needs no guard of its own
        // around a press. The flag passed in starts false because a handler may skip an event that
        // is already marked as handled, and its value afterwards is dropped.
        ClockStackGuard clock(ClockStack::ctGameClock);
        bool handled = false;
        board.OnMouseDown(point, handled);
    }
    static void Move(JBSurface& board, const KS50::TPoint& point) {
        ClockStackGuard clock(ClockStack::ctGameClock);
        bool handled = false;
        board.OnMouseMove(point, handled);
    }
    static void Up(JBSurface& board, const KS50::TPoint& point) {
        ClockStackGuard clock(ClockStack::ctGameClock);
        bool handled = false;
        board.OnMouseUp(point, handled);
    }
    // Asks Lua for the type of a global by name. The name is pasted into a type() call, so a
    // missing global answers "nil" as text instead of raising an error. The answer passes through
    // the global jb_test_answer, which each call overwrites, and is copied into a std::string
    // before the table object is freed.
    std::string Global(const char* name) {
        windowManager->GetScript()->DoLuaString((std::string("jb_test_answer = type(") + name + ")").c_str());
        std::unique_ptr<KS50::TLuaTable> globals(windowManager->GetScript()->GetGlobalTable("_G"));
        return globals->GetString("jb_test_answer", "").c_str();
    }
};

// Checks the loaded state in the order it is built: cell kinds, marks for covers, jewel types and
// times first, then the cover pictures that only RestoreObscurers makes, and last the tiles,
// shading and geometry.
TEST_F(JBSurfaceTest, TheSampleBoardLoadsThroughTheFactory) {
    const boost::shared_ptr<JBSurface> board = LoadBoard();
    ASSERT_TRUE(board);
    for (const int32_t kind : {0, 1, 2, 21, 22}) EXPECT_TRUE(board->IsKindOf(kind)) << kind;
    EXPECT_FALSE(board->IsKindOf(SurfaceKind::kHudSurface));
    JewelRules& rules = board->GetRules();
    // These two are ASSERTs because the loops and the At calls below index by these sizes. A board
    // of another shape must end the test here and not read outside the grid.
    ASSERT_EQ(rules.Rows(), 6);
    ASSERT_EQ(rules.Columns(), 7);
    // Writes each row as digits so that a failure prints the whole board. One digit per cell is
    // enough since covers are split off while loading: the table's row { 2, 2, 2, 1, 2, 22, 2 }
    // reads "2221222" here, and its 22 shows up as hadRock on (2, 5).
    std::vector<std::string> kinds;
    for (int32_t r = 0; r < rules.Rows(); ++r) {
        std::string row;
        for (int32_t c = 0; c < rules.Columns(); ++c) row += char('0' + rules.At(r, c).kind);
        kinds.push_back(row);
    }
    EXPECT_EQ(kinds,
              (std::vector<std::string>{"0222220", "2222222", "2221222", "2222222", "2222222", "0222220"}));
    EXPECT_TRUE(rules.At(1, 2).hadIce);
    EXPECT_TRUE(rules.At(3, 5).hadIce);
    EXPECT_TRUE(rules.At(2, 5).hadRock);
    EXPECT_TRUE(rules.At(3, 1).hadRock);
    EXPECT_TRUE(rules.At(4, 4).specialMark);
    EXPECT_TRUE(board->HasCovers());
    EXPECT_EQ(board->GetJewelTypes().size(), 10u);
    EXPECT_EQ(board->GetJewelTypes()[5]->bonus, 3000u);
    EXPECT_EQ(rules.types[9].power, uint32_t(JewelRules::kBeetle));
    ASSERT_NE(board->GetObscurer(0), nullptr);
    EXPECT_EQ(board->GetObscurer(1)->name, "rock");
    EXPECT_EQ(board->GetBoardTimeMs(), 90000u);
    EXPECT_EQ(board->GetBoardTime(), 90000u);
    EXPECT_EQ(board->GetCutscene(), "");
    // The templates stay hidden; the jewels' tables were found.
    EXPECT_FALSE(board->GetJewelTypes()[0]->templateSet->IsEnabled());
    EXPECT_TRUE(board->GetJewelTypes()[0]->shine);
    EXPECT_TRUE(board->GetJewelTypes()[0]->explode);
    EXPECT_FALSE(board->GetJewelTypes()[0]->special);
    EXPECT_TRUE(board->GetJewelTypes()[8]->special);

    // Covers come with RestoreObscurers.
    EXPECT_EQ(board->Board(1, 2).overlay, nullptr);
    board->RestoreObscurers();
    // Two of the four covers checked below are ice, on (1, 2) and (3, 5). The rocks on (2, 5) and
    // (3, 1) are not part of this count.
    EXPECT_EQ(rules.icedCount, 2);
    for (const BoardCell& covered : {BoardCell{1, 2}, BoardCell{3, 5}, BoardCell{2, 5}, BoardCell{3, 1}}) {
        VisualItemSet* overlay = board->Board(covered.row, covered.column).overlay;
        ASSERT_NE(overlay, nullptr);
        EXPECT_TRUE(overlay->IsEnabled());
        EXPECT_EQ(overlay->GetCenter(), Center(*board, covered.row, covered.column));
    }
    // Cover names carry the zero-based row and column, so (2, 5) gives rock_2_5. Tile sets count
    // from one: the same board's cell (2, 3) has the tile blr3s4. Mixing the two schemes finds the
    // wrong set or none.
    EXPECT_EQ(board->Board(2, 5).overlay->GetName(), "rock_2_5");
    EXPECT_TRUE(rules.At(2, 5).buried);
    // Restoring again makes no second picture.
    VisualItemSet* ice = board->Board(1, 2).overlay;
    board->RestoreObscurers();
    EXPECT_EQ(board->Board(1, 2).overlay, ice);

    // Tiles: shown on playable cells, hidden outside and on the gap.
    EXPECT_TRUE(board->Board(0, 1).picture->IsEnabled());
    EXPECT_FALSE(board->Board(0, 0).picture->IsEnabled());
    EXPECT_FALSE(board->Board(2, 3).picture->IsEnabled());
    EXPECT_EQ(board->GetCellSet(2, 3), board->Board(2, 3).picture);
    EXPECT_EQ(board->GetCellSet(2, 3)->GetName(), "jb_sample_pr_blr3s4");
    // Shading by mask; none inside the board or on the gap.
    const auto shading = [&](int r, int c) {
        // A cell without shading gives a null set, so it is turned into the text "(none)". That
        // keeps the comparisons below free of null checks and makes a mismatch readable.
        VisualItemSet* set = board->GetShadingSet(r, c);
        return set ? std::string(set->GetName().c_str()) : std::string("(none)");
    };
    EXPECT_EQ(shading(0, 1), "jb_sample_ef_sh20");
    EXPECT_EQ(shading(1, 0), "jb_sample_ef_sh20");
    EXPECT_EQ(shading(0, 3), "jb_sample_ef_sh4");
    EXPECT_EQ(shading(1, 3), "jb_sample_ef_sh128");
    EXPECT_EQ(shading(2, 2), "jb_sample_ef_sh32");
    EXPECT_EQ(shading(5, 6 - 1), "jb_sample_ef_sh160");
    EXPECT_EQ(shading(1, 1), "(none)");
    EXPECT_EQ(shading(2, 3), "(none)");
    // The shading set is found for the cell but not yet shown after loading.
    EXPECT_FALSE(board->GetShadingSet(0, 1)->IsEnabled());
    // From the centre of the first cell to that of the last, half a cell out.
    EXPECT_EQ(board->GetBoardRect(), KS50::TRect(330, 228, 694, 540));
    // Cells are 52 pixels square. The first centre is (356, 254), and 26 less on each axis gives
    // the corner (330, 228). The last column's centre is 356 + 6 * 52 = 668, and the last row's is
    // 254 + 5 * 52 = 514; 26 more gives (694, 540).
    EXPECT_EQ(Center(*board, 0, 0), KS50::TVec2(356, 254));
}

// The sample's own board, as the game ships it: whatever a round empties,
// the fall and the refill reach every playable cell again, while its rock is
// on and once it is broken; and every edge of its shape has its shading.
TEST_F(JBSurfaceTest, TheShippedSampleBoardRefillsEveryCell) {
    // Puts the data file's own text under the path the board loads, so this test plays on the
    // shipped layout and not on the kit's table.
    game_test::ServeFile("surfaces/jb_sample/board.lua",
                         surface_test::DataFile("surfaces/jb_sample/board.lua"));
    const boost::shared_ptr<JBSurface> board = LoadBoard();
    ASSERT_TRUE(board);
    const JewelRules& loaded = board->GetRules();
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "rock broken" : "rock on");
        // A copy for each pass. The simulation writes jewels and kinds into it, so the second pass
        // starts again from the loaded board, and the shading check at the end still sees the
        // loaded shape.
        JewelRules rules = loaded;
        for (int32_t r = 0; r < rules.Rows(); ++r) {
            for (int32_t c = 0; c < rules.Columns(); ++c) {
                JewelCell& cell = rules.At(r, c);
                if (broken) cell.buried = cell.iced = false;
                // A cover keeps its jewel; every other cell is emptied.
                cell.jewel = cell.kind >= 2 && (cell.buried || cell.iced) ? 0 : JewelRules::kNoJewel;
            }
        }
        // Falls and refills after a match, which pass no gap, until the
        // board stands still; each fill lands as the board places it.
        for (int round = 0; round < 100; ++round) {
            // The fall comes first in each round so that the fills see the cells it has freed. Its
            // result is kept in moved, because a round in which only falls happened must still be
            // followed by another.
            bool moved = !rules.Fall(false).empty();
            for (int32_t c = 0; c < rules.Columns(); ++c) {
                // The fill steps are written into the copy by hand, since no surface is running
                // here to land them. Jewel 0 goes into every filled cell: only whether a cell is
                // occupied matters, and no matches are looked for, so equal neighbours do no harm.
                for (const FillStep& step : rules.QueueColumnFill(c, 1, false)) {
                    JewelCell& cell = rules.At(step.cell);
                    cell.jewel = 0;
                    cell.kind = cell.storedKind = 2;
                    moved = true;
                }
            }
            if (!moved) break;
        }
        // Gathers the positions of all the cells left empty into one string, so a failure names
        // every unreachable cell at once, for example " 3,1 4,1", instead of stopping at the
        // first.
        std::string empty;
        for (int32_t r = 0; r < rules.Rows(); ++r)
            for (int32_t c = 0; c < rules.Columns(); ++c)
                if (rules.IsPlayable(r, c) && rules.At(r, c).jewel == JewelRules::kNoJewel)
                    empty += " " + std::to_string(r) + "," + std::to_string(c);
        EXPECT_EQ(empty, "") << "cells no fall or refill reaches";
    }
    // A cell whose mask is not zero needs a set for that mask among the surface's items. A new
    // shape in the board table can produce a mask that has no picture, and this loop is what
    // notices it.
    for (int32_t r = 0; r < loaded.Rows(); ++r)
        for (int32_t c = 0; c < loaded.Columns(); ++c)
            if (loaded.IsPlayable(r, c) && loaded.ShadingMask(r, c) != 0) {
                EXPECT_NE(board->GetShadingSet(r, c), nullptr) << r << "," << c;
            }
}

// Each case spoils the good table in one way, or replaces it by a stub, and expects the exact text
// of the fatal message. The later parts put the good board back and spoil another script, so the
// message can only come from that script.
TEST_F(JBSurfaceTest, BrokenTablesAreFatal) {
    const std::string good = jewel_test::IcedBoardTable();
    // Returns the good table with the first occurrence of a text replaced. A text that is missing
    // is reported with EXPECT, since ASSERT cannot be used in a lambda that returns a value, and
    // the table is then returned unchanged, because replace throws when given npos.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
    const std::string definition = "board_definition = {";
    struct Case {
        std::string board;
        std::string message;
    };
    // Rows in these messages count from one: the spoiled row has index 2 and is reported as row 3.
    // A nil inside a row is reported as 999999, so it fails the same range check as a value that
    // is too high. The case without emerald and sapphire leaves two plain jewels of four, one
    // short of the required three. The extra row has seven cells to get past the length check, so
    // the board fails later, at the missing tile for row 7.
    const Case cases[] = {
        {"return { jewel_table_animations = {} }", "Required subtable 'jb_table' not found"},
        {"return { jb_table = { weights_table = {} } }", "Required subtable 'board_definition' not found"},
        {"return { jb_table = { board_definition = {} } }", "Board definition 'board_definition' is empty"},
        {replaced("{ 2, 2, 2, 1, 2, 22, 2 },", "{ 2, 2, 2, 1, 2, 22 },"),
         "Board definition row 3 has 6 cells where the first has 7"},
        {replaced("{ 2, 2, 2, 1, 2, 22, 2 },", "{ 2, 2, 2, 1, 2, 22, 200 },"),
         "Board piece value too high 200 !"},
        {replaced("{ 2, 2, 2, 1, 2, 22, 2 },", "{ 2, 2, 2, 1, 2, 130, 2 },"),
         "Board piece value too high 130 !"},
        {replaced("{ 2, 2, 2, 1, 2, 22, 2 },", "{ 2, 2, 2, 1, 2, 99, 2 },"),
         "Board piece value too high 99 !"},
        {replaced("{ 2, 2, 2, 1, 2, 22, 2 },", "{ 2, 2, 2, 1, nil, 22, 2 },"),
         "Board piece value too high 999999 !"},
        {replaced("jewel_id = 1,", "jewel_id = 2,"), "Obscurer 'jewel_id' must be 0 or 1, not 2"},
        {replaced("jewel_id = 1,", "jewel_id = -1,"), "Obscurer 'jewel_id' must be 0 or 1, not -1"},
        {replaced("jewel_name = \"ruby\"", "jewel_name = \"ru by\""), "Malformed jewel name 'ru by'"},
        {replaced("jewel_name = \"ruby\"", "jewel_name = \"'..os.exit()..'\""),
         "Malformed jewel name ''..os.exit()..''"},
        {replaced("jewel_name = \"ice\"", "jewel_name = \"\""), "Malformed jewel name ''"},
        {replaced("{ jewel_name = \"topaz\", jewel_weight = 1 },", "5,"), "Empty entry within table found"},
        {replaced("{ jewel_name = \"emerald\", jewel_weight = 1 },\n            { jewel_name = \"sapphire\", "
                  "jewel_weight = 1 },",
                  ""),
         "Not enough non special jewels to generate the board. Need at least 3 types"},
        {replaced("jewel_table_animations = animations,", "jewel_table_animations = { 5 },"),
         "Malformed animation table entry"},
        // A row more than the tile sets.
        {replaced(definition, definition + " { 2, 2, 2, 2, 2, 2, 2 },"),
         "Set with name 'jb_sample_pr_blr7s1' not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        game_test::ServeFile("surfaces/jb_sample/board.lua", c.board);
        // The lambda loads the board anew for each case, after the spoiled table has been served.
        // The message is compared whole, so changed wording or a check that fires earlier shows up
        // here.
        EXPECT_EQ(game_test::FatalMessageOf([&] { LoadBoard(); }), c.message);
    }
    // A type's script with two sets of its name.
    game_test::ServeFile("surfaces/jb_sample/board.lua", good);
    std::string ruby = surface_test::DataFile("icons/jewels/jewels_ruby/items.lua");
    // The 8 is the length of "return {". The extra item is added just before the table is
    // returned, so the script has both its own ruby set and ruby_glow, and a search by the
    // substring ruby finds two.
    ruby.replace(
        ruby.find("return {"), 8,
        "items[#items + 1] = { name = \"ruby_glow\", image = { image = \"ruby.png\", x = 0, y = 0 } }\n"
        "return {");
    game_test::ServeFile("icons/jewels/jewels_ruby/items.lua", ruby);
    EXPECT_EQ(game_test::FatalMessageOf([&] { LoadBoard(); }),
              "Multiple occurences of substring ruby found. Please give better identifier");
    // The original script goes back so that the double name cannot hide the failure expected next.
    game_test::ServeFile("icons/jewels/jewels_ruby/items.lua",
                         surface_test::DataFile("icons/jewels/jewels_ruby/items.lua"));

    // The tile template is required too.
    game_test::ServeFile("surfaces/jb_sample/board.lua", good);
    std::string surface = surface_test::DataFile("surfaces/jb_sample/surface.lua");
    // The 22 is the length of the quoted name with its two quotes. Renaming the set, and leaving
    // the rest of the script as it is, makes the search for the template fail by name.
    surface.replace(surface.find("\"jb_sample_pr_policko\""), 22, "\"jb_sample_pr_plain\"");
    game_test::ServeFile("surfaces/jb_sample/surface.lua", surface);
    EXPECT_EQ(game_test::FatalMessageOf([&] { LoadBoard(); }),
              "Set with name 'jb_sample_pr_policko' not found");
}

// The missing animation is no error while loading, since LoadBoard runs outside FatalMessageOf. It
// turns fatal in CheckForResults, when a line of that jewel has to explode.
TEST_F(JBSurfaceTest, AJewelWithoutAnExplosionIsFatalWhenItExplodes) {
    std::string board = jewel_test::IcedBoardTable();
    const std::string line = "animations[#animations + 1] = frames(name, \"explode\", 2, 5, 10, 400)";
    // Wraps the Lua line in a condition, so emerald alone is left without its explode entry and
    // the other jewels keep theirs. The three B jewels placed below are the ones that then fail.
    board.replace(board.find(line), line.size(), "if name ~= \"emerald\" then " + line + " end");
    game_test::ServeFile("surfaces/jb_sample/board.lua", board);
    const boost::shared_ptr<JBSurface> jb = LoadBoard();
    Place(*jb, {"-BBB---", "-------", "-------", "-------", "-------", "-------"});
    jb->SetState(JBSurface::kResolving);
    EXPECT_EQ(game_test::FatalMessageOf([&] { jb->CheckForResults(); }), "No explode anim for jewel 0 2");
}

// Follows one swap from the press to the cleared pop-ups. The test takes the queued statements out
// and runs them by hand, which lets it look at the board between the steps.
TEST_F(JBSurfaceTest, ASwapThatMakesALineExplodesItAndScores) {
    const boost::shared_ptr<JBSurface> board = OpenBoard();
    Flow();
    // The board's queued statements are tagged with its name, [jb_sample]. Here the current screen
    // gets another name and the test runs the statements itself; TheQueuedCallsRunOnTheBoard sets
    // the board's own name and lets the frames run them.
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("elsewhere");
    ASSERT_TRUE(board);
    Place(*board, kNoLine);
    ASSERT_FALSE(board->GetRules().FindLargestGroup());
    board->StartPlayerInput();
    GameState::Instance().GetDelayedCalls().clear();
    // The game state is one instance shared by the whole program, so the score is compared as a
    // difference and not as an absolute value.
    const int32_t scoreBefore = GameState::Instance().GetScore();

    // Press on (4, 1), then on its right neighbour: the jewels swap.
    VisualItemSet* left = board->Board(4, 1).jewel->set;
    VisualItemSet* right = board->Board(4, 2).jewel->set;
    Down(*board, Point(*board, 4, 1));
    EXPECT_EQ(board->GetSelection(), (BoardCell{4, 1}));
    Up(*board, Point(*board, 4, 1));
    // Row 4 reads DABAACB before the swap. Exchanging columns 1 and 2 gives DBAAACB, a line of A
    // in columns 2 to 4.
    Down(*board, Point(*board, 4, 2));
    EXPECT_TRUE(Heard("jb_gemclick"));
    EXPECT_EQ(board->GetState(), JBSurface::kResolving);
    EXPECT_FALSE(board->GetSelection().IsSet());
    EXPECT_EQ(board->Board(4, 1).jewel->set, right);
    EXPECT_EQ(board->Board(4, 2).jewel->set, left);
    EXPECT_EQ(board->GetRules().combo, 1);
    // The check is due at 300 ms, 100 ms after the slide of 200 ms is over, so the line is only
    // looked for once both jewels have arrived.
    EXPECT_EQ(Queued(), (Lines{"CheckForResults(); @300 [jb_sample]"}));
    // Both jewels slide 52 pixels over 200 ms.
    ASSERT_EQ(left->GetAnimations(AnimationType::atPosition).size(), 1u);
    EXPECT_EQ(left->GetAnimations(AnimationType::atPosition).front()->GetTotalTime(), 200u);

    // The queued check runs through the board's Lua global.
    GameState::Instance().GetDelayedCalls().clear();
    board->SettleAllJewels();
    {
        ClockStackGuard clock(ClockStack::ctGameClock);
        windowManager->GetScript()->DoLuaString("CheckForResults()");
    }
    EXPECT_EQ(Picture(board->GetRules())[4], "DB...CB");
    EXPECT_EQ(board->GetExplosions().size(), 3u);
    EXPECT_TRUE(Heard("jb_match"));
    EXPECT_TRUE(Heard("jb_jwin"));
    EXPECT_FALSE(Heard("jb_matchmore"));
    for (int c = 2; c <= 4; ++c) {
        EXPECT_TRUE(board->GetRules().At(4, c).gold) << c;
        // Gold tile names count from one, as the plain tiles do: cell (4, 2) gets blr5s3. That is
        // why c + 1 goes into the name and row 4 reads as r5.
        EXPECT_EQ(board->Board(4, c).picture->GetItem(0)->name,
                  KS50::str::sprintf("jb_sample_pr_blr5s%i_pr_goldtile", c + 1));
    }
    ASSERT_EQ(board->GetPopups().size(), 3u);
    for (VisualItemSet* popup : board->GetPopups()) {
        ASSERT_TRUE(popup->GetItem(0)->text);
        EXPECT_EQ(popup->GetItem(0)->text->GetText(), "+51");
        EXPECT_TRUE(popup->IsEnabled());
    }
    // Three cells at 51 points each make 153, the same total that the three "+51" pop-ups show one
    // by one.
    EXPECT_EQ(GameState::Instance().GetScore() - scoreBefore, 153);
    // Counted as the jewel board's (category 1) in the chapter's figures.
    EXPECT_EQ(GameState::Instance().GetChapterStats(GameState::Instance().GetChapter())[1], 153u);
    EXPECT_EQ(board->GetBoardPoints(), 153);
    EXPECT_EQ(board->GetRules().combo, 2);
    // The explosions last as long as their animation; the statements wait
    // for the longest.
    const KeyedAnimation::Ptr explode = board->FindSetAnimation(board->GetExplosions().front(), "explode");
    ASSERT_TRUE(explode);
    // The expected times are taken from the animation itself, with 800 ms used when it reports a
    // total of 0. Changing the explosion's length in the script therefore moves the expectation
    // along with it.
    const uint32_t longest = explode->GetTotalTime() ? explode->GetTotalTime() : 800;
    const std::string at = std::to_string(longest);
    // The explosions are cleared and the fall starts at the same moment, in this order. The
    // pop-ups have their own times, 600 and 800 ms, and carry no screen name.
    EXPECT_EQ(Queued(),
              (Lines{"ClearExplosions(); @" + at + " [jb_sample]", "DoFall(); @" + at + " [jb_sample]",
                     "ClearScorePopups(); @600 []", "ClearScorePopups(); @800 []"}));
    EXPECT_EQ(board->GetLongestExplosion(), 0);

    // The pop-ups go once their fade is over; the explosions at once.
    windowManager->GetScript()->DoLuaString("ClearExplosions()");
    EXPECT_TRUE(board->GetExplosions().empty());
    // The first call comes before any time has passed, so it must leave all three pop-ups. The 25
    // frames of 30 ms below add 750 ms, and the same statement then removes them.
    windowManager->GetScript()->DoLuaString("ClearScorePopups()");
    EXPECT_EQ(board->GetPopups().size(), 3u);
    for (int frame = 0; frame < 25; ++frame) {
        Advance(30);
        ClockStackGuard clock(ClockStack::ctGameClock);
        board->Update();
    }
    windowManager->GetScript()->DoLuaString("ClearScorePopups()");
    EXPECT_TRUE(board->GetPopups().empty());

    // Giving up takes the gold tiles back.
    board->ClearGoldTiles();
    EXPECT_FALSE(board->GetRules().At(4, 2).gold);
    EXPECT_TRUE(board->Board(4, 2).picture->IsEnabled());
}

// A swap that makes no line plays its animation, leaves the jewels where they were in the rules
// and queues no check. The state stays kResolving until the animation ends, which keeps a further
// move from starting meanwhile.
TEST_F(JBSurfaceTest, ASwapWithoutALinePlaysTheMismatch) {
    const boost::shared_ptr<JBSurface> board = OpenBoard();
    Flow();
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("elsewhere");
    Place(*board, kNoLine);
    board->StartPlayerInput();
    GameState::Instance().GetDelayedCalls().clear();
    Down(*board, Point(*board, 0, 1));
    Down(*board, Point(*board, 0, 2));
    EXPECT_TRUE(Heard("jb_mismatch"));
    EXPECT_EQ(board->GetState(), JBSurface::kResolving);
    EXPECT_FALSE(board->GetSelection().IsSet());
    EXPECT_TRUE(Queued().empty());
    // Each jewel goes to the other's place and back over 500 ms; then the
    // player's turn again.
    VisualItemSet* a = board->Board(0, 1).jewel->set;
    ASSERT_EQ(a->GetAnimations(AnimationType::atPosition).size(), 1u);
    const Sequencer::Ptr mismatch = a->GetAnimations(AnimationType::atPosition).front()->GetSequencer();
    EXPECT_EQ(mismatch->GetDuration(), 500u);
    EXPECT_EQ(Picture(board->GetRules())[0], "-ABCDA-");
    // Only the mismatch sequencer is updated, not the board, so the return to kPlaying must come
    // from the animation's own end. Forty frames of 30 ms allow 1200 ms for a duration of 500 ms.
    for (int frame = 0; frame < 40 && board->GetState() != JBSurface::kPlaying; ++frame) {
        Advance(30);
        ClockStackGuard clock(ClockStack::ctGameClock);
        mismatch->Update();
    }
    EXPECT_EQ(board->GetState(), JBSurface::kPlaying);

    // A covered cell is never selected: ice and rock only click.
    sounds.clear();
    Down(*board, Point(*board, 1, 2));
    Down(*board, Point(*board, 2, 5));
    // The whole list is compared, so an extra jb_gemclick from a covered cell would fail as well.
    EXPECT_EQ(sounds, (Lines{"jb_iceclick", "jb_rockclick"}));
    EXPECT_FALSE(board->GetSelection().IsSet());
}

TEST_F(JBSurfaceTest, DragsSwapOrSelect) {
    const boost::shared_ptr<JBSurface> board = OpenBoard();
    Flow();
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("elsewhere");
    Place(*board, kNoLine);
    board->StartPlayerInput();
    // A diagonal drag selects the diagonal cell.
    Down(*board, Point(*board, 1, 1));
    // A cell reaches 26 pixels from its centre. An offset of 10 stays inside and keeps the
    // selection, while 40 on both axes lands in (2, 2). Diagonal cells cannot swap, so the
    // selection just moves there and the state stays kPlaying.
    Move(*board, Point(*board, 1, 1, KS50::TVec2(10, 10)));
    EXPECT_EQ(board->GetSelection(), (BoardCell{1, 1}));
    Move(*board, Point(*board, 1, 1, KS50::TVec2(40, 40)));
    EXPECT_EQ(board->GetSelection(), (BoardCell{2, 2}));
    EXPECT_EQ(board->GetState(), JBSurface::kPlaying);
    Up(*board, Point(*board, 2, 2));

    // A drag to the right neighbour that makes a line swaps.
    Down(*board, Point(*board, 4, 1));
    Move(*board, Point(*board, 4, 1, KS50::TVec2(30, 0)));
    EXPECT_EQ(board->GetState(), JBSurface::kResolving);
    EXPECT_EQ(Picture(board->GetRules())[4], "DBAAACB");
    // Hovering off the board's right or bottom edge maps to no cell.
    Move(*board, KS50::TPoint(694, 300));
    Move(*board, KS50::TPoint(500, 540));
}

// Swapping A and B in row 0 makes no line and would normally play the mismatch. With the switch
// set the swap is kept, and the switch is back at 0 afterwards, so it covers one swap only.
TEST_F(JBSurfaceTest, TheNextSwapAcceptedSwitchLetsAnySwapThrough) {
    const boost::shared_ptr<JBSurface> board = OpenBoard();
    Flow();
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("elsewhere");
    Place(*board, kNoLine);
    board->StartPlayerInput();
    JewelBoardServices& services = *board;
    services.SetNextSwapAccepted(1);
    EXPECT_EQ(services.GetNextSwapAccepted(), 1);
    Down(*board, Point(*board, 0, 1));
    Down(*board, Point(*board, 0, 2));
    EXPECT_FALSE(Heard("jb_mismatch"));
    EXPECT_EQ(Picture(board->GetRules())[0], "-BACDA-");
    EXPECT_EQ(services.GetNextSwapAccepted(), 0);
}

// The same swap as above, but with the board shown as the current screen and the queue run by the
// container's updates. Nothing calls CheckForResults or ClearExplosions by hand here.
TEST_F(JBSurfaceTest, TheQueuedCallsRunOnTheBoard) {
    const boost::shared_ptr<JBSurface> board = OpenBoard();
    Flow();
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("jb_sample");
    // Shown once its pictures are in, after its fade.
    for (const boost::shared_ptr<DynamicTextureInfo>& info :
         board->GetVisualItemManager()->GetDynamicTextures())
        info->texture->Load();
    board->Activate();
    for (int frame = 0; frame < 100 && board->GetVisibility() != SurfaceVisibility::kShown; ++frame) {
        Advance(30);
        Container().Update();
    }
    ASSERT_EQ(board->GetVisibility(), SurfaceVisibility::kShown);
    Place(*board, kNoLine);
    board->StartPlayerInput();
    Down(*board, Point(*board, 4, 1));
    Down(*board, Point(*board, 4, 2));
    // The game clock runs frame by frame; the check comes at 300 ms.
    int frames = 0;
    for (; frames < 40 && board->GetExplosions().empty(); ++frames) {
        Advance(30);
        Container().Update();
    }
    EXPECT_EQ(board->GetExplosions().size(), 3u);
    // Ten frames of 30 ms are the 300 ms of the queued check. Fewer would mean that it ran early,
    // and the limit of 40 frames catches one that never runs.
    EXPECT_GE(frames, 10);
    EXPECT_EQ(Picture(board->GetRules())[4], "DB...CB");
    // Then the explosions go.
    for (int more = 0; more < 60 && !board->GetExplosions().empty(); ++more) {
        Advance(30);
        Container().Update();
    }
    EXPECT_TRUE(board->GetExplosions().empty());
}

// The board in mid-move with the grid's jewels, its covers on.
boost::shared_ptr<JBSurface> Resolving(const boost::shared_ptr<JBSurface>& board, const Grid& grid) {
    // Sets up by hand what a swap would leave behind, so a test can call CheckForResults directly.
    // The board is returned so that the call can wrap LoadBoard in a declaration.
    JewelBoardTest::Place(*board, grid);
    board->RestoreObscurers();
    board->SetState(JBSurface::kResolving);
    return board;
}

// The grid without lines with one row replaced.
Grid With(int row, const std::string& text) {
    // Works on a copy, so kNoLine stays intact for the other tests. The row counts from zero and
    // is not checked, and the text needs one letter per column. Pick text that makes no unwanted
    // line with the rows above and below.
    Grid grid = kNoLine;
    grid[row] = text;
    return grid;
}

TEST_F(JBSurfaceTest, RockBreaksInALineAndItsJewelStays) {
    const boost::shared_ptr<JBSurface> board = Resolving(LoadBoard(), With(2, "CDA#AAA"));
    ClockStackGuard clock(ClockStack::ctGameClock);
    board->CheckForResults();
    // The line is columns 4 to 6. The A in column 2 lies beyond the gap in column 3 and is not
    // part of it. The rock on column 5 takes the hit for its jewel, so the row ends as CDA#.A. and
    // only two jewels are gone.
    EXPECT_EQ(Picture(board->GetRules())[2], "CDA#.A.");
    EXPECT_EQ(board->Board(2, 5).overlay, nullptr);
    EXPECT_FALSE(board->GetRules().At(2, 5).buried);
    // hadRock records the layout and outlives the rock, while buried is the present state. A
    // restart needs the first to know where covers belong.
    EXPECT_TRUE(board->GetRules().At(2, 5).hadRock);
    ASSERT_EQ(board->GetExplosions().size(), 3u);
    // rfind with position 0 tests for a prefix. The broken rock joins the explosions under a name
    // that begins with its cover's name, which makes three entries for two exploded jewels.
    EXPECT_EQ(std::string(board->GetExplosions().front()->GetName().c_str()).rfind("rock_2_5_", 0), 0u);
    EXPECT_TRUE(Heard("jb_unburry"));
    EXPECT_FALSE(Heard("jb_icemelt"));
    // Two cells scored at base 1, each turning gold.
    EXPECT_EQ(board->GetBoardPoints(), 102);
    EXPECT_FALSE(board->GetRules().At(2, 5).gold);
    // The ice elsewhere stays.
    EXPECT_TRUE(board->GetRules().At(1, 2).iced);
    EXPECT_EQ(board->GetRules().icedCount, 2);
}

TEST_F(JBSurfaceTest, PearlsFillAndDigGaps) {
    // A white pearl over the gap fills it and scores nothing.
    const boost::shared_ptr<JBSurface> white = Resolving(LoadBoard(), With(1, "ABCWABC"));
    ClockStackGuard clock(ClockStack::ctGameClock);
    ASSERT_EQ(white->GetShadingSet(1, 3)->GetName(), "jb_sample_ef_sh128");
    white->CheckForResults();
    EXPECT_EQ(white->GetRules().At(2, 3).kind, 2u);
    EXPECT_TRUE(white->Board(2, 3).picture->IsEnabled());
    // With the gap filled, (1, 3) above it and (2, 2) beside it no longer border on a hole, so
    // their shading has to be worked out again and disappears.
    EXPECT_EQ(white->GetShadingSet(1, 3), nullptr);
    EXPECT_EQ(white->GetShadingSet(2, 2), nullptr);
    ASSERT_EQ(white->GetExplosions().size(), 1u);
    VisualItemSet* special = white->GetExplosions().front();
    EXPECT_EQ(special->GetCenter(), Center(*white, 1, 3) + KS50::TVec2(-1, 14));
    EXPECT_TRUE(white->FindSetAnimation(special, "special"));
    EXPECT_TRUE(Heard("jb_wpearl_used"));
    EXPECT_EQ(white->GetBoardPoints(), 0);

    // Black pearls on the bottom row dig their own cells into gaps.
    sounds.clear();
    const boost::shared_ptr<JBSurface> black = Resolving(LoadBoard(), With(5, "-KKKAB-"));
    black->CheckForResults();
    EXPECT_EQ(Picture(black->GetRules())[5], "-###AB-");
    EXPECT_TRUE(Heard("jb_bpearl_used"));
    EXPECT_EQ(black->GetBoardPoints(), 0);
    // The cell above the new gap gets the same shading set that (1, 3) had above the original gap,
    // so digging updates the neighbours just as filling does.
    EXPECT_EQ(black->GetShadingSet(4, 2)->GetName(), "jb_sample_ef_sh128");

    // A restart after giving up brings the tiles and the covers back.
    black->RemoveObscurers();
    EXPECT_EQ(black->Board(2, 5).overlay, nullptr);
    black->RestoreBoardShape();
    // Without the abandoned flag RestoreBoardShape leaves the dug cells as they are. Only after
    // SetAbandoned(true) does the same call bring back the tiles, the rock and both pieces of ice.
    EXPECT_EQ(Picture(black->GetRules())[5], "-###AB-");
    black->SetAbandoned(true);
    black->RestoreBoardShape();
    EXPECT_EQ(black->GetRules().At(5, 2).kind, 2u);
    // This item name carries the zero-based row and column, r5s2 for (5, 2), unlike the gold
    // tiles, which count from one.
    EXPECT_EQ(black->Board(5, 2).picture->GetItem(0)->name, "base_board_pr_bpr5s2");
    EXPECT_NE(black->Board(2, 5).overlay, nullptr);
    EXPECT_EQ(black->GetRules().icedCount, 2);
}

TEST_F(JBSurfaceTest, GoldFliesCoinsAndEarnsASpecial) {
    const boost::shared_ptr<JBSurface> board = OpenBoard();
    Flow();
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("elsewhere");
    Resolving(board, With(0, "-GGGDA-"));
    GameState::Instance().GetDelayedCalls().clear();
    ClockStackGuard clock(ClockStack::ctGameClock);
    board->CheckForResults();
    EXPECT_TRUE(Heard("jb_gold_exploded"));
    EXPECT_FALSE(Heard("jb_match"));
    // The HUD layer runs the special's statement.
    const boost::shared_ptr<VisualItemSurface> hudLayer =
        Container().GetSurface<VisualItemSurface>(ContainerSurfaceType::kHud);
    ASSERT_TRUE(hudLayer);
    std::vector<std::string> statements;
    // The layer's list holds effects of several kinds. The cast picks out the delayed statements
    // and passes over the rest, and the comparison then allows exactly one of them.
    for (const LwEffect::Ptr& effect : *hudLayer->GetEffectList())
        if (const DelayEffect* call = dynamic_cast<const DelayEffect*>(effect.get()))
            statements.push_back(call->GetStatement().c_str());
    EXPECT_EQ(statements, (std::vector<std::string>{"SpecialAdded()"}));
    EXPECT_EQ(board->GetBoardPoints(), 153);
}

TEST_F(JBSurfaceTest, WithoutThePopupTemplateTheScoreStillCounts) {
    std::string surface = surface_test::DataFile("surfaces/jb_sample/surface.lua");
    const std::string popup =
        "items[#items + 1] = { name = \"BlockScoreGained\", image = { image = \"jb_clear.png\", x = 0, y = 0 "
        "} }";
    // Checked with ASSERT because the replace below throws if the text is missing, and because a
    // script that still had the template would test nothing.
    ASSERT_NE(surface.find(popup), std::string::npos);
    surface.replace(surface.find(popup), popup.size(), "");
    game_test::ServeFile("surfaces/jb_sample/surface.lua", surface);
    const boost::shared_ptr<JBSurface> board = Resolving(LoadBoard(), With(4, "DAAACDB"));
    ClockStackGuard clock(ClockStack::ctGameClock);
    board->CheckForResults();
    EXPECT_TRUE(board->GetPopups().empty());
    EXPECT_EQ(board->GetBoardPoints(), 153);
    EXPECT_TRUE(board->GetRules().At(4, 2).gold);
}

TEST_F(JBSurfaceTest, HoverStopsAtTheBoardsEdges) {
    const boost::shared_ptr<JBSurface> board = LoadBoard();
    Place(*board, kNoLine);
    Move(*board, KS50::TPoint(693, 300));
    // At (693, 300) the column is (693 - 330) / 52, rounded down to 6, and the row is (300 - 228)
    // / 52, rounded down to 1. One pixel further right is the exclusive edge of the board's
    // rectangle.
    EXPECT_EQ(board->GetHoveredSet(), board->Board(1, 6).jewel->set);
    Move(*board, KS50::TPoint(694, 300));
    EXPECT_EQ(board->GetHoveredSet(), nullptr);
    Move(*board, KS50::TPoint(500, 539));
    EXPECT_EQ(board->GetHoveredSet(), board->Board(5, 3).jewel->set);
    Move(*board, KS50::TPoint(500, 540));
    EXPECT_EQ(board->GetHoveredSet(), nullptr);
    // Outside corners and the gap hold no jewel.
    Move(*board, KS50::TPoint(340, 240));
    EXPECT_EQ(board->GetHoveredSet(), nullptr);
}

TEST_F(JBSurfaceTest, DefaultsAndTheJewelsOwners) {
    std::string board = jewel_test::IcedBoardTable();
    // The 19 is the length of "board_time = 90000,". The cutscene line takes its place, so one
    // load covers both the missing time, which falls back to 600, and a cutscene that is set.
    board.replace(board.find("board_time = 90000,"), 19, "cutscene_on_end = \"map\",");
    game_test::ServeFile("surfaces/jb_sample/board.lua", board);
    const boost::shared_ptr<JBSurface> jb = LoadBoard();
    EXPECT_EQ(jb->GetBoardTimeMs(), 600u);
    EXPECT_EQ(jb->GetCutscene(), "map");
    // A jewel's clone belongs to its type; the plain types are the first four.
    VisualItemSet* clone = jb->CloneJewel(2);
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(jb->GetJewelTypes()[2]->OwnsSet(clone));
    EXPECT_FALSE(jb->GetJewelTypes()[0]->OwnsSet(clone));
    EXPECT_TRUE(jb->GetJewelTypes()[2]->MakeShineAnimation());
    // An index past the ten types gives null instead of a set.
    EXPECT_EQ(jb->CloneJewel(99), nullptr);
}

// The HUD's countdown, for the time jewels.
class SurfaceCountdownHud : public HudLink {
public:
    int32_t GetCountdown() override { return left; }
    void SetCountdown(int32_t ms) override { left = ms; }
    // The remaining time in milliseconds, read and set directly by the test. Zero stands for a
    // countdown that is not running.
    int32_t left = 0;
};

TEST_F(JBSurfaceTest, TimeJewelsAddToARunningCountdownAndFireMeltsIce) {
    SurfaceCountdownHud countdown;
    // The finder keeps a reference to the local countdown, so the previous finder must be back in
    // place before this function returns. The checks up to that point are EXPECTs, which do not
    // leave the function when they fail.
    const HudFinder previous = SetHudFinder([&countdown] { return &countdown; });
    const boost::shared_ptr<JBSurface> board = Resolving(LoadBoard(), With(4, "DTTTCDB"));
    {
        ClockStackGuard clock(ClockStack::ctGameClock);
        board->CheckForResults();
    }
    // No countdown running: nothing added.
    EXPECT_EQ(countdown.left, 0);
    EXPECT_TRUE(Heard("jb_time_exploded"));
    const boost::shared_ptr<JBSurface> again = Resolving(LoadBoard(), With(4, "DTTTCDB"));
    countdown.left = 60000;
    {
        ClockStackGuard clock(ClockStack::ctGameClock);
        again->CheckForResults();
    }
    // Three time jewels at 3000 ms each add 9000 to the running 60000. The same line added nothing
    // on the first board, whose countdown stood at 0.
    EXPECT_EQ(countdown.left, 60000 + 3 * 3000);
    SetHudFinder(previous);

    // A fire jewel next to the iced cell (1, 2) melts it and the jewel under
    // the ice stays. Ice is left elsewhere, so the fire scores.
    sounds.clear();
    const boost::shared_ptr<JBSurface> fire = Resolving(LoadBoard(), With(1, "ABCFABC"));
    ClockStackGuard clock(ClockStack::ctGameClock);
    fire->CheckForResults();
    EXPECT_FALSE(fire->GetRules().At(1, 2).iced);
    EXPECT_EQ(fire->Board(1, 2).overlay, nullptr);
    // The fire jewel in column 3 is used up and the C beside it in column 2 survives, because the
    // hit went into its ice. One cell scores, which gives 51, and one of the two iced cells
    // remains.
    EXPECT_EQ(Picture(fire->GetRules())[1], "ABC.ABC");
    EXPECT_EQ(fire->GetRules().icedCount, 1);
    EXPECT_TRUE(Heard("jb_icemelt"));
    EXPECT_TRUE(Heard("jb_fire_exploded"));
    EXPECT_EQ(fire->GetBoardPoints(), 51);
}

TEST_F(JBSurfaceTest, TwoBoardsKeepTheirGlobals) {
    // Prepared screens can keep two boards of one name alive.
    boost::shared_ptr<JBSurface> first = LoadBoard();
    boost::shared_ptr<JBSurface> second = LoadBoard();
    ASSERT_TRUE(second);
    for (const char* name : {"CheckForResults", "ClearExplosions", "ClearScorePopups", "UpdateBoardShape"})
        EXPECT_EQ(Global(name), "function") << name;
    // The globals are the second board's; destroying the first leaves them.
    first.reset();
    EXPECT_EQ(Global("CheckForResults"), "function");
    // The extra reference keeps the Lua function alive after the global is gone, so a script can
    // still call it when no board exists.
    windowManager->GetScript()->DoLuaString("kept = CheckForResults");
    second.reset();
    EXPECT_EQ(Global("CheckForResults"), "nil");
    EXPECT_EQ(Global("UpdateBoardShape"), "nil");
    // A copy a script kept does nothing now.
    windowManager->GetScript()->DoLuaString("kept()");
}

}  // namespace
