// The jewel board's flow on the sample board: the start's time line, the
// states and the statements that arrive in them, time-outs and the skip
// dialog, giving up, the win, pause and resume, the board without moves,
// and scripted rounds that play the board on the game clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "core/lua/TScript.h"
#include "core/texture/TTexture.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneDialogs.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/TransitionBase.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/JewelBoardContent.h"
#include "implementation/dialogs/JewelSkipContent.h"
#include "implementation/dialogs/UpgradesContent.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/minigame/JewelBoardTestKit.h"
#include "support/LogCapture.h"

using namespace lantern_works;
using namespace jewel_test;

namespace {

// The board's logical items: its end and its attempts.
const char* const kFlowItems =
    "{ { LogicalItems = {"
    " { item = 'jb_sample_minigame', states = { { state = 4001 }, { state = 5000 } } },"
    " { item = 'jb_sample_attempt', states = { { state = 4001 }, { state = 4002 }, { state = 4003 } } } } } "
    "}";

// A HUD whose countdown the test sets, with the bonus buttons it is given.
class FlowCountdownHud : public minigame_test::RecordingHud {
public:
    using RecordingHud::RecordingHud;
    int32_t GetCountdown() override { return countdown; }
    void SetCountdown(int32_t ms) override { countdown = ms; }
    void SetCounterPaused(bool value) override { paused = value; }
    void ResumeCounter() override { paused = false; }
    void SetButtonsBlocked(bool blocked) override { buttonsBlocked = blocked; }
    VisualItemSet* GetJewelBoardBonusSet(uint32_t bonus) override { return bonus == 6 ? bonusSet : nullptr; }
    int32_t countdown = 0;
    bool paused = false;
    bool buttonsBlocked = false;
    VisualItemSet* bonusSet = nullptr;
};

class JBFlowTest : public JewelBoardTest {
protected:
    void SetUp() override {
        JewelBoardTest::SetUp();
        // A real dialogue layer, so the board's dialogs show.
        game_test::ServeFile("t/dialogue.lua",
                             "SurfaceInfo = { ContainerSurfaceType = 10, Visible = false,"
                             " Load = { SurfaceType = 'dialogue_surface', SurfaceRoot = 'surfaces/dialogue/',"
                             " DisappearTransition = 'fade_out' } }");
        dialog_test::ServeDataFolder("surfaces/dialogue");
        previousFinder = SetHudFinder([this] { return &countdownHud; });
    }
    void TearDown() override {
        SetHudFinder(previousFinder);
        JewelBoardTest::TearDown();
    }

