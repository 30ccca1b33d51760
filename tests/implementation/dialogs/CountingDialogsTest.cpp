// The chapter tally and the scrolling-puzzle evaluation on their sample
// folders, in the game window's dialogue layer over the main menu, with the
// real dialog makers, the driven clock and the names of the sounds asked for.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/BorderSurface.h"
#include "implementation/dialogs/ChapterTallyContent.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/ScrollingPuzzleEvaluationContent.h"
#include "implementation/menus/MenusTestKit.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"

using namespace lantern_works;

namespace {

class CountingDialogsTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        // The factory's registrations outlive a single test, so the creator replaced here is kept
        // and put back in TearDown.
        previousDialogue = SurfaceFactory::RegisterSurfaceType("dialogue_surface", &Real<DialogueSurface>);
        // The border shows whether the close button is offered.
        Mine("border_surface", &Real<BorderSurface>);
        game_test::ServeFile("surfaces/border/surface.lua",
                             surface_test::DataFile("surfaces/border/surface.lua"));
        InstallDialogMakers(&wiring);
        OpenMenu();
        // Sounds recorded while the menu opens are dropped, because the tests count sounds from
        // zero.
        sounds.clear();
    }
    void TearDown() override {
        windowManager->DestroyAll();
        SurfaceFactory::RegisterSurfaceType("dialogue_surface", previousDialogue);
        menus_test::MenusTest::TearDown();
    }

    DialogueSurface& Dialogue() {
        return *Container().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
    }
    static std::string TextOf(VisualItemContent& content, const char* set) {
        return content.GetItemManager().GetSet(set, false)->GetItem(0)->GetText().c_str();
    }
    // The 7 sits in the one slot that the tally has no line for. If it were counted, the tick
    // totals expected below would be too low. The total is passed separately and need not be the
    // sum of the other values.
    void SetStats(uint32_t search, uint32_t board, uint32_t time, uint32_t hints, uint32_t total) {
        ChapterStats& stats = GameState::Instance().GetChapterStats(GameState::Instance().GetChapter());
        stats = ChapterStats{{search, board, 7, time, hints, total}};
    }
    // The tally as the scene API opens it: no close button, shown in front.
    boost::shared_ptr<ChapterTallyContent> OpenTally() {
        // The tally comes from the wired maker rather than its constructor, so the cast also
        // checks that the maker yields this class.
        const boost::shared_ptr<ChapterTallyContent> tally =
            boost::dynamic_pointer_cast<ChapterTallyContent>(wiring.MakeChapterTallyContent());
        EXPECT_TRUE(tally);
        Dialogue().SetCloseButtonVisible(false);
        Dialogue().ShowContent(tally.get());
        Container().PushActiveSurface(Dialogue().shared_from_this());
        return tally;
    }
    // Updates of 10 ms until the tally's next step has run.
    void Step(ChapterTallyContent& /*tally*/) {
        // A step is recognised by one more "score_tick" sound. After 200 updates, 2 seconds on the
        // driven clock, it gives up without failing, and the caller's own expectations have to
        // notice.
        const size_t ticks = Ticks();
        // The first step waits for the layer's fade-in.
        for (int i = 0; i < 200 && Ticks() == ticks; ++i) Frames(1, 10);
    }
    size_t Ticks() const {
        size_t n = 0;
        for (const std::string& name : sounds) n += name == "score_tick";
        return n;
    }
    // The close button belongs to the border laid over the dialogue. A missing border or one of
    // another class also gives false, so only a true result proves that the border is there.
    bool CloseShown() {
        const BorderSurface* border = dynamic_cast<BorderSurface*>(Dialogue().GetOverSurface().get());
        return border && border->IsCloseVisible();
    }

    // Updates of 10 ms until the condition holds; false after 1000.
    bool Until(const std::function<bool()>& condition) {
        // The condition is tested before each update, so one that already holds costs no time, and
        // once more after the last.
        for (int i = 0; i < 1000; ++i) {
            if (condition()) return true;
            Frames(1, 10);
        }
        return condition();
    }
    size_t Count(const char* sound) const {
        size_t n = 0;
        for (const std::string& name : sounds) n += name == sound;
        return n;
    }

    // The creator that was registered before SetUp, needed again by TearDown.
    SurfaceCreator previousDialogue;
};

