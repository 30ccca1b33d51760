// The jewel-board bonuses on the sample board: each armed bonus acting on a
// click, the hover feedback, the quadrant's marks and re-roll, when a bonus
// is used up or given back, and the underground river's tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/surfaces/minigame/JewelBoardTestKit.h"

using namespace lantern_works;
using namespace jewel_test;

namespace {

const char* const kItems =
    "{ { LogicalItems = {"
    " { item = 'jb_underground_river_nongold', states = { { state = 4001 }, { state = 5000 } } } } } }";

// A HUD that disarms as the real one does and notes how.
class BonusHud : public minigame_test::RecordingHud {
public:
    using RecordingHud::RecordingHud;
    void CancelJewelBoardBonus(bool refund) override {
        Note(refund ? "cancel refund" : "cancel used");
        GameState::Instance().SetArmedBonus(0);
    }
    void UpdateSpecialsCounter() override { Note("specials"); }
};

class JBBonusTest : public JewelBoardTest {
protected:
    void SetUp() override {
        JewelBoardTest::SetUp();
        // The re-rolled jewels sparkle.
        dialog_test::ServeDataFolder("particles");
        previousFinder = SetHudFinder([this] { return &bonusHud; });
    }
    void TearDown() override {
        SetHudFinder(previousFinder);
        JewelBoardTest::TearDown();
    }
    // The board in play over the grid, its statements kept in the game
    // state. A full grid is settled by a first pass, as after the fill.
    boost::shared_ptr<JBSurface> Playing(const Grid& grid = kNoLine, bool settle = false) {
        const boost::shared_ptr<JBSurface> board = OpenBoard();
        Flow(kItems);
        PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("elsewhere");
        Place(*board, grid);
        if (settle) {
            board->SetState(JBSurface::kResolving);
            board->CheckForResults();
        } else {
            board->StartPlayerInput();
        }
        EXPECT_EQ(board->GetState(), JBSurface::kPlaying);
        GameState::Instance().GetDelayedCalls().clear();
        log.clear();
        sounds.clear();
        return board;
    }
    static void Arm(uint32_t bonus) { GameState::Instance().SetArmedBonus(bonus); }
    static uint32_t Armed() { return GameState::Instance().GetArmedBonus(); }
    static void Down(JBSurface& board, const KS50::TPoint& point) {
        ClockStackGuard clock(ClockStack::ctGameClock);
        bool handled = false;
        board.OnMouseDown(point, handled);
        board.OnMouseUp(point, handled);
    }
    static void Move(JBSurface& board, const KS50::TPoint& point) {
        ClockStackGuard clock(ClockStack::ctGameClock);
        bool handled = false;
        board.OnMouseMove(point, handled);
    }
    static void Click(JBSurface& board, int32_t row, int32_t column) {
        Down(board, Point(board, row, column));
    }
    static bool Tinted(JBSurface& board, int32_t row, int32_t column) {
        const VisualItem* item = board.Board(row, column).picture->GetItem(0);
        if (!item || !item->image || !item->image->sprite) return false;
        const KS50::TVec4& tint = item->image->sprite->params.tint;
        return tint.x == 1.0f && tint.y == 0.4f && tint.z == 0.4f;
    }
    static std::string TintedCells(JBSurface& board) {
        std::vector<BoardCell> cells;
        for (int32_t r = 0; r < board.GetRules().Rows(); ++r)
            for (int32_t c = 0; c < board.GetRules().Columns(); ++c)
                if (Tinted(board, r, c)) cells.push_back({r, c});
        return Cells(cells);
    }

