// The pipes puzzle on the sample board: pieces drawn as their templates'
// clones and turned the way their ends turn, the valve's check failing and
// winning, the reset question and the skip.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/minigame/PipeSurface.h"
#include "implementation/surfaces/minigame/PuzzleTestKit.h"

using namespace lantern_works;
using puzzle_test::Lines;

namespace {

// Used for the real press and release after the win. The checks themselves go through Valve() and
// do not need this point.
const KS50::TPoint kValve(784, 304);

class PipeSurfaceTest : public puzzle_test::PuzzleTest {
protected:
    // The base class must be set up before a puzzle can be opened. Opening one may log lines and
    // play sounds, so both records are emptied and a test sees just what it causes itself.
    void SetUp() override {
        PuzzleTest::SetUp();
        pipes = OpenPuzzle<PipeSurface>("pipes_sample");
        ASSERT_TRUE(pipes);
        log.clear();
        sounds.clear();
    }
    // The surface goes with the window, before the script.
    void TearDown() override {
        pipes.reset();
        PuzzleTest::TearDown();
    }
    // Turns the piece as clicks do until it shows the rotation, letting each
    // turn play.
    void TurnTo(PipePiece& piece, uint32_t rotation) {
        // Four quarter turns pass through all the rotations, so the guard ends the loop when a
        // piece does not turn as it should.
        for (int guard = 0; piece.GetRotation() != rotation && guard < 4; ++guard) {
            pipes->TurnPiece(piece);
            // Long enough for a turn to play out, as the test of single turns checks, so the next
            // click meets a settled piece.
            Frames(25);
        }
    }
    // A piece without a tint animation reports -1 in each channel. No colour used in these tests
    // has that value, so "untinted" cannot be confused with a tint.
    KS50::TVec3 Tint(const PipePiece& piece) {
        const KeyedAnimation::Ptr tint = pipes->GetPieceSet(piece)->GetAnimation(AnimationType::atTint);
        return tint ? tint->GetValue() : KS50::TVec3(-1, -1, -1);
    }
    // The valve's check (its picture's per-pixel hit needs a real renderer,
    // which the game check's rounds have).
    void Valve() { pipes->CheckAndFinish(false); }

    boost::shared_ptr<PipeSurface> pipes;
};

}  // namespace

TEST_F(PipeSurfaceTest, PiecesAreClonesOfTheirTemplatesAtTheirCells) {
    PipeBoard& board = pipes->GetBoard();
    // The sample's filler budget is 20 and its board has room for them all, so the pieces are the
    // path plus 20.
    EXPECT_EQ(board.GetPieces().size(), board.GetPath().size() + 20);
    VisualItemSetList templates;
    pipes->GetVisualItemManager()->CollectSetsContaining(templates, "must", nullptr);
    size_t clones = 0;
    // The clones carry the clone counter after the template's name.
    const size_t prefix = std::string("pipes_sample_cl_pipemustr").size();
    for (VisualItemSet* set : templates) clones += std::string(set->GetName().c_str()).rfind('_') > prefix;
    EXPECT_EQ(clones, board.GetPieces().size());
    for (PipePiece* piece : board.GetPieces()) {
        VisualItemSet* set = pipes->GetPieceSet(*piece);
        ASSERT_TRUE(set);
        EXPECT_TRUE(set->IsEnabled());
        // The picture must lie exactly where the rules put the piece, because clicks and traces
        // work on the rules' cells.
        EXPECT_EQ(set->GetCurrentImage()->GetPosition(true), KS50::TVec2(piece->GetX(), piece->GetY()));
        const std::string name = set->GetName().c_str();
        EXPECT_NE(name.find(std::string("pipes_sample_cl_pipemustr") + piece->GetTemplateWord()),
                  std::string::npos)
            << name;
    }
    // The template itself must stay hidden, or it would be drawn beside its clones.
    EXPECT_FALSE(
        pipes->GetVisualItemManager()->GetSet("pipes_sample_cl_pipemustrcorner1", false)->IsEnabled());
    EXPECT_FALSE(pipes->GetVisualItemManager()->GetSet("pipes_sample_rg_valveregion", false)->IsEnabled());
}

TEST_F(PipeSurfaceTest, ATurnPlaysToTheNextQuarterAndSettlesThere) {
    int checked = 0;
    for (PipePiece* piece : pipes->GetBoard().GetPieces()) {
        // Eight pieces are enough and keep the number of played frames down.
        if (checked++ >= 8) break;
        // Five turns go once round and one further, so the step from rotation 3 to 0 is always
        // among them.
        for (int turn = 0; turn < 5; ++turn) {
            const uint32_t next = (piece->GetRotation() + 1) % 4;
            pipes->TurnPiece(*piece);
            // The rules turn at once while the picture follows over the next frames, so a check of
            // the path in between already sees the new rotation.
            EXPECT_EQ(piece->GetRotation(), next);
            EXPECT_FALSE(pipes->IsSettled(*piece));
            Frames(25);
            ASSERT_TRUE(pipes->IsSettled(*piece));
            const KeyedAnimation::Ptr rotation =
                pipes->GetPieceSet(*piece)->GetAnimation(AnimationType::atRotation);
            rotation->Update(true);
            EXPECT_FALSE(rotation->GetSequencer()->IsRunning());
            // Adding 720 first keeps the dividend positive, since fmod keeps its sign. A clockwise
            // quarter is a negative angle: rotation 1 expects 720 - 90 = 630, which leaves 270,
            // and rotation 0 leaves 0.
            const float angle = std::fmod(rotation->GetValueX() + 720.0f, 360.0f);
            EXPECT_NEAR(angle, std::fmod(720.0f - 90.0f * float(next), 360.0f), 0.01f)
                << "kind " << piece->GetKind() << " rotation " << next;
        }
    }
}

