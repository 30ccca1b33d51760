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
    // Takes the kind by its token i where that lies, moves the pointer along
    // the path and lets go at its last point.
    void DragAndDrop(uint32_t kind, uint32_t i, const std::vector<KS50::TPoint>& path) {
        tokens->Take(kind, i, ToPoint(Centre(kind, i)));
        bool handled = false;
        for (const KS50::TPoint& point : path) tokens->OnMouseMove(point, handled);
        tokens->OnMouseUp(path.back(), handled);
    }
    std::vector<KS50::TVec2> Centres(uint32_t kind) {
        std::vector<KS50::TVec2> centres;
        for (uint32_t i = 0; i < tokens->GetInstances(kind).size(); ++i) centres.push_back(Centre(kind, i));
        return centres;
    }
    std::vector<KS50::TVec2> AtHome(uint32_t kind) {
        return std::vector<KS50::TVec2>(tokens->GetInstances(kind).size(), tokens->GetHome(kind));
    }
    // Each token as far from token i, at the point, as their cells are.
    std::vector<KS50::TVec2> Shape(uint32_t kind, uint32_t i, const KS50::TVec2& at) {
        std::vector<KS50::TVec2> centres;
        for (uint32_t n = 0; n < tokens->GetInstances(kind).size(); ++n)
            centres.push_back(at + tokens->GetTarget(kind, n) - tokens->GetTarget(kind, i));
        return centres;
    }
    // The kind dealt the board cell (row, column), 0-based, and its token for it.
    std::pair<uint32_t, uint32_t> TokenFor(uint32_t row, uint32_t column) {
        const TokenRules::Assignment& deal = tokens->GetAssignment();
        const uint32_t kind = deal.cells[row][column] - 2;
        for (uint32_t i = 0; i < deal.targets[kind].size(); ++i)
            if (deal.targets[kind][i] == TokenRules::Cell{row, column}) return {kind, i};
        ADD_FAILURE() << "no token for " << row << "," << column;
        return {kind, 0};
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
    // A kind whose whole shape, one cell on in some direction, covers cells too.
    const KS50::TVec2 directions[] = {KS50::TVec2(1, 0), KS50::TVec2(-1, 0), KS50::TVec2(0, 1),
                                      KS50::TVec2(0, -1)};
    const TokenRules::Assignment& deal = tokens->GetAssignment();
    uint32_t k = 0;
    KS50::TVec2 along(0, 0);
    for (uint32_t kind = 0; kind < tokens->GetKindCount() && along == KS50::TVec2(0, 0); ++kind) {
        for (const KS50::TVec2& d : directions) {
            bool fits = !deal.targets[kind].empty();
            for (const TokenRules::Cell& cell : deal.targets[kind]) {
                const int32_t r = int32_t(cell.row) + int32_t(d.y), c = int32_t(cell.column) + int32_t(d.x);
                fits = fits && r >= 0 && c >= 0 && r < int32_t(deal.cells.size()) &&
                       c < int32_t(deal.cells[size_t(r)].size()) && deal.cells[size_t(r)][size_t(c)] != 0;
            }
            if (fits) {
                k = kind;
                along = d;
                break;
            }
        }
    }
    ASSERT_NE(along, KS50::TVec2(0, 0)) << "the deal leaves no kind a shift on the board";
    Drop(k, along * 40.0f);
    EXPECT_TRUE(tokens->GetAssignment().satisfied[k]);
    // 41 pixels on, each token lies on the next cell instead, and the flag goes.
    Drop(k, along * 41.0f);
    EXPECT_TRUE(tokens->IsOnBoard(k));
    EXPECT_EQ(Centres(k), Shape(k, 0, tokens->GetTarget(k, 0) + along * 41.0f));
    EXPECT_FALSE(tokens->GetAssignment().satisfied[k]);
    Drop(k);
    EXPECT_TRUE(tokens->GetAssignment().satisfied[k]);
    EXPECT_EQ(sounds, (Lines{"bp_tokens_take", "bp_tokens_place", "bp_tokens_take", "bp_tokens_place",
                             "bp_tokens_take", "bp_tokens_place"}));
}

