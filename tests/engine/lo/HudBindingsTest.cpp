// The scene API's HUD, guide, dialog and progress functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "SceneApiTestKit.h"
#include "engine/lo/SceneDialogs.h"
#include "implementation/TransitionBase.h"

using namespace lantern_works;
using scene_api_test::Lines;

namespace {

// A chapter item and the screen the chapter tally leads to.
const char kLocation[] =
    "{ { LogicalItems = {"
    "  { item = 'jb_ancientcity', states = { { state = 3500 } }, location = true },"
    "  { item = 'Whole_chapter_toggle', states = { { state = 4002 }, { state = 5000 } } },"
    "} } }";

// Each test starts with the flow running on kLocation and an empty log. The HUD, the sounds and
// the dialog makers write to that one log, so a test can compare what was heard, in order, with a
// single list.
class HudBindingsTest : public scene_api_test::SceneApiTest {
protected:
    // The base fixture has to be set up before Start can run the script. The log is cleared last,
    // so lines caused by starting don't count in a test.
    void SetUp() override {
        scene_api_test::SceneApiTest::SetUp();
        Start(kLocation);
        log.clear();
    }
    // Moves the toggle from its first state, 4002, to 5000, the state ShowChapterTally asks for.
    // Without this call the tally is refused with a status line.
    void ChapterDone() {
        PuzzleLogicalSequence::GetInstance()->FindItem("Whole_chapter_toggle")->SetState(5000, false);
    }
    // The dialogue layer has finished disappearing.
    void DialogueGone() { dialogue->GetDisappearTransition()->FireFinished(); }
    // Who listens to the end of the layer's disappearing (the layer itself does).
    size_t Listeners() { return dialogue->GetDisappearTransition()->GetFinishedEvent().size(); }
    // Fetched on each call and not kept, because the table test calls GameState::Create before
    // every case.
    GameState& State() { return GameState::Instance(); }
    // Searches the platform's trace for a part of a line. That trace is separate from the
    // fixture's log: ShowGuide is found here while the log stays empty, and log.clear() does not
    // touch it.
    static bool Logged(const std::string& line) {
        for (const std::string& each : TPlatformTestEnv::Log())
            if (each.find(line) != std::string::npos) return true;
        return false;
    }
};

// The cases share one flow and one script state. Only the game state and the log are renewed
// between them, so a case that changes the HUD or its layer has to put it back in its own check.
TEST_F(HudBindingsTest, TheProgressAndHudFunctions) {
    const struct {
        const char* name;
        std::function<void()> arrange;
        const char* statement;
        Lines heard;
        std::function<void()> check;
    } cases[] = {
        {"a jewel past 999 keeps 999 and still scores",
         [&] { State().SetJewels(999); },
         "JewelAdded()",
         {"jewels", "score"},
         [&] {
             // The jewel count stops at 999, but the jewel's 100 points are still added to the
             // score.
             EXPECT_EQ(State().GetJewels(), 999u);
             EXPECT_EQ(State().GetScore(), 100);
         }},
        {"a coin scores, chimes and shows in scene mode",
         [] {},
         "CoinAdded()",
         {"sound jb_gold_awarded", "coins shown", "score"},
         [&] { EXPECT_EQ(State().GetCoins(), 1u); }},
        {"a coin outside scene mode leaves the counters",
         [&] { hud.mode = 2; },
         "CoinAdded()",
         {"sound jb_gold_awarded"},
         [&] { hud.mode = 1; }},
        {"a special counts, chimes and shows the bonuses",
         [] {},
         "SpecialAdded()",
         {"specials", "sound jb_gold_awarded", "bonuses on"},
         [&] { EXPECT_EQ(State().GetBonusCounts()[5], 1); }},
        {"a message whose text is ##### shows nothing",
         [] {},
         "SetMessage('hidden') SetMessage('hello')",
         {"message hello"},
         [] {}},
        {"the bonus after the last one has no follower",
         [] {},
         "PremiumBonusComplete(18)",
         {},
         [&] {
             // Bonus 3 opens bonus 5, so 18 would open 20. Going through all the states shows that
             // nothing but 18 itself has changed.
             for (uint32_t i = 0; i < State().GetBonusStates().size(); ++i) {
                 EXPECT_EQ(State().GetBonusState(i), i == 18 ? 2u : 0u) << i;
             }
         }},
        {"a bonus opens the one two places on",
         [] {},
         "PremiumBonusComplete(3)",
         {},
         [&] {
             // 2 marks a completed bonus, 1 one that has been opened. Bonus 3 completes and 3 + 2
             // = 5 opens.
             EXPECT_EQ(State().GetBonusState(3), 2u);
             EXPECT_EQ(State().GetBonusState(5), 1u);
         }},
        {"the tally waits for the chapter to be done",
         [] {},
         "ShowChapterTally()",
         {"status Finish the chapter first."},
         [&] {
             // The toggle still rests in 4002, so the refusal comes before a content is set or the
             // dialogue layer becomes the active surface.
             EXPECT_EQ(dialogue->GetContent(), nullptr);
             EXPECT_EQ(Container().GetActiveSurfaceType(), ContainerSurfaceType::kScene);
         }},
        {"the shards of the chapter",
         [&] {
             // With chapter 3 and two shards the script gets "2/4" already marked up as bold text,
             // not a number. The statement keeps it in a global so that Eval can read it
             // afterwards.
             State().SetChapter(3);
             State().SetShards(2);
         },
         "shards = GetShardStatus()",
         {},
         [&] { EXPECT_EQ(Eval("shards"), "<b>2/4</b>"); }},
        {"a notebook section by its number",
         [] {},
         "SetNotebookSectionAvailable('12_harbour')",
         {},
         [&] {
             // The number is read from the leading digits, so '12_harbour' gives 12. The call
             // makes that page available and also turns the notebook to it.
             EXPECT_EQ(State().GetNotebookPages()[12], 1u);
             EXPECT_EQ(State().GetNotebookPage(), 12u);
         }},
        {"a notebook section past the pages changes nothing",
         [] {},
         "SetNotebookSectionAvailable('400') SetNotebookSectionAvailable('-1') "
         "SetNotebookSectionAvailable('x')",
         {},
         [&] {
             // "x" reads as 0, a page like any other.
             EXPECT_EQ(State().GetNotebookPage(), 0u);
             EXPECT_EQ(State().GetNotebookPages()[0], 1u);
             // Exactly one available page, the 0 that came from 'x', proves that 400 and -1 marked
             // nothing.
             EXPECT_EQ(std::count(State().GetNotebookPages().begin(), State().GetNotebookPages().end(), 1u),
                       1);
             EXPECT_TRUE(Logged("Notebook section '400' has no page"));
             EXPECT_TRUE(Logged("Notebook section '-1' has no page"));
         }},
        {"the guide, traced",
         [] {},
         "ShowGuide('intro')",
         {},
         [&] { EXPECT_TRUE(Logged("ShowGuide: intro")); }},
        {"the HUD's flags and requests",
         [] {},
         "SetInventoryHiding(true) RequestInventory(true, false) ShowTooltipAt(10.5, 20, 'tip') "
         "SetAdvHudStayDuration(1500) PauseCounter(true) PauseCounter(false) OpenHudBook()",
         {"hiding on", "inventory open", "tooltip 10,20 tip", "stay 1500", "counter paused on",
          "counter resumed", "book"},
         [] {}},
        {"the HUD's visibility",
         [] {},
         "SetHudVisibility(false) hud_shown = GetHudVisibility()",
         {},
         [&] {
             EXPECT_EQ(Eval("hud_shown"), "false");
             EXPECT_TRUE(hudLayer->IsPaused());
             // Showing the HUD again resumes its layer, and it also leaves the layer running for
             // the cases that follow.
             Run("SetHudVisibility(true)");
             EXPECT_FALSE(hudLayer->IsPaused());
         }},
        {"a round's items go when it ends",
         [&] { State().SetRoundItems("cellar", {"key"}); },
         "RoundEnded('cellar')",
         {},
         [&] { EXPECT_FALSE(State().HasRoundItems("cellar")); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        // A new game state for each case lets the checks use absolute numbers, such as one coin or
        // a score of 100.
        GameState::Create(0);
        // Cleared before arrange runs, so a line caused by the arrangement counts among those
        // heard.
        log.clear();
        each.arrange();
        Run(each.statement);
        EXPECT_EQ(log, each.heard);
        each.check();
    }
}

TEST_F(HudBindingsTest, NothingWhileRestoring) {
    // From here on the script's calls run as they do while a saved game is replayed.
    PuzzleLogicalSequence::GetInstance()->SetRestoringState(true);
    Run("SetMessage('hello') ShowTooltipAt(1, 2, 'x') PauseCounter(true) SetMisplacedBlocking(true) "
        "ShowJewelBoardDialog() ControllerBlockedDialog() ShowGuide('intro')");
    // In other tests SetMessage, ShowTooltipAt, PauseCounter and both dialogs leave lines here, so
    // an empty log means they were held back. The blocking flag is checked on the game state
    // instead.
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(GameState::Instance().IsMisplacedBlocking());
}

TEST_F(HudBindingsTest, TheChapterTallyShowsThenTheNextChapterBegins) {
    ChapterDone();
    const uint32_t chapter = GameState::Instance().GetChapter();
    // Two coins give the tally something to take, so the zero checked below is a real change.
    GameState::Instance().SetCoins(2);
    const size_t listeners = Listeners();
    Run("ShowChapterTally()");
    // The tally hangs one handler of its own on the end of the layer's disappearing. That handler
    // is what later moves the story on.
    EXPECT_EQ(Listeners(), listeners + 1);
    // The tally took the coins into the chapter's score.
    EXPECT_EQ(GameState::Instance().GetCoins(), 0u);
    EXPECT_EQ(log, (Lines{"made tally", "sound dialog_in fade 100", "sound dialog_in fade 100"}));
    ASSERT_TRUE(dialogue->GetContent());
    // The layer shows the very object that the scene dialogs hold, not a second one.
    EXPECT_EQ(dialogue->GetContent(), Helper().GetDialogs().GetChapterTallyContent().get());
    EXPECT_EQ(Container().GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
    // Showing the tally does not advance the chapter; that waits until the layer has gone.
    EXPECT_EQ(GameState::Instance().GetChapter(), chapter);

    DialogueGone();
    EXPECT_EQ(GameState::Instance().GetChapter(), chapter + 1);
    // jb_ancientcity is the item marked as a location in kLocation. The flow makes it the current
    // screen and also asks the container to exchange the scene surface for it.
    EXPECT_EQ(PuzzleLogicalSequence::GetInstance()->GetCurrentScreen(), "jb_ancientcity");
    // An assertion, because the at() on the next line needs the entry to exist.
    ASSERT_EQ(Container().GetPendingExchanges().count(ContainerSurfaceType::kScene), 1u);
    EXPECT_EQ(Container().GetPendingExchanges().at(ContainerSurfaceType::kScene).name, "jb_ancientcity");
    EXPECT_EQ(dialogue->GetContentCount(), 0u);
    EXPECT_EQ(makers.Alive(), 0);
    // The handler went with the dialog.
    EXPECT_EQ(Listeners(), listeners);
}

TEST_F(HudBindingsTest, WithoutAContentTheStoryGoesOnAtOnce) {
    // The makers the game has until the dialogs are built: none answers a content.
    InstallDialogMakers(nullptr);
    ChapterDone();
    const uint32_t chapter = GameState::Instance().GetChapter();
    // With no content there is no closing to wait for, so the chapter advances inside the call.
    // The rise by exactly one also shows that the other two dialogs leave the chapter alone.
    Run("ShowChapterTally() ShowJewelBoardDialog() ControllerBlockedDialog()");
    EXPECT_EQ(GameState::Instance().GetChapter(), chapter + 1);
    EXPECT_EQ(PuzzleLogicalSequence::GetInstance()->GetCurrentScreen(), "jb_ancientcity");
    EXPECT_EQ(Container().GetActiveSurfaceType(), ContainerSurfaceType::kScene);
    EXPECT_EQ(dialogue->GetContent(), nullptr);
}

TEST_F(HudBindingsTest, TheBlockedDialogGetsItsLocalisedTexts) {
    Run("ControllerBlockedDialog()");
    // The maker logs the heading and the text with a bar between them, so both localised strings
    // are checked in one line.
    EXPECT_EQ(log, (Lines{"made textual Not yet | Something else first.", "sound dialog_in fade 100",
                          "sound dialog_in fade 100"}));
    EXPECT_EQ(dialogue->GetContent(), Helper().GetDialogs().GetControllerBlockedContent().get());
    DialogueGone();
    EXPECT_EQ(makers.Alive(), 0);
    EXPECT_EQ(dialogue->GetContentCount(), 0u);

    log.clear();
    Run("ShowJewelBoardDialog()");
    // The board has a second sound of its own, board_ready, where the text dialog repeats
    // dialog_in.
    EXPECT_EQ(log, (Lines{"made board", "sound dialog_in fade 100", "sound board_ready"}));
    DialogueGone();
    EXPECT_EQ(makers.Alive(), 0);
}

TEST_F(HudBindingsTest, ASecondTallyBeforeTheCloseReplacesTheFirst) {
    ChapterDone();
    Run("ShowChapterTally()");
    // A weak pointer, so the test itself does not keep the first content alive and expired() tells
    // whether its owners let go.
    const boost::weak_ptr<DialogueContent> first = makers.made.at(0);
    Run("ShowChapterTally()");
    // The layer dropped the first content before it went.
    EXPECT_TRUE(first.expired());
    // One content after two calls: the second replaced the first and was not queued behind it, so
    // a single close ends it all.
    EXPECT_EQ(dialogue->GetContentCount(), 1u);
    EXPECT_EQ(makers.Alive(), 1);
    DialogueGone();
    EXPECT_EQ(makers.Alive(), 0);
    EXPECT_EQ(dialogue->GetContentCount(), 0u);
}

TEST_F(HudBindingsTest, ALayerWithoutADisappearTransitionStillEndsTheDialog) {
    // Without a transition there is no finished event to listen to, so the end of the dialog has
    // to be read from the layer's visibility.
    dialogue->SetDisappearTransition(nullptr, false);
    ChapterDone();
    const uint32_t chapter = GameState::Instance().GetChapter();
    Run("ShowChapterTally()");
    dialogue->SetVisibility(SurfaceVisibility::kDisappearing);
    // Starting to disappear is not the end yet. Only kHidden, set next, advances the chapter.
    EXPECT_EQ(GameState::Instance().GetChapter(), chapter);
    dialogue->SetVisibility(SurfaceVisibility::kHidden);
    EXPECT_EQ(GameState::Instance().GetChapter(), chapter + 1);
    EXPECT_EQ(makers.Alive(), 0);
    // The visibility handler is removed once it has done its work, so a later change of visibility
    // can't advance the chapter again.
    EXPECT_TRUE(dialogue->GetVisibilityChangedEvent().empty());
}

TEST_F(HudBindingsTest, TheFlowGoingFirstLeavesTheLayerClean) {
    ChapterDone();
    const size_t listeners = Listeners();
    Run("ShowChapterTally()");
    // Destroyed while the tally is still open: the content, the layer's entry and the handler all
    // have to go with the flow.
    PuzzleLogicalSequence::Destroy();
    EXPECT_EQ(makers.Alive(), 0);
    EXPECT_EQ(dialogue->GetContentCount(), 0u);
    EXPECT_EQ(Listeners(), listeners);
    // The layer outlives the flow, so its event can still fire. With the handler gone, nothing
    // reaches the destroyed flow.
    DialogueGone();
}

}  // namespace
