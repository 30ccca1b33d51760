// The scrolling puzzle over a location whose area of its name is a parallax
// area, with a real dialogue layer and the sample dialog folders: the first
// reset, the start request, the intro and its close, the run, the presses
// during it, the evaluation's count, and a surface destroyed while its dialog
// shows.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/lo/ScrollingPuzzleRequest.h"
#include "implementation/EntryHooks.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/ScrollingPuzzleEvaluationContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleSurface.h"
#include "tests/implementation/minigame/MiniGameTestKit.h"

using namespace lantern_works;
using KS50::TPoint;

namespace {

const char kPuzzleShore[] =
    "{ { LogicalItems = {"
    "  { item = 'shore', items = { 'shell', 'shell2' }, states = { { state = 3500, paralax = true } } },"
    "  { item = 'shell', states = { { state = 1 } } },"
    "  { item = 'shell2', states = { { state = 1 } } },"
    "  { item = 'shore_startplacement', states = { { state = 4001 }, { state = 5 } } },"
    "} } }";

// An inventory entry without icons (none are served here).
InventoryContainer::EntryPtr Carried(const char* name) {
    static EntryHooks quiet;
    EntryHooks* before = InstallEntryHooks(&quiet);
    InventoryContainer::EntryPtr entry(new InventoryEntry(name));
    InstallEntryHooks(before);
    return entry;
}

class ScrollingPuzzleSurfaceTest : public minigame_test::MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        dialog_test::ServeDataFolder("dialog/specializations");
        dialog_test::ServeDataFolder("scripts/dialogue_contents");
        dialog_test::ServeDataFolder("images");
        dialog_test::ServeDataFolder("surfaces/dialogue");
        game_test::ServeFile(
            "t/dialogue.lua",
            "SurfaceInfo = { ContainerSurfaceType = 10, Visible = false,"
            " Load = { SurfaceType = 'dialogue_surface', SurfaceRoot = 'surfaces/dialogue/' } }");
        game_test::ServeFile(
            "scripts/surfaces/scrolling_puzzle_surface.lua",
            "surface = { scrolling_settings = { scene_timer = 4321, placing_item = 'shell' } }");
        Open();
        LowerScrollingPuzzleStart();
    }
    void TearDown() override {
        surface.reset();
        LowerScrollingPuzzleStart();
        MiniGameTest::TearDown();
    }
    ScrollingPuzzleSurface& Make() {
        Flow(kPuzzleShore);
        surface = boost::make_shared<ScrollingPuzzleSurface>("t/");
        surface->SetName("shore");
        surface->SetRectangle(KS50::TRect(0, 0, 1024, 768));
        surface->Initialize();
        PuzzleLogicalSequence::GetInstance()->GetCurrentBlock()->AttachAreas("shore", true, surface.get());
        return *surface;
    }
    // A new puzzle whose run has started: the intro came and was closed.
    ScrollingPuzzleSurface& Running() {
        ScrollingPuzzleSurface& puzzle = Make();
        puzzle.ResetParalax();
        puzzle.Update();
        RaiseScrollingPuzzleStart();
        puzzle.Update();
        CloseDialogue();
        puzzle.Update();
        return puzzle;
    }
    DialogueSurface& Dialogue() {
        return *Container().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
    }
    // Updates until the dialogue layer has come in, then closes it and
    // updates until it has gone; at most 200 updates each.
    void CloseDialogue() {
        for (int i = 0; i < 200 && Dialogue().GetVisibility() != SurfaceVisibility::kShown; ++i) Frame();
        Dialogue().RequestClose();
        for (int i = 0; i < 200 && Dialogue().GetVisibility() != SurfaceVisibility::kHidden; ++i) Frame();
    }
    void Frame() {
        Advance(16);
        windowManager->Update();
    }

    boost::shared_ptr<ScrollingPuzzleSurface> surface;
};