// Where a kind let go may lie: each token on a free cell of the board. Let go
// anywhere else it goes back where it was taken from, in its own shape; let
// go in the tray (left of where a shape opens in full) it goes into its stack.
TEST_F(TokenPlacingSurfaceTest, ADropWhereTheKindCannotLieSendsItBack) {
    const std::pair<uint32_t, uint32_t> corner = TokenFor(0, 0);    // the top left cell (512, 232)
    const std::pair<uint32_t, uint32_t> belowGap = TokenFor(1, 2);  // (640, 296), below the gap (640, 232)
    const uint32_t a = corner.first, other = (a + 1) % tokens->GetKindCount();
    const KS50::TVec2 aCell = tokens->GetTarget(a, corner.second);
    enum Result { kLies, kHome, kBack };
    const struct {
        const char* what;
        bool aOnBoardFirst;  // the corner's kind put on its cells first
        uint32_t kind, token;
        std::vector<KS50::TPoint> path;
        Result result;
    } kCases[] = {
        {"off the board", false, a, corner.second, {KS50::TPoint(300, 500)}, kHome},
        // Moves at the bottom strip do not drag: the tokens stay closed above it.
        {"off the board, closed at the bottom", false, a, corner.second,
         {KS50::TPoint(300, 550), KS50::TPoint(600, 589), KS50::TPoint(600, 615)}, kHome},
        {"a token on the gap", false, belowGap.first, belowGap.second, {KS50::TPoint(640, 232)}, kHome},
        {"a token on another kind's cell", true, other, 0, {ToPoint(aCell)}, kHome},
        {"the board's edge", false, a, corner.second, {ToPoint(aCell + KS50::TVec2(0, -40))}, kLies},
        {"one past the board's edge", false, a, corner.second, {ToPoint(aCell + KS50::TVec2(0, -41))}, kHome},
        {"from the board, off it", true, a, corner.second, {KS50::TPoint(300, 500)}, kBack},
        {"from the board, the tray's edge", true, a, corner.second, {KS50::TPoint(120, 300)}, kBack},
        {"from the board, in the tray", true, a, corner.second, {KS50::TPoint(119, 300)}, kHome},
        {"from the stack, in the tray", false, a, corner.second, {KS50::TPoint(119, 300)}, kHome},
    };
    for (const auto& row : kCases) {
        SCOPED_TRACE(row.what);
        tokens->ResetBoard(false);
        if (row.aOnBoardFirst) {
            Drop(a);
            ASSERT_TRUE(tokens->IsOnBoard(a));
        }
        const std::vector<KS50::TVec2> before = Centres(row.kind);
        const std::vector<KS50::TVec2> others = Centres(row.kind == a ? other : a);
        DragAndDrop(row.kind, row.token, row.path);
        switch (row.result) {
            case kLies:
                EXPECT_EQ(Centres(row.kind), Shape(row.kind, row.token, ToVec2(row.path.back())));
                EXPECT_TRUE(tokens->IsOnBoard(row.kind));
                break;
            case kHome:
                EXPECT_EQ(Centres(row.kind), AtHome(row.kind));
                EXPECT_FALSE(tokens->IsOnBoard(row.kind));
                break;
            case kBack:
                EXPECT_EQ(Centres(row.kind), before);
                EXPECT_TRUE(tokens->IsOnBoard(row.kind));
                break;
        }
        // Only the edge's drop and the way back lie on the kind's own cells.
        EXPECT_EQ(tokens->GetAssignment().satisfied[row.kind], row.result != kHome);
        EXPECT_EQ(Centres(row.kind == a ? other : a), others);
        EXPECT_EQ(tokens->GetSelectedKind(), -1);
    }
}

TEST_F(TokenPlacingSurfaceTest, AKindSentBackDragsAgainInItsFullShapeUnderThePointer) {
    const uint32_t k = 1;
    ASSERT_GE(tokens->GetInstances(k).size(), 2u);
    DragAndDrop(k, 0, {KS50::TPoint(300, 550), KS50::TPoint(600, 589), KS50::TPoint(600, 615)});
    ASSERT_EQ(Centres(k), AtHome(k));
    tokens->Take(k, 0, ToPoint(tokens->GetHome(k)));
    bool handled = false;
    tokens->OnMouseMove(KS50::TPoint(400, 450), handled);
    EXPECT_EQ(Centres(k), Shape(k, 0, KS50::TVec2(400, 450)));
    // The pointer leaving the screen lets go of nothing: the kind goes back.
    tokens->OnMouseLeave();
    EXPECT_EQ(Centres(k), AtHome(k));
    EXPECT_EQ(tokens->GetSelectedKind(), -1);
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
