// The puzzles' shared completion, as a table over the pipes and jigsaw
// columns: the order of its log line, sound and queued statements, the
// toggles, the rewards and the HUD buttons, solved, skipped and failed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/minigame/MiniGameTestKit.h"
#include "implementation/surfaces/minigame/MiniGameCompletion.h"
#include "implementation/surfaces/minigame/PuzzleTestKit.h"
#include "support/LuaEval.h"

using namespace lantern_works;
using minigame_test::Lines;

namespace {

// A board that is solved or not, noting what the protocol asks of it.
class FakeBoard : public MiniGameCompletion::Host {
public:
    // The name and the log are kept as bare pointers, so both must outlive the board. The tests
    // pass string literals and the fixture's own log.
    FakeBoard(const char* name, bool solved, Lines* log) : name(name), solved(solved), log(log) {}
    KS50::str GetCompletionName() const override { return name; }
    void RunBaseCheck(bool skipped) override {
        log->push_back(skipped ? "base check skipped" : "base check");
    }
    bool TestBoard() override { return solved; }
    void OnBoardFailed() override { log->push_back("wrong path"); }
    void PrepareCompletion() override { log->push_back("prepare"); }
    // Counts up instead of setting a flag, so a second run would read "2" where the tests expect
    // "1".
    KS50::str GetLuaOnEnd() const override { return "ended = (ended or 0) + 1"; }
    void SetFinished() override { finished = true; }

    const char* name;
    bool solved;
    Lines* log;
    bool finished = false;
};

// Records two streams. The board and the HUD write to the shared log, while the log line and the
// win sound become marks that remember how many statements were queued when they came. Trail()
// merges the marks with the queued statements, which shows an order that neither holds alone.
class CompletionTest : public minigame_test::MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        previousFinder = SetHudFinder([this] { return &buttons; });
        Open();
        // Three cases come from this table: "board" has both a toggle and a minigame item, "lone"
        // has the toggle only, and "other" has neither.
        Flow(
            "{ { LogicalItems = { { item = 'board', states = { { state = 3500 } } },"
            " { item = 'board_toggle', states = { { state = 4001 }, { state = 5000 } } },"
            " { item = 'board_minigame', states = { { state = 4001 }, { state = 5000 } } },"
            " { item = 'lone_toggle', states = { { state = 4001 }, { state = 5000 } } } } } }");
        // Set before the log hook goes in, since Capture() is a static function and reaches the
        // fixture only through this pointer.
        current = this;
        previousLog = KS50::SetLogHook(&Capture);
        // The mark stores the queue's length at this moment, which places the sound among the
        // statements.
        previousSounds = SetSoundRequestListener([this](const KS50::str& name) {
            if (name == "bp_win") marks.emplace_back("bp_win", Stored().size());
        });
    }
    void TearDown() override {
        // The listener and the log hook both lead back into this fixture, so they are taken out
        // before anything they use is destroyed, and the pointer is cleared only once the log hook
        // is gone.
        SetSoundRequestListener(previousSounds);
        KS50::SetLogHook(previousLog);
        current = nullptr;
        SetHudFinder(previousFinder);
        // The wiring that made the game state's inventory deletes it.
        windowManager->DestroyAll();
        PuzzleLogicalSequence::Destroy();
        GameState::Destroy();
        MiniGameTest::TearDown();
    }
    static void Capture(const char* text) {
        TPlatformTestEnv::Log().push_back(text);
        // Only a line that starts with this text becomes a mark; a match further in gives another
        // position and is left out.
        if (std::string(text).find("LEAVING BACK FROM") == 0)
            current->marks.emplace_back(text, current->Stored().size());
    }
    // The statements queued so far, in order (no screen is shown, so they
    // wait in the game state).
    Lines Stored() {
        Lines stored;
        for (const auto& call : GameState::Instance().GetDelayedCalls())
            stored.push_back(call.second.statement.c_str());
        return stored;
    }
    // The log line, the sound and the statements in the order they came.
    Lines Trail() {
        const Lines stored = Stored();
        Lines trail;
        // A mark with count k goes before statement k. For the jigsaw the log line has count 0 and
        // the sound count 1, so the result is log line, LeaveBackFrom, sound, particles. The loop
        // runs one step past the last statement to catch marks made after it. Marks with equal
        // counts keep the order they were recorded in.
        for (size_t k = 0; k <= stored.size(); ++k) {
            for (const auto& mark : marks)
                if (mark.second == k) trail.push_back(mark.first);
            if (k < stored.size()) trail.push_back(stored[k]);
        }
        return trail;
    }
    void Lua(const std::string& chunk) { windowManager->GetScript()->DoLuaString(chunk.c_str()); }
    std::string Eval(const std::string& expression) {
        return game_test::EvalLua(windowManager->GetScript()->GetRootState(), expression);
    }
    uint32_t State(const char* item) { return Flow_().GetScriptHelper()->GetLOState(item); }
    PuzzleLogicalSequence& Flow_() { return *PuzzleLogicalSequence::GetInstance(); }

    static CompletionTest* current;
    // Writes to the same log as the board, so the order between the two can be compared.
    puzzle_test::ButtonHud buttons{&log};
    HudFinder previousFinder;
    KS50::TLogHook previousLog = nullptr;
    SoundRequestListener previousSounds;
    std::vector<std::pair<std::string, size_t>> marks;
};