    // The board shown in a window whose current screen is elsewhere, so
    // its statements wait in the game state where the test reads them.
    boost::shared_ptr<JBSurface> Board() {
        const boost::shared_ptr<JBSurface> board = OpenBoard();
        Flow(kFlowItems);
        PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("elsewhere");
        GameState::Instance().GetDelayedCalls().clear();
        return board;
    }
    // The board in play over the grid.
    boost::shared_ptr<JBSurface> Playing(const Grid& grid = kNoLine) {
        const boost::shared_ptr<JBSurface> board = Board();
        Place(*board, grid);
        board->StartPlayerInput();
        GameState::Instance().GetDelayedCalls().clear();
        return board;
    }
    static bool QueuedHas(const std::string& line) {
        const Lines all = Queued();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    boost::shared_ptr<DialogueSurface> Dialogue() {
        return Container().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
    }
    // Runs frames of the game clock until done answers true; false when it
    // never did.
    bool RunUntil(const std::function<bool()>& done, int frames = 1000) {
        for (int frame = 0; frame < frames; ++frame) {
            if (done()) return true;
            Advance(30);
            Container().Update();
        }
        return done();
    }

    FlowCountdownHud countdownHud{&log};
    HudFinder previousFinder;
};

TEST_F(JBFlowTest, StartQueuesReadyGoAndInputAndWaitsInTheShop) {
    const boost::shared_ptr<JBSurface> board = Board();
    board->Start();
    EXPECT_EQ(board->GetState(), JBSurface::kShop);
    EXPECT_TRUE(board->IsShopOpened());
    EXPECT_EQ(GameState::Instance().GetActiveTimer(), 2u);
    EXPECT_EQ(GameState::Instance().GetTimer(2), board->GetBoardTimeMs());
    EXPECT_TRUE(countdownHud.paused);
    for (const char* line : {"StartJewelBoard(); @2000 []", "PlayActionSound('ready',1); @3000 []",
                             "PlayActionSound('go',1); @5000 []", "StartPlayerInput(); @6000 []"})
        EXPECT_TRUE(QueuedHas(line)) << line;
    // A second start does nothing.
    const size_t queued = Queued().size();
    board->Start();
    EXPECT_EQ(Queued().size(), queued);
}

TEST_F(JBFlowTest, StatesFollowTheirEvents) {
    const boost::shared_ptr<JBSurface> board = Board();
    EXPECT_EQ(board->GetState(), JBSurface::kIdle);
    board->Start();
    ASSERT_EQ(board->GetState(), JBSurface::kShop);
    board->StartJewelBoard();
    EXPECT_EQ(board->GetState(), JBSurface::kFilling);
    // The fill reserved every playable cell and queued their jewels.
    // Column 0 from 60 ms, column 5 from 5 x 30 + 60 ms, each from its lowest cell.
    EXPECT_TRUE(QueuedHas("AddSingleJewel(4,0,true) @60 [jb_sample]"));
    EXPECT_TRUE(QueuedHas("AddSingleJewel(3,0,false) @120 [jb_sample]"));
    EXPECT_TRUE(QueuedHas("AddSingleJewel(5,5,true) @210 [jb_sample]"));
    // A second start while filling is ignored.
    const size_t queued = Queued().size();
    board->StartJewelBoard();
    EXPECT_EQ(Queued().size(), queued);
    board->StartPlayerInput();
    EXPECT_EQ(board->GetState(), JBSurface::kPlaying);
    EXPECT_FALSE(board->IsInputBlocked());
    // Statements of a filling or resolving board arriving in play do nothing.
    board->CheckForResults();
    EXPECT_EQ(board->GetState(), JBSurface::kPlaying);
    board->StartJewelBoard();
    EXPECT_EQ(board->GetState(), JBSurface::kPlaying);
    // Giving up ends in Idle; the next start fills again.
    board->AbandonBoard();
    EXPECT_EQ(board->GetState(), JBSurface::kIdle);
    EXPECT_TRUE(board->IsInputBlocked());
    board->StartJewelBoard();
    EXPECT_EQ(board->GetState(), JBSurface::kFilling);
    // The win takes any state; then nothing refills.
    EXPECT_TRUE(board->CheckAndFinish(true));
    EXPECT_EQ(board->GetState(), JBSurface::kWon);
    board->StartJewelBoard();
    board->AddNewJewels(false);
    EXPECT_EQ(board->GetState(), JBSurface::kWon);
}

TEST_F(JBFlowTest, TimeOutsAddMinutesThenOfferTheSkip) {
    const boost::shared_ptr<JBSurface> board = Playing();
    const uint32_t boardTime = board->GetBoardTimeMs();
    board->TimeUp();
    EXPECT_EQ(board->GetAttempts(), 1u);
    EXPECT_EQ(GameState::Instance().GetTimer(2), boardTime + 60000);
    EXPECT_EQ(GameState::Instance().GetActiveTimer(), 0u);
    EXPECT_FALSE(board->IsTimeUpPending());
    EXPECT_TRUE(Heard("jb_timesup"));
    // The restart gave the board up and queued its way back.
    EXPECT_EQ(board->GetState(), JBSurface::kIdle);
    for (const char* line : {"ShowUpgradesWindow(); @3100 []", "StartJewelBoard(); @4000 []",
                             "PlayActionSound('ready',1); @4000 []", "PlayActionSound('go',1); @6000 []",
                             "StartPlayerInput(); @7000 []"})
        EXPECT_TRUE(QueuedHas(line)) << line;

    board->StartPlayerInput();
    board->TimeUp();
    EXPECT_EQ(board->GetAttempts(), 2u);
    EXPECT_EQ(GameState::Instance().GetTimer(2), boardTime + 120000);

    // The third offers the skip dialog without its close button.
    board->StartPlayerInput();
    board->TimeUp();
    EXPECT_EQ(board->GetAttempts(), 3u);
    EXPECT_EQ(board->GetState(), JBSurface::kPlaying);
    ASSERT_TRUE(Dialogue());
    EXPECT_EQ(Dialogue()->GetContent(), board->GetSkipContent());
    EXPECT_EQ(board->GetSkipContent()->GetTitle(), Localize("jb@dlg@skip_title"));

    // Keep playing: attempts 2, two more minutes.
    ItemButton::Ptr none;
    board->GetSkipContent()->OnKeepPlaying(none);
    EXPECT_EQ(board->GetAttempts(), 2u);
    EXPECT_EQ(GameState::Instance().GetTimer(2), boardTime + 120000);
    EXPECT_EQ(board->GetState(), JBSurface::kIdle);
}

TEST_F(JBFlowTest, NoSkipOnceTheGameIsComplete) {
    const boost::shared_ptr<JBSurface> board = Playing();
    GameState::Instance().SetGameCompleted(true);
    board->SetAttempts(2);
    board->TimeUp();
    EXPECT_EQ(board->GetAttempts(), 3u);
    EXPECT_EQ(GameState::Instance().GetTimer(2), board->GetBoardTimeMs() + 180000);
    EXPECT_NE(Dialogue()->GetContent(), board->GetSkipContent());
}

TEST_F(JBFlowTest, SkipYesWinsWithoutTestingTiles) {
    const boost::shared_ptr<JBSurface> board = Playing();
    board->SetAttempts(2);
    board->TimeUp();
    ASSERT_EQ(Dialogue()->GetContent(), board->GetSkipContent());
    countdownHud.countdown = 2500;
    const int32_t before = GameState::Instance().GetScore();
    ItemButton::Ptr none;
    board->GetSkipContent()->OnSkip(none);
    EXPECT_TRUE(board->IsWon());
    EXPECT_EQ(board->GetState(), JBSurface::kWon);
    EXPECT_EQ(GameState::Instance().GetScore() - before, 1002);
}

// The ways a resolving board goes back to the player.
enum class BackToInput { kMismatchEnds, kQueuedInput, kSettles, kQuadrantRerolled };
struct TimeOutCase {
    const char* path;
    BackToInput back;
    uint32_t attemptsBefore;
};
std::ostream& operator<<(std::ostream& out, const TimeOutCase& c) {
    return out << c.path << " after " << c.attemptsBefore << " attempts";
}

class JBTimeOutWhileResolvingTest : public JBFlowTest, public testing::WithParamInterface<TimeOutCase> {
protected:
    void SetUp() override {
        JBFlowTest::SetUp();
        // The quadrant's sparkles.
        dialog_test::ServeDataFolder("particles");
    }
};

// The countdown reaching zero while the board resolves: the time-out waits
// with the clock at zero, and whichever way the board goes back to the
// player the time-out runs there, once, instead of play.
TEST_P(JBTimeOutWhileResolvingTest, RunsOnceWhenTheBoardGoesBackToInput) {
    const TimeOutCase& c = GetParam();
    const boost::shared_ptr<JBSurface> board = Playing();
    board->SetAttempts(c.attemptsBefore);
    const uint32_t boardTime = board->GetBoardTimeMs();
    switch (c.back) {
        case BackToInput::kMismatchEnds:
            // D and A side by side on the bottom row make no line either way.
            board->AttemptSwap({4, 0}, {4, 1}, false);
            EXPECT_TRUE(Heard("jb_mismatch"));
            break;
        case BackToInput::kQuadrantRerolled:
            EXPECT_TRUE(board->ApplyQuadrantBonus());
            break;
        default:
            board->SetState(JBSurface::kResolving);
            break;
    }
    ASSERT_EQ(board->GetState(), JBSurface::kResolving);
    board->TimeUp();
    EXPECT_TRUE(board->IsTimeUpPending());
    EXPECT_EQ(board->GetAttempts(), c.attemptsBefore);
    EXPECT_EQ(board->GetState(), JBSurface::kResolving);
    EXPECT_EQ(GameState::Instance().GetTimer(2), 0u);
    switch (c.back) {
        case BackToInput::kMismatchEnds:
            // Both jewels move out and back on the board's clock; each end
            // asks for input.
            for (int frame = 0; frame < 100; ++frame) {
                Advance(30);
                ClockStackGuard clock(ClockStack::ctGameClock);
                board->Update();
            }
            break;
        case BackToInput::kQueuedInput:
            windowManager->GetScript()->DoLuaString("StartPlayerInput()");
            break;
        case BackToInput::kSettles:
            board->AddNewJewels(false);
            break;
        case BackToInput::kQuadrantRerolled:
            // The re-rolled jewels make no line: nothing falls.
            board->CheckForResults();
            break;
    }
    const uint32_t attempts = c.attemptsBefore + 1;
    EXPECT_EQ(board->GetAttempts(), attempts);
    EXPECT_NE(board->GetState(), JBSurface::kPlaying);
    if (attempts > 2) {
        EXPECT_EQ(Dialogue()->GetContent(), board->GetSkipContent());
        EXPECT_EQ(GameState::Instance().GetTimer(2), 0u);
        EXPECT_FALSE(Heard("jb_timesup"));
    } else {
        EXPECT_FALSE(board->IsTimeUpPending());
        EXPECT_EQ(board->GetState(), JBSurface::kIdle);
        EXPECT_EQ(GameState::Instance().GetTimer(2), boardTime + attempts * 60000);
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "jb_timesup"), 1);
        EXPECT_TRUE(QueuedHas("StartJewelBoard(); @4000 []"));
    }
}