TEST_F(ScrollingPuzzleSurfaceTest, KindsAndSettings) {
    ScrollingPuzzleSurface& puzzle = Make();
    for (int32_t kind : {0, 1, 2, 19, 20}) EXPECT_TRUE(puzzle.IsKindOf(kind)) << kind;
    EXPECT_FALSE(puzzle.IsKindOf(21));
    EXPECT_EQ(puzzle.GetSceneTimer(), 4321u);
    EXPECT_STREQ(puzzle.GetPlacingItem().c_str(), "shell");
    EXPECT_STREQ(puzzle.GetLuaOnEnd().c_str(), "");
}

// The first reset keeps the inventory open for what may be placed: opened when
// it holds something, left closed when it is empty.
class ScrollingPuzzleFirstResetTest : public ScrollingPuzzleSurfaceTest,
                                      public ::testing::WithParamInterface<bool> {};

TEST_P(ScrollingPuzzleFirstResetTest, OpensTheInventoryOnlyWhenItHoldsSomething) {
    const bool carried = GetParam();
    ScrollingPuzzleSurface& puzzle = Make();
    if (carried) GameState::Instance().GetInventory()->AddEntry(Carried("sample_gem"));
    puzzle.ResetParalax();
    log.clear();
    puzzle.Update();
    const std::vector<std::string> expected =
        carried ? std::vector<std::string>{"inventory hiding off", "inventory open forced"}
                : std::vector<std::string>{"inventory hiding off"};
    std::vector<std::string> inventory;
    for (const std::string& line : log)
        if (line.rfind("inventory ", 0) == 0) inventory.push_back(line);
    EXPECT_EQ(inventory, expected);
    EXPECT_FALSE(Dialogue().GetContent());
}

INSTANTIATE_TEST_SUITE_P(EmptyOrNot, ScrollingPuzzleFirstResetTest, ::testing::Values(false, true));

TEST_F(ScrollingPuzzleSurfaceTest, TheFirstResetOpensTheInventoryAndARestartIsTheFirstStartAgain) {
    ScrollingPuzzleSurface& puzzle = Make();
    GameState::Instance().GetInventory()->AddEntry(Carried("sample_gem"));
    puzzle.ResetParalax();
    log.clear();
    puzzle.Update();
    EXPECT_TRUE(Took("inventory open forced"));
    EXPECT_FALSE(Dialogue().GetContent());
    EXPECT_EQ(ScriptHelper::Current()->GetLOState("shore_startplacement"), 5u);
    EXPECT_TRUE(GameState::Instance().IsMisplacedBlocking());

    // The start request: no door animation here, so the intro shows at once.
    RaiseScrollingPuzzleStart();
    puzzle.Update();
    EXPECT_FALSE(IsScrollingPuzzleStartRaised());
    EXPECT_EQ(Dialogue().GetContent(), puzzle.GetIntro());
    EXPECT_TRUE(puzzle.IsIntroOpen());
    // Leaving with the intro open keeps the search blocked.
    puzzle.Deactivate();
    EXPECT_TRUE(GameState::Instance().IsMisplacedBlocking());

    // Its close counts in at the next update; without "ReadyGo" the run starts at once.
    CloseDialogue();
    EXPECT_TRUE(puzzle.IsIntroOpen());
    puzzle.Update();
    EXPECT_FALSE(puzzle.IsIntroOpen());
    EXPECT_TRUE(puzzle.IsPuzzleRunning());
    EXPECT_EQ(GameState::Instance().GetActiveTimer(), 3u);
    EXPECT_EQ(GameState::Instance().GetTimer(3), 4321u);
    EXPECT_FALSE(GameState::Instance().IsMisplacedBlocking());

    // A restart after the played run (a few seconds of it, two picks) is the
    // first start again: the inventory, no intro and no run until the start
    // request, the clock full and nothing found.
    ScriptHelper::Current()->SetLOState("shell", 3);
    hud.SetScrollingPuzzleCounter(1);
    GameState::Instance().SetTimer(3, 1200);
    puzzle.ResetParalax();
    log.clear();
    for (int i = 0; i < 30; ++i) puzzle.Update();
    EXPECT_FALSE(puzzle.IsPuzzleRunning());
    EXPECT_FALSE(puzzle.IsIntroOpen());
    EXPECT_EQ(Dialogue().GetVisibility(), SurfaceVisibility::kHidden);
    EXPECT_TRUE(Took("inventory open forced"));
    EXPECT_TRUE(GameState::Instance().IsMisplacedBlocking());
    EXPECT_EQ(GameState::Instance().GetActiveTimer(), 0u);
    EXPECT_EQ(GameState::Instance().GetTimer(3), 4321u);
    EXPECT_EQ(hud.GetScrollingPuzzleCounter(), 0);
    EXPECT_NE(ScriptHelper::Current()->GetLOState("shell"), 3u);
    RaiseScrollingPuzzleStart();
    puzzle.Update();
    EXPECT_EQ(Dialogue().GetContent(), puzzle.GetIntro());
    CloseDialogue();
    puzzle.Update();
    EXPECT_TRUE(puzzle.IsPuzzleRunning());
    EXPECT_EQ(GameState::Instance().GetTimer(3), 4321u);
}