    BonusHud bonusHud{&log};
    HudFinder previousFinder;
};

TEST_F(JBBonusTest, SameTypeExplodesEveryJewelOfTheTypeButTheIcedOnes) {
    const boost::shared_ptr<JBSurface> board = Playing();
    Arm(1);
    // Hovering a C tints the C tiles but the iced one.
    Move(*board, Point(*board, 0, 3));
    EXPECT_TRUE(board->IsHighlightOn());
    EXPECT_EQ(TintedCells(*board), "0,3 1,6 2,0 3,1 3,4 4,5 5,3");
    // Off the jewels the tint goes.
    Move(*board, KS50::TPoint(5, 5));
    EXPECT_FALSE(board->IsHighlightOn());
    EXPECT_EQ(TintedCells(*board), "");

    Click(*board, 2, 0);
    // The iced C keeps its jewel and ice; the buried one loses its rock.
    EXPECT_EQ(Picture(board->GetRules()),
              (Grid{"-AB.DA-", "ABcDAB.", ".DA#B3A", "BCDA.bD", "DABAA.B", "-BD.AB-"}));
    EXPECT_FALSE(board->GetRules().At(3, 1).buried);
    EXPECT_EQ(board->GetState(), JBSurface::kResolving);
    EXPECT_EQ(log, (Lines{"cancel used"}));
    EXPECT_EQ(Armed(), 0u);
    // Six cells scored: base 4 and the gold each.
    EXPECT_EQ(board->GetBoardPoints(), 6 * (4 + 50));
    EXPECT_TRUE(board->GetRules().At(4, 5).gold);
}

TEST_F(JBBonusTest, ALoneJewelOfTheTypeScoresBaseOne) {
    Grid grid = kNoLine;
    grid[5] = "-BDCTB-";
    const boost::shared_ptr<JBSurface> board = Playing(grid);
    Arm(1);
    Click(*board, 5, 4);
    EXPECT_EQ(board->GetBoardPoints(), 1 + 50);
    // The time jewel's power does not add time from a bonus.
    EXPECT_EQ(board->GetRules().At(5, 4).jewel, uint32_t(JewelRules::kNoJewel));
}

TEST_F(JBBonusTest, PatternsFollowTheModeWhichAdvancesAfterUse) {
    const boost::shared_ptr<JBSurface> board = Playing();
    EXPECT_EQ(board->GetPatternMode(), 1);
    Arm(2);
    // The cursor of the mode follows the pointer.
    const KS50::TPoint at = Point(*board, 4, 2);
    Move(*board, at);
    EXPECT_TRUE(board->GetBonusCursor(1)->IsEnabled());
    EXPECT_FALSE(board->GetBonusCursor(2)->IsEnabled());
    EXPECT_EQ(board->GetBonusCursor(1)->GetCenter(), KS50::TVec2(float(at.x), float(at.y)));

    Click(*board, 4, 2);
    EXPECT_EQ(Picture(board->GetRules())[3], "B2.ACbD");
    EXPECT_EQ(Picture(board->GetRules())[4], "D...ACB");
    EXPECT_EQ(Picture(board->GetRules())[5], "-B.CAB-");
    EXPECT_EQ(board->GetPatternMode(), 2);
    for (int mode = 1; mode <= 3; ++mode) EXPECT_FALSE(board->GetBonusCursor(mode)->IsEnabled());
    EXPECT_EQ(log, (Lines{"cancel used"}));

    // Mode 2 draws its cursor a cell to the left of the pointer.
    board->StartPlayerInput();
    Arm(2);
    const KS50::TPoint second = Point(*board, 1, 4);
    Move(*board, second);
    EXPECT_TRUE(board->GetBonusCursor(2)->IsEnabled());
    EXPECT_EQ(board->GetBonusCursor(2)->GetCenter(), KS50::TVec2(float(second.x - 52), float(second.y)));
    Click(*board, 1, 4);
    // (0, 4), (2, 4), (2, 3) a gap, (2, 2).
    EXPECT_EQ(Picture(board->GetRules())[0], "-ABC.A-");
    EXPECT_EQ(Picture(board->GetRules())[1], "ABcD.BC");
    EXPECT_EQ(Picture(board->GetRules())[2], "CD.#.3A");
    EXPECT_EQ(board->GetPatternMode(), 3);
}

TEST_F(JBBonusTest, ARowExplodesItsJewelsAndGildsItsEmptyTiles) {
    Grid grid = kNoLine;
    grid[0] = "-AB..A-";
    const boost::shared_ptr<JBSurface> board = Playing(grid);
    Arm(5);
    Move(*board, Point(*board, 0, 1));
    EXPECT_EQ(TintedCells(*board), "0,0 0,1 0,2 0,3 0,4 0,5 0,6");
    // The row is the one whose centre lies within 25 pixels of the hovered
    // jewel's, which may stand off its cell (as when it falls): at 25 row 1
    // (its iced tile left out), at 26 none, rows being 52 apart.
    const struct {
        float dy;
        const char* tinted;
    } offsets[] = {
        {25, "1,0 1,1 1,3 1,4 1,5 1,6"},
        {26, ""},
        {-25, "1,0 1,1 1,3 1,4 1,5 1,6"},
        {-26, ""},
    };
    ASSERT_EQ(Center(*board, 2, 0).y - Center(*board, 1, 0).y, 52.0f);
    VisualItemSet* jewel = board->Board(1, 1).jewel->set;
    for (const auto& o : offsets) {
        Move(*board, KS50::TPoint(5, 5));
        jewel->SetPosition(Center(*board, 1, 1) + KS50::TVec2(0, o.dy));
        Move(*board, Point(*board, 1, 1));
        EXPECT_EQ(TintedCells(*board), o.tinted) << o.dy;
    }
    jewel->SetPosition(Center(*board, 1, 1));
    Move(*board, Point(*board, 0, 1));
    // A click on an empty tile of the row acts too.
    Click(*board, 0, 4);
    EXPECT_EQ(Picture(board->GetRules())[0], "-.....-");
    for (int c = 1; c <= 5; ++c) EXPECT_TRUE(board->GetRules().At(0, c).gold) << c;
    EXPECT_FALSE(board->IsHighlightOn());
    EXPECT_EQ(Armed(), 0u);
    // Three jewels scored: base 1 and the gold each.
    EXPECT_EQ(board->GetBoardPoints(), 3 * (1 + 50));
}

TEST_F(JBBonusTest, TheSingleTileByCell) {
    Grid grid = kNoLine;
    grid[0] = "-AGC.A-";
    const boost::shared_ptr<JBSurface> board = Playing(grid);
    // Ice: nothing, still armed.
    Arm(6);
    Click(*board, 1, 2);
    EXPECT_EQ(Armed(), 6u);
    EXPECT_TRUE(log.empty());
    // An empty tile turns gold and uses the bonus.
    Click(*board, 0, 4);
    EXPECT_TRUE(board->GetRules().At(0, 4).gold);
    EXPECT_EQ(Armed(), 0u);
    EXPECT_EQ(log, (Lines{"cancel used", "specials"}));
    // Already gold: stays armed.
    log.clear();
    board->StartPlayerInput();
    Arm(6);
    Click(*board, 0, 4);
    EXPECT_EQ(Armed(), 6u);
    EXPECT_TRUE(log.empty());
    // A gold jewel explodes alone, scored, without flying coins or a
    // special earned.
    Click(*board, 0, 2);
    EXPECT_EQ(Picture(board->GetRules())[0], "-A.C.A-");
    EXPECT_EQ(board->GetBoardPoints(), 1 + 50);
    EXPECT_EQ(log, (Lines{"cancel used", "specials"}));
    for (const std::string& line : Queued()) EXPECT_EQ(line.find("SpecialAdded"), std::string::npos) << line;
}

TEST_F(JBBonusTest, ClicksOffTheBoardGiveTheBonusBackGapsDoNot) {
    const boost::shared_ptr<JBSurface> board = Playing();
    Arm(2);
    Move(*board, Point(*board, 3, 3));
    ASSERT_TRUE(board->GetBonusCursor(1)->IsEnabled());
    // An outside corner and the gap: deselect, the bonus stays.
    Click(*board, 0, 0);
    Click(*board, 2, 3);
    EXPECT_EQ(Armed(), 2u);
    EXPECT_TRUE(log.empty());
    Down(*board, KS50::TPoint(5, 5));
    EXPECT_EQ(log, (Lines{"cancel refund"}));
    EXPECT_FALSE(board->GetBonusCursor(1)->IsEnabled());
    // Leaving and coming back to the board gives it back too.
    log.clear();
    Arm(1);
    board->Deactivate();
    Arm(5);
    board->Activate();
    EXPECT_EQ(std::count(log.begin(), log.end(), "cancel refund"), 2);
    EXPECT_EQ(Armed(), 0u);
}

TEST_F(JBBonusTest, TheQuadrantMarksAJewelInEachQuarterAndRerollsThem) {
    const boost::shared_ptr<JBSurface> board = Playing(kNoLine, true);
    JewelRules& rules = board->GetRules();
    // Not in play: nothing, and the HUD gives it back.
    board->SetState(JBSurface::kFilling);
    EXPECT_FALSE(board->ApplyQuadrantBonus());
    EXPECT_TRUE(rules.marked.empty());
    board->SetState(JBSurface::kPlaying);

    const JewelRules before = rules;
    ASSERT_TRUE(board->ApplyQuadrantBonus());
    ASSERT_EQ(rules.marked.size(), 4u);
    // Rows 0-2 and 4-5, columns 0-2 and 4-6, in the blocks' order.
    const int rows[4][2] = {{0, 2}, {4, 5}, {0, 2}, {4, 5}};
    const int columns[4][2] = {{0, 2}, {0, 2}, {4, 6}, {4, 6}};
    for (int i = 0; i < 4; ++i) {
        const BoardCell mark = rules.marked[i];
        SCOPED_TRACE(Cells({mark}));
        EXPECT_GE(mark.row, rows[i][0]);
        EXPECT_LE(mark.row, rows[i][1]);
        EXPECT_GE(mark.column, columns[i][0]);
        EXPECT_LE(mark.column, columns[i][1]);
        const JewelCell& cell = rules.At(mark);
        EXPECT_FALSE(cell.iced || cell.buried);
        // A new jewel of another plain type.
        EXPECT_NE(cell.jewel, before.At(mark).jewel);
        EXPECT_EQ(rules.types[cell.jewel].power, uint32_t(JewelRules::kPlain));
        EXPECT_EQ(board->Board(mark.row, mark.column).JewelType(), cell.jewel);
    }
    EXPECT_EQ(board->GetState(), JBSurface::kResolving);
    EXPECT_EQ(Queued(), (Lines{"CheckForResults(); @1000 [jb_sample]"}));

    // One re-roll per turn.
    const JewelRules rolled = rules;
    board->RerollMarkedCells();
    for (const BoardCell& mark : rules.marked) EXPECT_EQ(rules.At(mark).jewel, rolled.At(mark).jewel);

    // With 25 marks it does nothing, yet answers that it was used.
    board->StartPlayerInput();
    GameState::Instance().GetDelayedCalls().clear();
    rules.marked.assign(25, BoardCell{0, 1});
    EXPECT_TRUE(board->ApplyQuadrantBonus());
    EXPECT_EQ(rules.marked.size(), 25u);
    EXPECT_EQ(board->GetState(), JBSurface::kPlaying);
    EXPECT_TRUE(Queued().empty());
}

TEST_F(JBBonusTest, TheUndergroundRiverShowsItsTipOnTheFirstJewelNotGold) {
    const boost::shared_ptr<JBSurface> board = Playing();
    board->GetRules().At(0, 1).gold = true;
    const KS50::TVec2 at = Center(*board, 0, 2);
    const std::string tip =
        KS50::str::getFormatted("ShowTooltipAt( %f, %f, 'JbUndergroundRiverNongold') @500 []", at.x, at.y)
            .c_str();
    // Another board: none.
    board->ShowUndergroundRiverNonGoldTip();
    EXPECT_TRUE(Queued().empty());
    board->SetName("jb_underground_river");
    board->ShowUndergroundRiverNonGoldTip();
    EXPECT_EQ(Queued(), (Lines{tip}));
    // Once the tip's item has moved on: none.
    GameState::Instance().GetDelayedCalls().clear();
    ScriptHelper::Current()->SetLOState("jb_underground_river_nongold", 5000);
    board->ShowUndergroundRiverNonGoldTip();
    EXPECT_TRUE(Queued().empty());
    board->SetName("jb_sample");
}

}  // namespace