const TimeOutCase kTimeOutPaths[] = {
    {"a refused swap", BackToInput::kMismatchEnds, 0},
    {"a refused swap", BackToInput::kMismatchEnds, 2},
    {"the queued StartPlayerInput", BackToInput::kQueuedInput, 0},
    // The second time-out still restarts; the third offers the skip.
    {"a settled board", BackToInput::kSettles, 1},
    {"a settled board", BackToInput::kSettles, 2},
    {"a quadrant bonus", BackToInput::kQuadrantRerolled, 0},
};
INSTANTIATE_TEST_SUITE_P(Paths, JBTimeOutWhileResolvingTest, testing::ValuesIn(kTimeOutPaths));

TEST_F(JBFlowTest, GivingUpTakesBackExactlyTheBoardsPoints) {
    const boost::shared_ptr<JBSurface> board = Playing();
    GameState::Instance().AddScore(700, 0);
    const int32_t before = GameState::Instance().GetScore();
    board->AddScore(153);
    board->AddScore(51);
    EXPECT_EQ(GameState::Instance().GetScore(), before + 204);
    board->GiveUpBoard();
    EXPECT_EQ(GameState::Instance().GetScore(), before);
    EXPECT_EQ(board->GetBoardPoints(), 0);
    EXPECT_EQ(board->GetState(), JBSurface::kIdle);
    EXPECT_TRUE(QueuedHas("ClearBoard(); @200 [jb_sample]"));
    EXPECT_TRUE(QueuedHas("ClearJewels(); @2200 [jb_sample]"));
    // A won board is not abandoned by the exit.
    board->StartJewelBoard();
    board->CheckAndFinish(true);
    const int32_t won = GameState::Instance().GetScore();
    board->GiveUpBoard();
    EXPECT_EQ(board->GetState(), JBSurface::kWon);
    EXPECT_EQ(GameState::Instance().GetScore(), won);
}

