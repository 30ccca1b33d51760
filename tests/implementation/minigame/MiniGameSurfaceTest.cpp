// The mini-game frame through a game that notes its hooks, in a game window
// with a flow, a recording HUD and a recording guide.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "engine/core/GameFunctions.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "implementation/ZoominSurface.h"
#include "tests/implementation/minigame/MiniGameTestKit.h"

using namespace lantern_works;
using minigame_test::Lines;
using minigame_test::NotingGame;

namespace {

// The listed location the boards are named after (index 1).
const char* const kListedBoard = "welcome";

class MiniGameSurfaceTest : public minigame_test::MiniGameTest {
protected:
    // Made directly rather than by the factory, so the game belongs to no container unless a test
    // adds it, and its hooks write to the fixture's log.
    boost::shared_ptr<NotingGame> Game(const char* name = kListedBoard) {
        const boost::shared_ptr<NotingGame> game = boost::make_shared<NotingGame>("game/", &log);
        game->SetName(name);
        return game;
    }
    // The info-window calls queued so far.
    Lines Queued() {
        Lines statements;
        // Each delayed call becomes "statement @duration", so one string comparison covers both
        // the script text and its duration.
        for (const auto& call : GameState::Instance().GetDelayedCalls())
            statements.push_back(std::string(call.second.statement.c_str()) + " @" +
                                 std::to_string(call.second.duration));
        return statements;
    }
};

TEST_F(MiniGameSurfaceTest, NewBoardIsBlockedAndIdleUntilTheGameUnblocksIt) {
    const boost::shared_ptr<NotingGame> game = Game();
    EXPECT_TRUE(game->IsInputBlocked());
    EXPECT_FALSE(game->IsRunning());
    EXPECT_FALSE(game->IsFirstVisitShown());
    EXPECT_EQ(52u, game->GetCellSize());
    EXPECT_EQ(600u, game->GetBoardTime());
    EXPECT_EQ(nullptr, game->GetConfig());
    game->UnblockInput();
    EXPECT_FALSE(game->IsInputBlocked());
    game->BlockInput();
    EXPECT_TRUE(game->IsInputBlocked());
    game->SetBoardTime(240);
    EXPECT_EQ(240u, game->GetBoardTime());
    // The board owns its table.
    game->SetConfig(Table("{ board_time = 240 }"));
    ASSERT_NE(nullptr, game->GetConfig());
    EXPECT_EQ(240.0, game->GetConfig()->GetNumber("board_time", 0));
}

TEST_F(MiniGameSurfaceTest, KindsOfTheFrame) {
    const boost::shared_ptr<NotingGame> game = Game();
    const ZoominSurface zoomin("zoom/");
    const struct {
        int32_t kind;
        bool game;
    } cases[] = {{SurfaceKind::kMiniGameSurface, true},   {SurfaceKind::kGameplaySurface, true},
                 {SurfaceKind::kVisualItemSurface, true}, {SurfaceKind::kBasicSurface, true},
                 {SurfaceKind::kZoominSurface, false},    {SurfaceKind::kParalaxSurface, false},
                 {SurfaceKind::kJBSurface, false}};
    // A mini-game answers to its own kind and those of its bases, but not to the zoom-in and
    // parallax kinds nor to the more special jewel board.
    for (const auto& c : cases) EXPECT_EQ(c.game, game->IsKindOf(c.kind)) << c.kind;
    EXPECT_FALSE(zoomin.IsKindOf(SurfaceKind::kMiniGameSurface));
}

TEST_F(MiniGameSurfaceTest, ShowRunsTheHooksEvenWhenIgnored) {
    const boost::shared_ptr<NotingGame> game = Game();
    // Shown from construction: the base ignores the show, the hook runs.
    game->Show(true);
    EXPECT_EQ(Lines{"started"}, log);
    EXPECT_TRUE(game->IsRunning());
    log.clear();
    // Set directly so that both Show(false) calls meet an already hidden surface; each still runs
    // the stop hook, hence two lines.
    game->SetVisibility(SurfaceVisibility::kHidden);
    game->Show(false);
    game->Show(false);
    EXPECT_EQ((Lines{"stopped", "stopped"}), log);
    EXPECT_FALSE(game->IsRunning());
}

// TimeUp keeps no memory of an earlier call, so two calls give two lines. The base CheckAndFinish
// returns true for either argument.
TEST_F(MiniGameSurfaceTest, TimeUpTimesOutOncePerCallAndTheBaseAlwaysFinishes) {
    const boost::shared_ptr<NotingGame> game = Game();
    game->TimeUp();
    EXPECT_EQ(Lines{"time out"}, log);
    game->TimeUp();
    EXPECT_EQ((Lines{"time out", "time out"}), log);
    EXPECT_TRUE(game->CheckAndFinish(true));
    EXPECT_TRUE(game->CheckAndFinish(false));
}

// The once-only mark lives in the object, not in the game state: a second Activate of one board
// leaves the queue at one call, while a new board of the same name adds another, since queuing
// does not mark the location visited.
TEST_F(MiniGameSurfaceTest, FirstVisitQueuesTheInfoWindowOncePerObject) {
    Open();
    // The flow's screen is no surface of the window: the call waits in the
    // game state.
    Flow();
    const boost::shared_ptr<NotingGame> game = Game();
    game->Activate();
    // For "welcome" the expected entry is ShowInfoWindow("welcome",false, false, "") @1000; the
    // spacing has to match the queued statement exactly.
    const std::string queued =
        std::string("ShowInfoWindow(\"") + kListedBoard + "\",false, false, \"\") @1000";
    EXPECT_EQ(Lines{queued}, Queued());
    EXPECT_TRUE(game->IsFirstVisitShown());
    // Every activation closes the inventory bar.
    EXPECT_TRUE(Took("inventory close forced"));
    game->Activate();
    EXPECT_EQ(Lines{queued}, Queued());
    EXPECT_TRUE(Took("inventory close forced"));
    // A second board of the name asks again while the location is unvisited.
    const boost::shared_ptr<NotingGame> second = Game();
    second->Activate();
    EXPECT_EQ((Lines{queued, queued}), Queued());
}

// When nothing is queued the board's shown mark stays false, so a later activation can ask again.
TEST_F(MiniGameSurfaceTest, VisitedOrUnlistedBoardQueuesNothingAndAsksAgainLater) {
    Open();
    Flow();
    GameState& state = GameState::Instance();
    state.MarkVisited(state.GetLocationIndex(kListedBoard));
    const boost::shared_ptr<NotingGame> game = Game();
    game->Activate();
    EXPECT_TRUE(Queued().empty());
    EXPECT_FALSE(game->IsFirstVisitShown());
    EXPECT_TRUE(Took("inventory close forced"));
    // Without a flow nothing is queued, and the bar still closes.
    PuzzleLogicalSequence::Destroy();
    const boost::shared_ptr<NotingGame> other = Game("map");
    other->Activate();
    EXPECT_TRUE(Queued().empty());
    EXPECT_FALSE(other->IsFirstVisitShown());
    EXPECT_TRUE(Took("inventory close forced"));
}

TEST_F(MiniGameSurfaceTest, SolveAndSkipFinishesEveryGuideEntry) {
    Open();
    const boost::shared_ptr<NotingGame> game = Game();
    log.clear();
    // The qualified call goes past NotingGame's override, so the log holds just what the base
    // does: ask the guide to finish entries of kind 0.
    game->MiniGameSurface::SolveAndSkip();
    EXPECT_EQ(Lines{"finish entries 0"}, log);
}

TEST_F(MiniGameSurfaceTest, SkipCurrentTopMinigameActsOnAMiniGameOnly) {
    Open();
    const boost::shared_ptr<NotingGame> game = Game();
    // The kit's layers take container types 1, 2, 3 and 10, so type 4 holds this game alone.
    game->SetContainerType(ContainerSurfaceType::Type(4));
    Container().AddSurface(game);
    const struct {
        ContainerSurfaceType::Type top;
        bool skipped;
    } cases[] = {{ContainerSurfaceType::kScene, false},
                 {ContainerSurfaceType::Type(4), true},
                 {ContainerSurfaceType::kZoomin, false}};
    for (const auto& c : cases) {
        // The types are pushed on top of each other without a pop, so each case replaces the top
        // that SkipCurrentTopMinigame looks at. The scene and zoom-in layers hold no mini-game
        // here and must be passed over.
        Container().PushActiveType(c.top);
        log.clear();
        SkipCurrentTopMinigame();
        EXPECT_EQ(c.skipped, Took("solve and skip")) << c.top;
    }
}

}  // namespace
