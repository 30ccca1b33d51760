// The token puzzle on its sample board: the dealt cells and the stacked
// tokens, a drag opening the stack, drops that satisfy a kind or not, the
// completion of a win, a skip and the reset question.
#include <gtest/gtest.h>

#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/minigame/PuzzleTestKit.h"
#include "implementation/surfaces/minigame/TokenPlacingSurface.h"

using namespace lantern_works;
using puzzle_test::Lines;

namespace {

class TokenPlacingSurfaceTest : public puzzle_test::PuzzleTest {
protected:
    void SetUp() override {
        PuzzleTest::SetUp();
        tokens = OpenPuzzle<TokenPlacingSurface>("tokens_sample");
        ASSERT_TRUE(tokens);
        log.clear();
        sounds.clear();
    }
    void TearDown() override {
        tokens.reset();
        PuzzleTest::TearDown();
    }
    KS50::TVec2 Centre(uint32_t kind, uint32_t instance) {
        return tokens->GetInstances(kind)[instance]->GetCurrentImage()->GetPosition(false);
    }
    // Takes the kind by its first token's centre and lets go with that
    // token at its target plus the miss.
    void Drop(uint32_t kind, const KS50::TVec2& miss = KS50::TVec2(0, 0)) {
        const KS50::TPoint press = ToPoint(Centre(kind, 0));
        tokens->Take(kind, 0, press);
        bool handled = false;
        const KS50::TPoint to = ToPoint(tokens->GetTarget(kind, 0) + miss);
        tokens->OnMouseMove(to, handled);
        tokens->OnMouseUp(to, handled);
    }
    void WinAllBut(uint32_t last) {
        for (uint32_t k = 0; k < tokens->GetKindCount(); ++k)
            if (k != last) Drop(k);
    }

    boost::shared_ptr<TokenPlacingSurface> tokens;
};

}  // namespace

TEST_F(TokenPlacingSurfaceTest, TheSampleDealsTenCellsToThreeKindsStackedAtHome) {
    ASSERT_EQ(tokens->GetKindCount(), 3u);
    size_t total = 0;
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_LE(tokens->GetInstances(k).size(), 4u);
        total += tokens->GetInstances(k).size();
        for (uint32_t i = 0; i < tokens->GetInstances(k).size(); ++i) {
            EXPECT_TRUE(tokens->GetInstances(k)[i]->IsEnabled());
            EXPECT_EQ(Centre(k, i), tokens->GetHome(k));
        }
    }
    EXPECT_EQ(total, 10u);
    EXPECT_EQ(tokens->GetHome(1), KS50::TVec2(80, 160));
    EXPECT_FALSE(tokens->IsInputBlocked());
    EXPECT_TRUE(tokens->IsKindOf(SurfaceKind::kTokenPlacingSurface));
    EXPECT_TRUE(tokens->IsKindOf(SurfaceKind::kMiniGameSurface));
}

TEST_F(TokenPlacingSurfaceTest, ADragOpensTheStackIntoItsCellsShape) {
    const uint32_t k = 0;
    ASSERT_GE(tokens->GetInstances(k).size(), 2u);
    tokens->Take(k, 0, ToPoint(tokens->GetHome(k)));
    bool handled = false;
    // Past the left margin the tokens lie as their cells do.
    tokens->OnMouseMove(KS50::TPoint(600, 300), handled);
    const KS50::TVec2 shift = Centre(k, 1) - Centre(k, 0);
    EXPECT_EQ(shift, tokens->GetTarget(k, 1) - tokens->GetTarget(k, 0));
    // Halfway between the column (x 80) and the margin (x 120, just past the
    // tray), half open.
    tokens->OnMouseMove(KS50::TPoint(100, 300), handled);
    EXPECT_EQ(Centre(k, 1) - Centre(k, 0), shift * 0.5f);
    // Moves at the bottom strip do not drag.
    const KS50::TVec2 before = Centre(k, 0);
    tokens->OnMouseMove(KS50::TPoint(600, 590), handled);
    EXPECT_EQ(Centre(k, 0), before);
}