TEST_F(JBFlowTest, TheWinAddsTheTimeBonusAndLeavesBack) {
    const boost::shared_ptr<JBSurface> board = Playing();
    LogCapture capture;
    // Not won while a tile is not gold.
    EXPECT_FALSE(board->CheckAndFinish(false));
    EXPECT_EQ(board->GetState(), JBSurface::kPlaying);
    for (auto& row : board->GetRules().cells)
        for (JewelCell& cell : row) cell.gold = true;
    countdownHud.countdown = 95400;
    const int32_t before = GameState::Instance().GetScore();
    EXPECT_TRUE(board->CheckAndFinish(false));
    EXPECT_EQ(GameState::Instance().GetScore() - before, 1095);
    EXPECT_TRUE(Heard("jb_win"));
    EXPECT_TRUE(board->IsInputBlocked());
    EXPECT_TRUE(countdownHud.buttonsBlocked);
    EXPECT_EQ(GameState::Instance().GetActiveTimer(), 0u);
    EXPECT_EQ(ScriptHelper::Current()->GetLOState("jb_sample_minigame"), 5000u);
    EXPECT_TRUE(QueuedHas("ClearBoard(); @2200 [jb_sample]"));
    EXPECT_TRUE(QueuedHas("ClearJewels(); @4200 [jb_sample]"));
    EXPECT_EQ(LogCapture::Count("LEAVING BACK FROM JB: jb_sample"), 1);
    // The way back runs on the HUD after 5.3 s of game time.
    KS50::TScript* script = windowManager->GetScript();
    script->DoLuaString("jb_left = nil function LeaveBackFrom(name) jb_left = name end");
    const auto left = [script] {
        std::unique_ptr<KS50::TLuaTable> globals(script->GetGlobalTable("_G"));
        return std::string(globals->GetString("jb_left", "").c_str());
    };
    const uint64_t start = game_test::Now();
    ASSERT_TRUE(RunUntil([&] { return left() == "jb_sample"; }, 400));
    EXPECT_GE(game_test::Now() - start, 5300u * 1000u);
}