TEST_F(PipeSurfaceTest, TheValveFailsOnABrokenPathAndWinsOnTheSolvedOne) {
    PipeBoard& board = pipes->GetBoard();
    // Break the path at its second piece, the rest solved.
    board.Solve();
    PipePiece& broken = *board.GetPath()[1];
    broken.SetRotation((broken.GetRotation() + (broken.GetKind() == PipePiece::kStraight ? 1 : 2)) % 4);
    GameState::Instance().SetJewels(980);
    // A failing check leaves the puzzle open and queues the reset question. The first piece was
    // still reached and turns red, while the broken one, outside the trace, gets no tint.
    Valve();
    EXPECT_FALSE(pipes->IsFinished());
    EXPECT_EQ(Queued(), (Lines{"1000 Reset();"}));
    ASSERT_EQ(board.GetTracedPath().size(), 1u);
    EXPECT_EQ(Tint(*board.GetPath()[0]), KS50::TVec3(1, 0, 0));
    EXPECT_EQ(Tint(*board.GetPath()[1]), KS50::TVec3(-1, -1, -1));
    EXPECT_TRUE(sounds.empty());

    // Clicked into place, the path wins.
    GameState::Instance().GetDelayedCalls().clear();
    // Goes through TurnPiece and not Solve, so the win is reached the way a player reaches it.
    for (PipePiece* piece : board.GetPath()) TurnTo(*piece, piece->GetSolvedRotation());
    Valve();
    EXPECT_TRUE(pipes->IsFinished());
    // The whole path is traced now, and blue replaces the red that the first piece got from the
    // failed check.
    for (PipePiece* piece : board.GetPath()) EXPECT_EQ(Tint(*piece), KS50::TVec3(0, 0, 1));
    EXPECT_EQ(Queued(), (Lines{"6000 ResetPipes();",
                               "1000 SpawnParticles(512.000000,307.000000,1,\"particles/"
                               "message_puzzlecompleted.lua\",4500,4500)",
                               "5000 LeaveBackFrom(\"pipes_sample\");"}));
    EXPECT_TRUE(Logged("LEAVING BACK FROM PP: pipes_sample"));
    EXPECT_EQ(State("pipes_sample_toggle"), 5000u);
    EXPECT_EQ(State("pipes_sample_minigame"), 5000u);
    // The failed check and the win both lie between setting 980 and this read, so a reward given
    // for the failure would show here as well.
    EXPECT_EQ(GameState::Instance().GetJewels(), 999u);
    // Finished, the board ignores presses until a new one is built.
    sounds.clear();
    bool handled = false;
    pipes->OnMouseDown(kValve, handled);
    pipes->OnMouseUp(kValve, handled);
    EXPECT_TRUE(sounds.empty());
    // The call the win has queued, run at once instead of waiting for its delay.
    Lua("ResetPipes()");
    EXPECT_FALSE(pipes->IsFinished());
    EXPECT_EQ(pipes->GetBoard().GetTracedPath().size(), 0u);
}

TEST_F(PipeSurfaceTest, TheResetQuestionScramblesOrRebuilds) {
    PipeBoard& board = pipes->GetBoard();
    // A check on the fresh board tints the pieces the flow reaches, if there are any, so that Yes
    // has something to clear.
    Valve();
    Lua("Reset()");
    // The question comes up over the following frames, so the dialogue is looked for after them.
    Frames(2);
    const boost::shared_ptr<DialogueSurface> dialogue =
        Container().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
    ASSERT_TRUE(dialogue);
    YesNoContent* question = dynamic_cast<YesNoContent*>(dialogue->GetContent());
    ASSERT_TRUE(question);
    // No string table here: the labels stand.
    EXPECT_EQ(std::string(question->GetTitle().c_str()), "pipes@dtl@reset");
    // Yes: the same pieces, untinted and white.
    const std::vector<PipePiece*> before = board.GetPieces();
    question->OnYes(ItemButton::Ptr());
    EXPECT_TRUE(board.GetPieces() == before);
    for (PipePiece* piece : board.GetPieces())
        EXPECT_FALSE(pipes->GetPieceSet(*piece)->GetAnimation(AnimationType::atTint)) << piece->GetKind();
    // No: a new board.
    Lua("Reset()");
    Frames(2);
    // Fetched again, because the content from the first question need not be the one shown now.
    question = dynamic_cast<YesNoContent*>(dialogue->GetContent());
    ASSERT_TRUE(question);
    question->OnNo(ItemButton::Ptr());
    // The old pointers may lead nowhere after the rebuild, so they are compared and not followed.
    EXPECT_FALSE(board.GetPieces() == before);
}

TEST_F(PipeSurfaceTest, ASkipSolvesWithoutRewardsOrGuide) {
    GameState::Instance().SetJewels(10);
    // Leaves the puzzle by the same log line and toggle state as a win, but the jewels stay at 10
    // and no finish entries are logged.
    pipes->SolveAndSkip();
    EXPECT_TRUE(pipes->IsFinished());
    EXPECT_EQ(GameState::Instance().GetJewels(), 10u);
    EXPECT_TRUE(Logged("LEAVING BACK FROM PP: pipes_sample"));
    EXPECT_EQ(State("pipes_sample_toggle"), 5000u);
    for (const std::string& line : log) EXPECT_EQ(line.find("finish entries"), std::string::npos) << line;
    // The skip must really turn the pieces, not just mark the puzzle finished.
    EXPECT_TRUE(pipes->GetBoard().Trace());
}