TEST_F(ScrollingPuzzleSurfaceTest, APressDuringTheRunWaitsForTheNextUpdateAndTheLastOneCounts) {
    ScrollingPuzzleSurface& puzzle = Running();
    ASSERT_TRUE(puzzle.IsPuzzleRunning());
    bool handled = false;
    puzzle.OnMouseDown(TPoint(10, 20), handled);
    puzzle.OnMouseDown(TPoint(30, 40), handled);
    EXPECT_EQ(puzzle.GetPressPoint().x, 30);
    EXPECT_EQ(puzzle.GetPressPoint().y, 40);
}

TEST_F(ScrollingPuzzleSurfaceTest, TheEvaluationCountsThePicksEvenWhenTheHudCounterWasShownAnew) {
    // picked: shells picked in the run; hud: what the HUD's counter holds at
    // the time-up (0 once a mode change has shown it anew).
    const struct {
        unsigned picked;
        int32_t hud;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {2, 2}};
    for (const auto& row : cases) {
        SCOPED_TRACE("picked " + std::to_string(row.picked) + ", hud " + std::to_string(row.hud));
        ScrollingPuzzleSurface& puzzle = Running();
        ASSERT_TRUE(puzzle.IsPuzzleRunning());
        const char* const shells[] = {"shell", "shell2"};
        for (unsigned i = 0; i < row.picked; ++i) ScriptHelper::Current()->SetLOState(shells[i], 3);
        hud.SetScrollingPuzzleCounter(row.hud);
        puzzle.TimeUp();
        ASSERT_EQ(Dialogue().GetContent(), static_cast<DialogueContent*>(puzzle.GetEvaluation()));
        EXPECT_EQ(puzzle.GetEvaluation()->GetCount().GetCounterTarget(), row.picked);
        EXPECT_EQ(hud.GetScrollingPuzzleCounter(), int32_t(row.picked));
        CloseDialogue();
        surface.reset();
        PuzzleLogicalSequence::Destroy();
    }
}

TEST_F(ScrollingPuzzleSurfaceTest, ASurfaceGoneWhileItsDialogShowsLeavesNothingBehind) {
    for (bool evaluation : {false, true}) {
        SCOPED_TRACE(evaluation ? "evaluation" : "intro");
        ScrollingPuzzleSurface& puzzle = Make();
        puzzle.ResetParalax();
        puzzle.Update();
        RaiseScrollingPuzzleStart();
        puzzle.Update();
        if (evaluation) {
            CloseDialogue();
            puzzle.Update();
            puzzle.TimeUp();
            EXPECT_EQ(Dialogue().GetContent(), static_cast<DialogueContent*>(puzzle.GetEvaluation()));
        }
        surface.reset();
        PuzzleLogicalSequence::Destroy();
        EXPECT_FALSE(Dialogue().GetContent());
        // The layer's close reaches no handler of the surface.
        CloseDialogue();
        EXPECT_EQ(Dialogue().GetVisibility(), SurfaceVisibility::kHidden);
    }
}

}  // namespace