TEST_F(JBFlowTest, PausingHidesEveryJewelAndResumingFadesThemIn) {
    const boost::shared_ptr<JBSurface> board = Playing();
    board->PauseBoard();
    EXPECT_TRUE(board->IsBoardPaused());
    EXPECT_TRUE(countdownHud.paused);
    EXPECT_FALSE(board->Board(1, 1).jewel->set->IsEnabled());
    EXPECT_FALSE(board->Board(4, 4).jewel->set->IsEnabled());
    board->ResumeBoard();
    EXPECT_FALSE(board->IsBoardPaused());
    EXPECT_FALSE(countdownHud.paused);
    EXPECT_TRUE(board->Board(1, 1).jewel->set->IsEnabled());
    // Neither acts on a board out of play.
    board->AbandonBoard();
    board->PauseBoard();
    EXPECT_FALSE(board->IsBoardPaused());
}

TEST_F(JBFlowTest, NoMovesBlinksABonusInStockOrLosesTheBoard) {
    const boost::shared_ptr<JBSurface> board = Playing();
    // A bonus in stock: its button blinks and play goes on.
    VisualItemSet* button = board->GetVisualItemManager()->GetSet("jb_sample_ef_bonus1", false);
    countdownHud.bonusSet = button;
    GameState::Instance().GetBonusCounts().assign(6, 0);
    GameState::Instance().GetBonusCounts()[5] = 1;
    board->OnNoMovesLeft();
    EXPECT_TRUE(Heard("jb_zeroswaps"));
    EXPECT_TRUE(Heard("jb_jwin"));
    EXPECT_EQ(board->GetState(), JBSurface::kPlaying);
    EXPECT_EQ(button->GetAnimations(AnimationType::atTint).size(), 1u);
    EXPECT_EQ(button->GetAnimations(AnimationType::atTransparency).size(), 1u);

    // None: the board is lost; the attempt item counts on.
    GameState::Instance().GetBonusCounts()[5] = 0;
    board->OnNoMovesLeft();
    EXPECT_EQ(board->GetState(), JBSurface::kLost);
    YesNoContent* lost = board->GetLostContent();
    EXPECT_EQ(Dialogue()->GetContent(), lost);
    EXPECT_EQ(lost->GetTitle(), Localize("chapter_tally@dlc@jewel_board"));
    EXPECT_EQ(ScriptHelper::Current()->GetLOState("jb_sample_attempt"), 4002u);

    // Yes plays again.
    ItemButton::Ptr none;
    lost->OnYes(none);
    EXPECT_EQ(board->GetState(), JBSurface::kIdle);
    EXPECT_TRUE(QueuedHas("StartJewelBoard(); @4000 []"));

    // No on the last attempt skips the board.
    board->StartPlayerInput();
    ScriptHelper::Current()->SetLOState("jb_sample_attempt", 4003);
    board->OnNoMovesLeft();
    EXPECT_EQ(ScriptHelper::Current()->GetLOState("jb_sample_attempt"), 4003u);
    lost->OnNo(none);
    EXPECT_TRUE(board->IsWon());
    // Once won nothing more happens.
    board->OnNoMovesLeft();
    EXPECT_EQ(board->GetState(), JBSurface::kWon);
}

TEST_F(JBFlowTest, NoOnTheLostDialogLeavesABonusBoardBackElseGoesToTheMap) {
    const boost::shared_ptr<JBSurface> board = Playing();
    ItemButton::Ptr none;
    board->OnNoMovesLeft();
    // The flow here knows no map: the switch shows in its message.
    EXPECT_NE(game_test::FatalMessageOf([&] { board->GetLostContent()->OnNo(none); }).find("map"),
              std::string::npos);
    LogCapture capture;
    board->SetName("jb_bonus_sample");
    board->StartPlayerInput();
    board->OnNoMovesLeft();
    EXPECT_EQ(game_test::FatalMessageOf([&] { board->GetLostContent()->OnNo(none); }), "(none)");
    EXPECT_EQ(LogCapture::Count("LEAVING BACK FROM JB: jb_bonus_sample"), 1);
    EXPECT_TRUE(countdownHud.buttonsBlocked);
    board->SetName("jb_sample");
}

TEST_F(JBFlowTest, TheLostDialogResumesTheBoardOnceWhenItHasGone) {
    const boost::shared_ptr<JBSurface> board = Playing();
    board->OnNoMovesLeft();
    ASSERT_EQ(board->GetState(), JBSurface::kLost);
    TransitionBase* disappear = Dialogue()->GetDisappearTransition();
    ASSERT_TRUE(disappear);
    const size_t watching = disappear->GetFinishedEvent().size();
    // A second showing does not pile up another handler.
    board->OnNoMovesLeft();
    EXPECT_EQ(disappear->GetFinishedEvent().size(), watching);
    disappear->FireFinished();
    EXPECT_EQ(disappear->GetFinishedEvent().size(), watching - 1);
}