// The text sets of the four value lines, in the order in which the tally counts them.
const char* const kLines[] = {"search_screen_value", "jewel_board_value", "time_remaining_value",
                              "unused_hints_value"};

TEST_F(CountingDialogsTest, AnEmptyChapterShowsZeroOnEveryLineAndTheCloseButtonAfterFiveSteps) {
    SetStats(0, 0, 0, 0, 0);
    const boost::shared_ptr<ChapterTallyContent> tally = OpenTally();
    EXPECT_FALSE(CloseShown());
    // An empty line still takes one step to show its 0, so four lines and the total make five. The
    // phase is checked before each step, which catches a tally that finishes early.
    for (int step = 0; step < 5; ++step) {
        EXPECT_NE(tally->GetPhase(), kTallyFinished) << step;
        Step(*tally);
    }
    EXPECT_EQ(Ticks(), 5u);
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
    for (const char* line : kLines) EXPECT_EQ(TextOf(*tally, line), " 0 ") << line;
    // The value lines have a space on both sides of the number; the total is its localized label
    // followed by a space and the number, with none after it.
    EXPECT_EQ(TextOf(*tally, "chapter_score"),
              std::string(Localize("chapter_tally@dlc@chapter_score").c_str()) + " 0");
    EXPECT_TRUE(CloseShown());
    EXPECT_EQ(sounds.back(), "chapter_finished");
    EXPECT_STREQ(tally->GetTitle().c_str(), "");
    // Clicks after the end change nothing; no further step runs.
    tally->OnMouseDown(KS50::TPoint(10, 10));
    // Another 300 ms pass, time enough for a stray step to add a sixth tick.
    Frames(30, 10);
    EXPECT_EQ(Ticks(), 5u);
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
}

TEST_F(CountingDialogsTest, AClickShowsTheRunningLineInFullAndTheNextStartsAtZero) {
    SetStats(0, 0, 12345, 30, 1234567);
    const boost::shared_ptr<ChapterTallyContent> tally = OpenTally();
    while (tally->GetPhase() != kTallyTimeBonus && Ticks() < 10) Step(*tally);
    // The search and board lines are empty and took one step each. These two steps belong to the
    // time line and show 0 and then 10000.
    Step(*tally);
    Step(*tally);
    // The thousands separator is read from the string table, so the expected texts hold for
    // whichever separator the strings define.
    const std::string divisor = Localize("hud_divisor").c_str();
    EXPECT_EQ(TextOf(*tally, "time_remaining_value"), " 10" + divisor + "000 ");
    tally->OnMouseDown(KS50::TPoint(10, 10));
    // Without the click this step would show 11000. With it the step shows the full 12345 and also
    // moves on to the next phase.
    Step(*tally);
    EXPECT_EQ(TextOf(*tally, "time_remaining_value"), " 12" + divisor + "345 ");
    EXPECT_EQ(tally->GetPhase(), kTallyHintBonus);
    // The click must not carry over: the hint line begins at 0 although its value is 30.
    Step(*tally);
    EXPECT_EQ(TextOf(*tally, "unused_hints_value"), " 0 ");
    // The chapter score with the divisor.
    tally->OnMouseDown(KS50::TPoint(10, 10));
    Step(*tally);
    tally->OnMouseDown(KS50::TPoint(10, 10));
    Step(*tally);
    Step(*tally);
    // Counted normally, 1234567 needs 29 steps: the opening 0 plus the digit sum 28. Being
    // finished two steps after the click shows that the rest was skipped.
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
    EXPECT_EQ(TextOf(*tally, "chapter_score"),
              std::string(Localize("chapter_tally@dlc@chapter_score").c_str()) + " 1" + divisor + "234" +
                  divisor + "567");
}