TEST_F(TokenPlacingSurfaceTest, AKindIsSatisfiedWithinFortyPixelsOnly) {
    Drop(0, KS50::TVec2(40, -40));
    EXPECT_TRUE(tokens->GetAssignment().satisfied[0]);
    Drop(0, KS50::TVec2(41, 0));
    EXPECT_FALSE(tokens->GetAssignment().satisfied[0]);
    Drop(0);
    EXPECT_TRUE(tokens->GetAssignment().satisfied[0]);
    EXPECT_EQ(sounds, (Lines{"bp_tokens_take", "bp_tokens_place", "bp_tokens_take", "bp_tokens_place",
                             "bp_tokens_take", "bp_tokens_place"}));
}

TEST_F(TokenPlacingSurfaceTest, AWinRunsTheTokensCompletion) {
    GameState::Instance().SetJewels(980);
    WinAllBut(2);
    EXPECT_TRUE(Queued().empty());
    log.clear();
    sounds.clear();
    Drop(2);
    EXPECT_TRUE(tokens->IsInputBlocked());
    EXPECT_FALSE(tokens->IsFinished());
    for (uint32_t k = 0; k < 3; ++k)
        for (uint32_t i = 0; i < tokens->GetInstances(k).size(); ++i)
            EXPECT_EQ(Centre(k, i), tokens->GetTarget(k, i));
    EXPECT_EQ(sounds, (Lines{"bp_tokens_take", "bp_tokens_place", "bp_win"}));
    EXPECT_EQ(Queued(), (Lines{"1000 SpawnParticles(512.000000,307.000000,1,\"particles/"
                               "message_puzzlecompleted.lua\",4500,4500)",
                               "5000 LeaveBackFrom(\"tokens_sample\");"}));
    EXPECT_TRUE(Logged("LEAVING BACK FROM TP: tokens_sample"));
    EXPECT_EQ(State("tokens_sample_toggle"), 5000u);
    EXPECT_EQ(State("tokens_sample_minigame"), 5000u);
    EXPECT_EQ(GameState::Instance().GetJewels(), 999u);
    // Input stays blocked: a press takes nothing.
    sounds.clear();
    bool handled = false;
    tokens->OnMouseDown(ToPoint(tokens->GetTarget(0, 0)), handled);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(TokenPlacingSurfaceTest, ASkipFinishesWithoutRewards) {
    GameState::Instance().SetJewels(10);
    tokens->SolveAndSkip();
    EXPECT_TRUE(tokens->IsFinished());
    EXPECT_EQ(GameState::Instance().GetJewels(), 10u);
    EXPECT_TRUE(Logged("LEAVING BACK FROM TP: tokens_sample"));
    EXPECT_EQ(State("tokens_sample_toggle"), 5000u);
    EXPECT_EQ(sounds, (Lines{"bp_tokens_place", "bp_win"}));
    EXPECT_EQ(tokens->GetTarget(1, 0), Centre(1, 0));
}

TEST_F(TokenPlacingSurfaceTest, TheResetQuestionKeepsOrDealsTheCells) {
    Drop(0, KS50::TVec2(200, 0));
    const TokenRules::Assignment before = tokens->GetAssignment();
    tokens->OnTimeOut();
    Frames(2);
    YesNoContent* question = ShownQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(std::string(question->GetTitle().c_str()), "tokens@dtl@reset");
    // Yes: the same deal, the tokens back home.
    question->OnYes(ItemButton::Ptr());
    EXPECT_EQ(tokens->GetAssignment().cells, before.cells);
    for (uint32_t i = 0; i < tokens->GetInstances(0).size(); ++i) EXPECT_EQ(Centre(0, i), tokens->GetHome(0));
    // No: a new deal (the seed source counts on, so it differs).
    bool differs = false;
    for (int round = 0; round < 5 && !differs; ++round) {
        tokens->OnTimeOut();
        Frames(2);
        question = ShownQuestion();
        ASSERT_TRUE(question);
        question->OnNo(ItemButton::Ptr());
        differs = tokens->GetAssignment().cells != before.cells;
    }
    EXPECT_TRUE(differs);
}