TEST_F(JBFlowTest, TheCellGlobalsCheckTheirCells) {
    const boost::shared_ptr<JBSurface> board = Playing();
    LogCapture capture;
    KS50::TScript* script = windowManager->GetScript();
    VisualItemSet* kept = board->Board(1, 1).jewel->set;
    script->DoLuaString("AddSingleJewel(1,1,false)");
    EXPECT_EQ(board->Board(1, 1).jewel->set, kept);
    script->DoLuaString("AddSingleJewel(-1,1,false)");
    script->DoLuaString("RemoveSingleJewel(9,1)");
    script->DoLuaString("RemoveGoldenTile(1,70)");
    EXPECT_EQ(LogCapture::CountStarting("AddSingleJewel: "), 2);
    EXPECT_EQ(LogCapture::CountStarting("RemoveSingleJewel: "), 1);
    EXPECT_EQ(LogCapture::CountStarting("RemoveGoldenTile: "), 1);
    // A jewel removed falls away; removing it again only logs.
    script->DoLuaString("RemoveSingleJewel(1,1)");
    EXPECT_FALSE(board->Board(1, 1).jewel);
    script->DoLuaString("RemoveSingleJewel(1,1)");
    EXPECT_EQ(LogCapture::CountStarting("RemoveSingleJewel: "), 2);
    // Filling the empty cell again.
    script->DoLuaString("AddSingleJewel(1,1,false)");
    EXPECT_TRUE(board->Board(1, 1).jewel);
}

TEST_F(JBFlowTest, BoardTipsPointAtTheirCellsOnTheirOwnBoards) {
    const boost::shared_ptr<JBSurface> board = OpenBoard();
    Flow(
        "{ { LogicalItems = {"
        " { item = 'jb_courtyard_empty_box', states = { { state = 4001 }, { state = 5000 } } },"
        " { item = 'jb_treasury_burried', states = { { state = 4001 }, { state = 5000 } } } } } }");
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("elsewhere");
    // An empty tile at (0, 4), the sample's rocks at (2, 5) and (3, 1).
    Grid grid = kNoLine;
    grid[0] = "-ABC.A-";
    Place(*board, grid);
    board->RestoreObscurers();
    board->StartPlayerInput();
    struct Case {
        const char* board;
        uint32_t chapter;
        const char* tip;
    };
    const Case cases[] = {
        {"jb_courtyard", 4, "ShowTooltipAt( 564.000000, 254.000000, 'JbCourtyardEmptyBox') @500 []"},
        {"jb_treasury", 3, "ShowTooltipAt( 616.000000, 358.000000, 'JbTreasuryBurried') @500 []"},
        // Another board's name, or another chapter: no tip.
        {"jb_sample", 4, nullptr},
        {"jb_courtyard", 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.board << " chapter " << c.chapter);
        GameState::Instance().GetDelayedCalls().clear();
        board->SetName(c.board);
        GameState::Instance().SetChapter(c.chapter);
        board->ShowBoardTips();
        EXPECT_EQ(Queued(), c.tip ? Lines{c.tip} : Lines{});
    }
    // Only in play.
    GameState::Instance().GetDelayedCalls().clear();
    board->SetName("jb_courtyard");
    GameState::Instance().SetChapter(4);
    board->SetState(JBSurface::kResolving);
    board->ShowBoardTips();
    EXPECT_TRUE(Queued().empty());
    board->SetName("jb_sample");
}

TEST_F(JBFlowTest, AfterSevenIdleSecondsAHintShinesAMove) {
    const boost::shared_ptr<JBSurface> board = Playing();
    board->StartHintTimer(false);
    // A later call keeps the first length.
    board->StartHintTimer(true);
    ASSERT_TRUE(board->GetHintTimer());
    EXPECT_EQ(board->GetHintTimer()->GetDuration(), 7000u);
    int elapsed = 0;
    for (; elapsed < 10000 && !Heard("jb_hint"); elapsed += 30) {
        Advance(30);
        ClockStackGuard clock(ClockStack::ctGameClock);
        board->Update();
    }
    EXPECT_TRUE(Heard("jb_hint"));
    EXPECT_GE(elapsed, 7000 - 30);
    const HintMove hint = board->GetStoredHint();
    ASSERT_TRUE(hint.second.IsSet());
    // The move is real: the swap makes a group.
    EXPECT_TRUE(board->GetRules().FindMoveAt(hint.first.row, hint.first.column, false).second.IsSet());
    const KeyedAnimation::Ptr shine =
        board->FindSetAnimation(board->Board(hint.first.row, hint.first.column).jewel->set, "shine");
    ASSERT_TRUE(shine);
    EXPECT_TRUE(shine->GetSequencer()->IsRunning());
    // Out of play no hint shows.
    sounds.clear();
    board->SetState(JBSurface::kResolving);
    board->ShowHint();
    EXPECT_FALSE(Heard("jb_hint"));
}