TEST_F(CountingDialogsTest, ATallyShownAgainCountsAgain) {
    SetStats(2, 0, 0, 0, 2);
    const boost::shared_ptr<ChapterTallyContent> tally = OpenTally();
    // This run needs nine steps: three for the first line, one for each of the three empty lines
    // and three for the total. The limit of 20 only guards against a tally that never finishes.
    for (int i = 0; i < 20 && tally->GetPhase() != kTallyFinished; ++i) Step(*tally);
    ASSERT_EQ(tally->GetPhase(), kTallyFinished);
    // Activated again while shown: nothing starts over.
    Dialogue().Activate();
    Frames(30, 10);
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
    CloseActiveDialogue();
    Frames(60, 10);
    // The layer must have left the shown state first, or the second showing would be just another
    // activation, which starts nothing over.
    ASSERT_NE(Dialogue().GetVisibility(), SurfaceVisibility::kShown);
    SetStats(3, 0, 0, 0, 3);
    sounds.clear();
    // The finished tally has offered the close button, so it is hidden again. OpenTally can't be
    // used here because it would make a new content, and the test is about reusing this one.
    Dialogue().SetCloseButtonVisible(false);
    Dialogue().ShowContent(tally.get());
    Container().PushActiveSurface(Dialogue().shared_from_this());
    // The phase is back at the start as soon as the surface is pushed, before any update runs.
    EXPECT_EQ(tally->GetPhase(), kTallySearch);
    for (int i = 0; i < 30 && tally->GetPhase() != kTallyFinished; ++i) Step(*tally);
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
    EXPECT_EQ(TextOf(*tally, "search_screen_value"), " 3 ");
    // Four values on the first line, one on each empty line, four on the total.
    EXPECT_EQ(Ticks(), 4u + 3u + 4u);
}

TEST_F(CountingDialogsTest, TheSceneApiOpensThisTallyOnceTheChapterIsDone) {
    Run("ShowChapterTally()");
    // The same script call opens nothing until the state set below allows it.
    EXPECT_FALSE(Dialogue().GetContent());
    Run("SetLOState('Whole_chapter_toggle', 5000)");
    Run("ShowChapterTally()");
    // The cast to the concrete class shows that the script reached the wired maker and not merely
    // some dialogue.
    EXPECT_TRUE(dynamic_cast<ChapterTallyContent*>(Dialogue().GetContent()));
}

// ---- The scrolling puzzle's evaluation

// A puzzle that counts its restarts and tallies.
class CountingPuzzle : public ScrollingPuzzleServices {
public:
    // The evaluation reports back through these two calls. Restart is expected to cause one reset,
    // and a finished payment one tally; the tests check that neither outcome triggers the other's
    // call.
    void ResetParalax() override { ++resets; }
    void TallyAfterEvaluation() override { ++tallies; }
    int resets = 0;
    int tallies = 0;
};

class EvaluationTest : public CountingDialogsTest {
protected:
    void SetUp() override {
        CountingDialogsTest::SetUp();
        // A known balance lets the tests read each payment as a difference from 10.
        GameState::Instance().SetJewels(10);
    }
    // The content is given the fixture's puzzle by plain pointer; the puzzle is a fixture member,
    // so it outlives the contents made inside a test. Initialize reads the folder's script, so any
    // changed script has to be served before this call.
    boost::shared_ptr<ScrollingPuzzleEvaluationContent> Make() {
        const boost::shared_ptr<ScrollingPuzzleEvaluationContent> content(
            new ScrollingPuzzleEvaluationContent(&puzzle));
        content->Initialize();
        return content;
    }
    // The surface's calls of one evaluation.
    void Evaluate(ScrollingPuzzleEvaluationContent& content, uint32_t found, bool restartHidden) {
        // Counters are reset first because one content is evaluated repeatedly. The target and the
        // Restart flag follow before the content is shown, so that the first update already finds
        // them.
        content.ResetCounters();
        content.SetTitle("Evaluation");
        content.SetText("Found:");
        content.SetCounterTarget(found);
        content.SetRestartHidden(restartHidden);
        Dialogue().ShowContent(&content);
        Container().PushActiveSurface(Dialogue().shared_from_this());
    }
    // Fires the button's click event directly, without a mouse position or a visibility check.
    // That lets a test click a button that is already hidden.
    static void Click(UserInterfaceContent& content, const char* name) {
        const ItemButton::Ptr button = FindButton(content.GetButtons(), name, true);
        FireEvent<const ItemButton::Ptr&>(button->GetClickEvent(), button);
    }
    static bool Visible(UserInterfaceContent& content, const char* name) {
        return FindButton(content.GetButtons(), name, true)->IsVisible();
    }
    static bool Enabled(VisualItemContent& content, const char* set) {
        return content.GetItemManager().GetSet(set, false)->IsEnabled();
    }
    static KS50::TRect Rect(VisualItemContent& content, const char* set) {
        return content.GetItemManager().GetSet(set, false)->GetItem(0)->GetImageRect();
    }
    // Waits for fully hidden, so a layer that is still fading out does not count as closed.
    bool Closed() { return Dialogue().GetVisibility() == SurfaceVisibility::kHidden; }