CompletionTest* CompletionTest::current = nullptr;

const char* const kParticles =
    "SpawnParticles(512.000000,307.000000,1,\"particles/message_puzzlecompleted.lua\",4500,4500)";

}  // namespace

TEST_F(CompletionTest, ASolvedBoardEndsInItsColumnsOrder) {
    // Both columns end with the same four steps, but pipes play the sound before the first
    // statement and the jigsaw between the two. Only pipes move the toggles on.
    const struct {
        MiniGameCompletion::Puzzle puzzle;
        Lines trail;
        bool toggles;
    } kColumns[] = {
        {MiniGameCompletion::kPipes,
         {"LEAVING BACK FROM PP: board", "bp_win", kParticles, "LeaveBackFrom(\"board\");"},
         true},
        {MiniGameCompletion::kJigsaw,
         {"LEAVING BACK FROM JP: board", "LeaveBackFrom(\"board\");", "bp_win", kParticles},
         false},
    };
    for (const auto& column : kColumns) {
        SCOPED_TRACE(column.puzzle);
        // Both columns run in one game state. The queue and the marks must be emptied together,
        // because the marks' counts refer to positions in the queue.
        GameState::Instance().GetDelayedCalls().clear();
        marks.clear();
        log.clear();
        Lua("ended = nil");
        // Put back for each column: the pipes' pass leaves both items at 5000, which would hide
        // that the jigsaw doesn't touch them.
        Flow_().GetScriptHelper()->SetLOState("board_toggle", 4001);
        Flow_().GetScriptHelper()->SetLOState("board_minigame", 4001);
        FakeBoard board("board", true, &log);
        EXPECT_TRUE(MiniGameCompletion::CheckAndFinish(column.puzzle, board, false));
        EXPECT_EQ(Trail(), column.trail);
        EXPECT_TRUE(board.finished);
        EXPECT_EQ(Eval("ended"), "1");
        EXPECT_EQ(State("board_toggle"), column.toggles ? 5000u : 4001u);
        EXPECT_EQ(State("board_minigame"), column.toggles ? 5000u : 4001u);
        // The board prepares first; skip goes before reset.
        const Lines expected = {"base check", "prepare",     "jewels counter shown",
                                "jewels",     "skip hidden", "reset hidden"};
        EXPECT_EQ(log, expected);
    }
}