TEST_F(JBFlowTest, TheIntroLeadsToTheChaptersBoard) {
    const boost::shared_ptr<JBSurface> board = Board();
    EXPECT_EQ(JewelBoardContent::BoardOfChapter(3), "jb_treasury");
    EXPECT_EQ(JewelBoardContent::BoardOfChapter(0), "");
    EXPECT_EQ(JewelBoardContent::BoardOfChapter(7), "");
    struct Case {
        uint32_t chapter;
        bool yes;
        // The screen asked for; empty for none.
        const char* screen;
    };
    const Case cases[] = {
        {3, true, "jb_treasury"}, {1, true, "jb_oracle"}, {0, true, ""}, {7, true, ""}, {3, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "chapter " << c.chapter << (c.yes ? " yes" : " no"));
        GameState::Instance().SetChapter(c.chapter);
        ScriptHelper::Current()->GetDialogs().ShowJewelBoardDialog();
        JewelBoardContent* intro = dynamic_cast<JewelBoardContent*>(Dialogue()->GetContent());
        ASSERT_TRUE(intro);
        EXPECT_TRUE(Heard("board_ready"));
        EXPECT_EQ(intro->GetTitle(), "");
        EXPECT_FALSE(intro->ShowsCloseButton());
        EXPECT_EQ(intro->GetBounds(), intro->GetItemManager()
                                          .GetSet("jewel_board_dialog_rg_dimensions", false)
                                          ->GetItem(0)
                                          ->GetImageRect());
        sounds.clear();
        PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("elsewhere");
        ItemButton::Ptr none;
        LogCapture capture;
        // A screen the flow does not know stops the game: the test reads the
        // screen from the message.
        const std::string message = game_test::FatalMessageOf([&] {
            if (c.yes) {
                intro->OnYes(none);
            } else {
                intro->OnNo(none);
            }
        });
        EXPECT_TRUE(Heard("button_click3"));
        EXPECT_EQ(Heard("dialog_out"), c.yes);
        if (*c.screen) {
            EXPECT_NE(message.find(c.screen), std::string::npos) << message;
        } else {
            EXPECT_EQ(message, "(none)");
            EXPECT_EQ(LogCapture::CountStarting("No jewel board for chapter"), c.yes ? 1 : 0);
        }
    }
}

// Runs the board from its start to play, on the game clock, shown.
class JBRoundTest : public JBFlowTest {
protected:
    void SetUp() override {
        JBFlowTest::SetUp();
        // Each generator its own seed, the same run after run.
        SetSeedSource([this] { return ++seed; });
    }
    boost::shared_ptr<JBSurface> Shown() {
        const boost::shared_ptr<JBSurface> board = OpenBoard();
        Flow(kFlowItems);
        PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("jb_sample");
        for (const boost::shared_ptr<DynamicTextureInfo>& info :
             board->GetVisualItemManager()->GetDynamicTextures())
            info->texture->Load();
        board->Activate();
        EXPECT_TRUE(RunUntil([&] { return board->GetVisibility() == SurfaceVisibility::kShown; }, 100));
        return board;
    }
    // Starts the board and closes the upgrades shop it opens: the board
    // waits under the shop.
    void StartAndCloseShop(JBSurface& board) {
        board.Start();
        CloseShop(board);
    }
    void CloseShop(JBSurface& board) {
        EXPECT_EQ(Dialogue()->GetContent(), static_cast<DialogueContent*>(board.GetUpgradesContent()));
        CloseActiveDialogue();
    }
    // Nothing left to fall or to fill (a slot under a cover stays empty).
    static bool Full(JBSurface& board) {
        for (int32_t c = 0; c < board.GetRules().Columns(); ++c)
            if (board.FindFillSlot(c, false) >= 0) return false;
        return !board.Fall(true);
    }

    uint32_t seed = 1000;
};