    CountingPuzzle puzzle;
};

TEST_F(EvaluationTest, WithRestartHiddenContinueSitsCentredAndPaysTheBonusToo) {
    const boost::shared_ptr<ScrollingPuzzleEvaluationContent> content = Make();
    const char* const dimensions = "scrolling_puzzle_evaluation_rg_dimensions";
    // Measured from the dimensions region and before the first evaluation, so the later comparison
    // holds even if the whole window stands elsewhere by then.
    const int placed = Rect(*content, "scrolling_puzzle_evaluation_pr_continuebutton").left -
                       Rect(*content, dimensions).left;
    Evaluate(*content, 3, true);
    const KS50::TRect central = Rect(*content, "scrolling_puzzle_evaluation_rg_centralbutton");
    // Continue is drawn from three picture sets, and all of them have to move to the central
    // region; checking one would miss another left at the old place.
    for (const char* set :
         {"scrolling_puzzle_evaluation_pr_continuebutton", "scrolling_puzzle_evaluation_pr_continuebuttonmo",
          "scrolling_puzzle_evaluation_pr_continuebuttoncl"}) {
        EXPECT_EQ(Rect(*content, set).left, central.left) << set;
        EXPECT_EQ(Rect(*content, set).top, central.top) << set;
    }
    EXPECT_FALSE(Visible(*content, "Restart"));
    // The button and the set named for it are switched separately, so both are checked.
    EXPECT_FALSE(Enabled(*content, "evaluation_restart"));
    // The bonus is already settled at this point but stays off until the bill shows.
    EXPECT_FALSE(Enabled(*content, "evaluation_bonus_count"));
    ASSERT_TRUE(Until([&] { return Enabled(*content, "evaluation_total_count"); }));
    // One click sound per value shown: 0, 1, 2 and 3.
    EXPECT_EQ(Count("count_click"), 4u);
    EXPECT_EQ(TextOf(*content, "evaluation_counter"), "3");
    EXPECT_EQ(TextOf(*content, "evaluation_bonus_count"), "5");
    EXPECT_EQ(TextOf(*content, "evaluation_total_count"), "8");
    Click(*content, "Continue");
    ASSERT_TRUE(Until([&] { return Closed(); }));
    // The 10 jewels at the start plus 3 found and 5 bonus. The running sound plays once for each
    // of those eight.
    EXPECT_EQ(GameState::Instance().GetJewels(), 18u);
    EXPECT_EQ(Count("jewel_counter_running"), 8u);
    EXPECT_EQ(Count("jewel_counter_end"), 1u);
    EXPECT_EQ(puzzle.tallies, 1);
    EXPECT_EQ(puzzle.resets, 0);
    // The bill is switched off again by the time the window has closed, so waiting for the total
    // in the next evaluation really waits for a new count.
    EXPECT_FALSE(Enabled(*content, "evaluation_total_count"));
    // The next evaluation with Restart offered puts Continue back and shows both (a second showing).
    sounds.clear();
    Evaluate(*content, 1, false);
    EXPECT_EQ(Rect(*content, "scrolling_puzzle_evaluation_pr_continuebutton").left -
                  Rect(*content, dimensions).left,
              placed);
    EXPECT_TRUE(Visible(*content, "Continue"));
    EXPECT_TRUE(Visible(*content, "Restart"));
    EXPECT_TRUE(Enabled(*content, "evaluation_continue"));
    EXPECT_TRUE(Enabled(*content, "evaluation_restart"));
    ASSERT_TRUE(Until([&] { return Enabled(*content, "evaluation_total_count"); }));
    // A target of 1 shows 0 and 1, hence two clicks, and with Restart offered no bonus is added to
    // the total.
    EXPECT_EQ(Count("count_click"), 2u);
    EXPECT_EQ(TextOf(*content, "evaluation_total_count"), "1");
}