TEST_F(CompletionTest, TheMiniGameItemIsSetOnlyWhenItExists) {
    FakeBoard board("lone", true, &log);
    EXPECT_TRUE(MiniGameCompletion::CheckAndFinish(MiniGameCompletion::kPipes, board, false));
    EXPECT_EQ(State("lone_toggle"), 5000u);
    // An item that isn't in the table reads as state 0, so this shows that finishing didn't create
    // one.
    EXPECT_EQ(State("lone_minigame"), 0u);
    // Without either item the toggles are skipped quietly.
    FakeBoard other("other", true, &log);
    EXPECT_TRUE(MiniGameCompletion::CheckAndFinish(MiniGameCompletion::kPipes, other, false));
    EXPECT_TRUE(other.finished);
}

// A solved board gives 30 jewels with a ceiling of 999: 960 becomes 990, 969 lands exactly on 999,
// and 980 would be 1010 but stops at 999. The 500 points are added in full even when the jewels
// are cut. A skip leaves both numbers alone.
TEST_F(CompletionTest, RewardsStopAt999JewelsAndSkipsGetNone) {
    const struct {
        bool skipped;
        uint32_t before, after, points;
    } kCases[] = {
        {false, 980, 999, 500}, {false, 969, 999, 500}, {false, 960, 990, 500},
        {false, 0, 30, 500},    {true, 960, 960, 0},    {true, 999, 999, 0},
    };
    for (MiniGameCompletion::Puzzle puzzle : {MiniGameCompletion::kPipes, MiniGameCompletion::kJigsaw}) {
        for (const auto& row : kCases) {
            SCOPED_TRACE(std::to_string(puzzle) + " " + std::to_string(row.before) +
                         (row.skipped ? " skipped" : ""));
            GameState& state = GameState::Instance();
            state.SetJewels(row.before);
            // Starts from 1000 so that the check tells adding points from overwriting them.
            state.GetChapterStats(state.GetChapter())[2] = 1000;
            GameState::Instance().GetDelayedCalls().clear();
            marks.clear();
            log.clear();
            Lua("ended = nil");
            // A skipped board need not be solved.
            FakeBoard board("board", !row.skipped, &log);
            EXPECT_TRUE(MiniGameCompletion::CheckAndFinish(puzzle, board, row.skipped));
            EXPECT_EQ(state.GetJewels(), row.after);
            EXPECT_EQ(state.GetChapterStats(state.GetChapter())[2], 1000 + row.points);
            // Everything else runs skipped or not.
            EXPECT_EQ(Trail().size(), 4u);
            EXPECT_EQ(Eval("ended"), "1");
            EXPECT_TRUE(board.finished);
            // Only the first two lines and the last are compared, so the HUD lines between them
            // are left open.
            const Lines hud = {row.skipped ? "base check skipped" : "base check", "prepare"};
            EXPECT_EQ(Lines(log.begin(), log.begin() + 2), hud);
            EXPECT_EQ(log.back(), "reset hidden");
        }
    }
}

TEST_F(CompletionTest, AFailedBoardStopsBeforeAnyEnding) {
    // Pipes answer false after their wrong-path reaction; the jigsaw answers
    // true and does nothing.
    const struct {
        MiniGameCompletion::Puzzle puzzle;
        bool result;
        Lines log;
    } kColumns[] = {
        {MiniGameCompletion::kPipes, false, {"base check", "wrong path"}},
        {MiniGameCompletion::kJigsaw, true, {"base check", "wrong path"}},
    };
    for (const auto& column : kColumns) {
        log.clear();
        // A known amount, so that a reward given by mistake would show.
        GameState::Instance().SetJewels(100);
        FakeBoard board("board", false, &log);
        EXPECT_EQ(MiniGameCompletion::CheckAndFinish(column.puzzle, board, false), column.result);
        // The whole log is compared: "prepare" or a HUD line after the wrong path would fail here.
        EXPECT_EQ(log, column.log);
        EXPECT_FALSE(board.finished);
        // The queue and the marks need no clearing between the columns, because a failed board
        // adds to neither.
        EXPECT_TRUE(Stored().empty());
        EXPECT_TRUE(marks.empty());
        EXPECT_EQ(GameState::Instance().GetJewels(), 100u);
        EXPECT_EQ(State("board_toggle"), 4001u);
    }
}