TEST_F(JBRoundTest, ASeededBoardFillsPlaysTenMovesAndIsSkipped) {
    const boost::shared_ptr<JBSurface> board = Shown();
    StartAndCloseShop(*board);
    // The shop waits for "StartJewelBoard();", then the fill, ready, go.
    ASSERT_TRUE(RunUntil([&] { return board->GetState() == JBSurface::kPlaying; }));
    EXPECT_TRUE(Full(*board));
    EXPECT_FALSE(board->GetRules().FindLargestGroup());
    board->GetRules().group.clear();
    for (int move = 0; move < 10; ++move) {
        SCOPED_TRACE(move);
        const int32_t before = board->GetBoardPoints();
        const HintMove hint = board->FindAnyMove();
        ASSERT_TRUE(hint.second.IsSet());
        // A step into an empty cell below a cover scores only by chance.
        const bool step = board->Board(hint.second.row, hint.second.column).IsEmptySlot();
        board->AttemptSwap(hint.first, hint.second, step);
        ASSERT_EQ(board->GetState(), JBSurface::kResolving);
        ASSERT_TRUE(RunUntil([&] { return board->GetState() == JBSurface::kPlaying; })) << board->GetState();
        if (!step) {
            EXPECT_GT(board->GetBoardPoints(), before);
        }
        EXPECT_TRUE(Full(*board));
    }
    board->SolveAndSkip();
    EXPECT_TRUE(board->IsWon());
}

TEST_F(JBRoundTest, AShortBoardTimeRunsOutAndTheBoardRestarts) {
    const boost::shared_ptr<JBSurface> board = Shown();
    StartAndCloseShop(*board);
    ASSERT_TRUE(RunUntil([&] { return board->GetState() == JBSurface::kPlaying; }));
    // The HUD's countdown reaching zero.
    board->TimeUp();
    EXPECT_EQ(board->GetAttempts(), 1u);
    EXPECT_EQ(board->GetState(), JBSurface::kIdle);
    // The jewels go, then the queued start fills the board again.
    ASSERT_TRUE(RunUntil([&] { return board->GetState() == JBSurface::kShop; }));
    CloseShop(*board);
    ASSERT_TRUE(RunUntil([&] { return board->GetState() == JBSurface::kPlaying; }));
    EXPECT_TRUE(Full(*board));
}

// A 4 x 4 board of three plain types without covers, played by its hints
// until every tile is gold; then the way back runs.
TEST_F(JBRoundTest, ASmallBoardIsPlayedUntilWon) {
    // The sample's animation tables stay.
    std::string table = surface_test::DataFile("surfaces/jb_sample/board.lua");
    const size_t from = table.find("jb_table = {");
    const size_t to = table.find("jewel_table_animations");
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    table.replace(from, to - from,
                  "jb_table = {"
                  " board_definition = { { 2, 2, 2, 2 }, { 2, 2, 2, 2 }, { 2, 2, 2, 2 }, { 2, 2, 2, 2 } },"
                  " weights_table = { { jewel_name = 'ruby', jewel_weight = 1 },"
                  " { jewel_name = 'emerald', jewel_weight = 1 },"
                  " { jewel_name = 'sapphire', jewel_weight = 1 } },"
                  " board_time = 90000 },\n    ");
    game_test::ServeFile("surfaces/jb_sample/board.lua", table);
    const boost::shared_ptr<JBSurface> board = Shown();
    StartAndCloseShop(*board);
    ASSERT_TRUE(RunUntil([&] { return board->GetState() == JBSurface::kPlaying; }));
    int moves = 0;
    for (; moves < 300 && board->GetState() == JBSurface::kPlaying; ++moves) {
        const HintMove hint = board->FindAnyMove();
        ASSERT_TRUE(hint.second.IsSet()) << "no move left after " << moves;
        board->AttemptSwap(hint.first, hint.second,
                           board->Board(hint.second.row, hint.second.column).IsEmptySlot());
        ASSERT_TRUE(RunUntil([&] {
            return board->GetState() == JBSurface::kPlaying || board->GetState() == JBSurface::kWon;
        })) << "state "
            << board->GetState() << " after " << moves;
    }
    ASSERT_EQ(board->GetState(), JBSurface::kWon) << moves << " moves";
    for (const auto& row : board->GetRules().cells)
        for (const JewelCell& cell : row) EXPECT_TRUE(cell.gold);
    KS50::TScript* script = windowManager->GetScript();
    script->DoLuaString("jb_left = nil function LeaveBackFrom(name) jb_left = name end");
    EXPECT_TRUE(RunUntil(
        [&] {
            std::unique_ptr<KS50::TLuaTable> globals(script->GetGlobalTable("_G"));
            return std::string(globals->GetString("jb_left", "").c_str()) == "jb_sample";
        },
        400));
}

}  // namespace