TEST_F(EvaluationTest, ContinueDuringTheCountJumpsToTheBillAndPaysOnce) {
    const boost::shared_ptr<ScrollingPuzzleEvaluationContent> content = Make();
    Evaluate(*content, 40, false);
    // Stops in the middle of the count, with 0 and 1 shown out of 40.
    ASSERT_TRUE(Until([&] { return Count("count_click") == 2; }));
    Click(*content, "Continue");
    // No update has run since the click, so the full count, the bill and the hidden buttons all
    // come from the click itself.
    EXPECT_EQ(TextOf(*content, "evaluation_counter"), "40");
    EXPECT_TRUE(Enabled(*content, "evaluation_total_count"));
    EXPECT_EQ(TextOf(*content, "evaluation_total_count"), "40");
    EXPECT_FALSE(Visible(*content, "Continue"));
    EXPECT_FALSE(Visible(*content, "Restart"));
    // The first jewel comes one step later.
    Frames(9, 10);
    // Neither the click nor the 90 ms after it has paid anything.
    EXPECT_EQ(GameState::Instance().GetJewels(), 10u);
    ASSERT_TRUE(Until([&] { return GameState::Instance().GetJewels() == 11u; }));
    // Both buttons are hidden by now, but their events are fired anyway in the middle of the
    // payment. Neither may start a second payment or reset the puzzle, so the balance must end at
    // 10 + 40 = 50.
    Click(*content, "Continue");
    Click(*content, "Restart");
    ASSERT_TRUE(Until([&] { return Closed(); }));
    EXPECT_EQ(GameState::Instance().GetJewels(), 50u);
    EXPECT_EQ(Count("count_click"), 2u);
    EXPECT_EQ(puzzle.tallies, 1);
    EXPECT_EQ(puzzle.resets, 0);
}

TEST_F(EvaluationTest, JewelsStopAt999WhileTheCountGoesOn) {
    GameState::Instance().SetJewels(990);
    const boost::shared_ptr<ScrollingPuzzleEvaluationContent> content = Make();
    Evaluate(*content, 12, false);
    // Continue is clicked before any update, so it has to work even when no value has been
    // counted.
    Click(*content, "Continue");
    ASSERT_TRUE(Until([&] { return Closed(); }));
    EXPECT_EQ(GameState::Instance().GetJewels(), 999u);
    // Only nine jewels fit below the cap, yet the sound runs for all twelve steps.
    EXPECT_EQ(Count("jewel_counter_running"), 12u);
}

TEST_F(EvaluationTest, RestartPaysNothingAndTheNextEvaluationCountsAgain) {
    const boost::shared_ptr<ScrollingPuzzleEvaluationContent> content = Make();
    Evaluate(*content, 2, false);
    ASSERT_TRUE(Until([&] { return Enabled(*content, "evaluation_total_count"); }));
    Click(*content, "Restart");
    // The puzzle is reset within the click, before the window starts to close.
    EXPECT_EQ(puzzle.resets, 1);
    ASSERT_TRUE(Until([&] { return Closed(); }));
    // Another 300 ms after closing would reveal a late payment or tally.
    Frames(30, 10);
    EXPECT_EQ(GameState::Instance().GetJewels(), 10u);
    EXPECT_EQ(puzzle.tallies, 0);
    sounds.clear();
    Evaluate(*content, 3, false);
    ASSERT_TRUE(Until([&] { return Enabled(*content, "evaluation_total_count"); }));
    // The earlier Restart leaves nothing behind: the new target of 3 gives its full four clicks
    // and then pays 10 + 3 = 13.
    EXPECT_EQ(Count("count_click"), 4u);
    Click(*content, "Continue");
    ASSERT_TRUE(Until([&] { return Closed(); }));
    EXPECT_EQ(GameState::Instance().GetJewels(), 13u);
    EXPECT_EQ(puzzle.tallies, 1);
}

TEST_F(EvaluationTest, AFolderWithoutItsTwoAnimationsStillClosesAndHandsOver) {
    const std::string file = "dialog/specializations/scrolling_puzzle_evaluation/content.lua";
    std::string text = surface_test::DataFile(file);
    for (const std::string name : {"\"FinalBill\"", "\"AddJewels\""}) {
        const size_t at = text.find("animation_name = " + name);
        // If the sample script no longer holds the name, the replacement would change nothing and
        // the test would run on an intact folder, so it stops here.
        ASSERT_NE(at, std::string::npos) << name;
        text.replace(at, std::string("animation_name = ").size() + name.size(), "animation_name = \"Other\"");
    }
    game_test::ServeFile(file, text);
    const boost::shared_ptr<ScrollingPuzzleEvaluationContent> content = Make();
    // The intact script is served again at once; the content made above has already read the
    // altered one.
    game_test::ServeFile(file, surface_test::DataFile(file));
    Evaluate(*content, 1, true);
    ASSERT_TRUE(Until([&] { return Enabled(*content, "evaluation_total_count"); }));
    Click(*content, "Continue");
    ASSERT_TRUE(Until([&] { return Closed(); }));
    // 10 at the start, 1 found and 5 bonus: the payment does not depend on the two animations.
    EXPECT_EQ(GameState::Instance().GetJewels(), 16u);
    EXPECT_EQ(puzzle.tallies, 1);
    // A missing animation is logged and the evaluation carries on, while a missing set is fatal,
    // as the next test shows.
    EXPECT_TRUE(Logged("no animation 'FinalBill'"));
    EXPECT_TRUE(Logged("no animation 'AddJewels'"));
}

// ---- Broken folders

TEST_F(EvaluationTest, AMissingSetOrFitIsFatalWithItsName) {
    const std::string tally = "dialog/specializations/chapter_tally/content.lua";
    const std::string evaluation = "dialog/specializations/scrolling_puzzle_evaluation/content.lua";
    const struct {
        // A reference, not a copy: the address comparison below uses it to tell which of the two
        // contents to build.
        const std::string& file;
        // This is script source, not a finished set name. Names joined from parts are changed at
        // the joining expression, so the case with the index renames the regions at their source
        // and the message reports the one with index 1.
        const char* from;
        const char* to;
        // Compared as a whole, so wording and spelling have to match exactly.
        const char* message;
    } cases[] = {
        {tally, "item(\"chapter_tally_rg_dimensions\"", "item(\"x\"",
         "Set with name 'chapter_tally_rg_dimensions' not found"},
        {tally, "text(\"search_screen_value\"", "text(\"x\"",
         "Can not locate textual asset with name 'search_screen_value' in adjust text position"},
        {tally, "\"chapter_tally_rg_textline\" .. index", "\"x\" .. index",
         "Can not locae region asset with name 'chapter_tally_rg_textline1' in adjust text position"},
        {evaluation, "item(P .. \"rg_text\"", "item(P .. \"x\"",
         "Set with name 'scrolling_puzzle_evaluation_rg_text' not found"},
        {evaluation, "text(\"evaluation_description\"", "text(\"x\"",
         "Set with name 'evaluation_description' not found"},
        {evaluation, "text(\"evaluation_counter\"", "text(\"x\"",
         "Can not locate textual asset with name 'evaluation_counter' in adjust text position"},
        {evaluation, "name .. \"button\", name .. \".png\"", "name .. \"x\", name .. \".png\"",
         "Can not locae region asset with name 'scrolling_puzzle_evaluation_pr_continuebutton' in adjust "
         "text "
         "position"},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.from);
        std::string text = surface_test::DataFile(each.file);
        // Only the first occurrence is replaced. The assertion keeps a case from running on an
        // unchanged script when the sample has been edited.
        const size_t at = text.find(each.from);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::string(each.from).size(), each.to);
        game_test::ServeFile(each.file, text);
        const std::string message = game_test::FatalMessageOf([&] {
            if (&each.file == &tally)
                ChapterTallyContent().Initialize();
            else
                ScrollingPuzzleEvaluationContent(&puzzle).Initialize();
        });
        // Put back before the comparison, so that each case starts from the intact folder with a
        // single change.
        game_test::ServeFile(each.file, surface_test::DataFile(each.file));
        EXPECT_EQ(message, each.message);
    }
}

}  // namespace
