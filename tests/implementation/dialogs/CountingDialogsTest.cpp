// The chapter tally and the scrolling-puzzle evaluation on their sample
// folders, in the game window's dialogue layer over the main menu, with the
// real dialog makers, the driven clock and the names of the sounds asked for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/BorderSurface.h"
#include "implementation/dialogs/ChapterTallyContent.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/menus/MenusTestKit.h"
#include "implementation/surfaces/DialogueSurface.h"

using namespace lantern_works;

namespace {

class CountingDialogsTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        previousDialogue = SurfaceFactory::RegisterSurfaceType("dialogue_surface", &Real<DialogueSurface>);
        // The border shows whether the close button is offered.
        Mine("border_surface", &Real<BorderSurface>);
        game_test::ServeFile("surfaces/border/surface.lua",
                             surface_test::DataFile("surfaces/border/surface.lua"));
        InstallDialogMakers(&wiring);
        OpenMenu();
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
    void SetStats(uint32_t search, uint32_t board, uint32_t time, uint32_t hints, uint32_t total) {
        ChapterStats& stats = GameState::Instance().GetChapterStats(GameState::Instance().GetChapter());
        stats = ChapterStats{{search, board, 7, time, hints, total}};
    }
    // The tally as the scene API opens it: no close button, shown in front.
    boost::shared_ptr<ChapterTallyContent> OpenTally() {
        const boost::shared_ptr<ChapterTallyContent> tally =
            boost::dynamic_pointer_cast<ChapterTallyContent>(wiring.MakeChapterTallyContent());
        EXPECT_TRUE(tally);
        Dialogue().SetCloseButtonVisible(false);
        Dialogue().ShowContent(tally.get());
        Container().PushActiveSurface(Dialogue().shared_from_this());
        return tally;
    }
    // Updates of 10 ms until the tally's next step has run.
    void Step(ChapterTallyContent& tally) {
        const size_t ticks = Ticks();
        // The first step waits for the layer's fade-in.
        for (int i = 0; i < 200 && Ticks() == ticks; ++i) Frames(1, 10);
    }
    size_t Ticks() const {
        size_t n = 0;
        for (const std::string& name : sounds) n += name == "score_tick";
        return n;
    }
    bool CloseShown() {
        const BorderSurface* border = dynamic_cast<BorderSurface*>(Dialogue().GetOverSurface().get());
        return border && border->IsCloseVisible();
    }

    SurfaceCreator previousDialogue;
};

const char* const kLines[] = {"search_screen_value", "jewel_board_value", "time_remaining_value",
                              "unused_hints_value"};

TEST_F(CountingDialogsTest, AnEmptyChapterShowsZeroOnEveryLineAndTheCloseButtonAfterFiveSteps) {
    SetStats(0, 0, 0, 0, 0);
    const boost::shared_ptr<ChapterTallyContent> tally = OpenTally();
    EXPECT_FALSE(CloseShown());
    for (int step = 0; step < 5; ++step) {
        EXPECT_NE(tally->GetPhase(), kTallyFinished) << step;
        Step(*tally);
    }
    EXPECT_EQ(Ticks(), 5u);
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
    for (const char* line : kLines) EXPECT_EQ(TextOf(*tally, line), " 0 ") << line;
    EXPECT_EQ(TextOf(*tally, "chapter_score"),
              std::string(Localize("chapter_tally@dlc@chapter_score").c_str()) + " 0");
    EXPECT_TRUE(CloseShown());
    EXPECT_EQ(sounds.back(), "chapter_finished");
    EXPECT_STREQ(tally->GetTitle().c_str(), "");
    // Clicks after the end change nothing; no further step runs.
    tally->OnMouseDown(KS50::TPoint(10, 10));
    Frames(30, 10);
    EXPECT_EQ(Ticks(), 5u);
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
}

TEST_F(CountingDialogsTest, AClickShowsTheRunningLineInFullAndTheNextStartsAtZero) {
    SetStats(0, 0, 12345, 30, 1234567);
    const boost::shared_ptr<ChapterTallyContent> tally = OpenTally();
    while (tally->GetPhase() != kTallyTimeBonus && Ticks() < 10) Step(*tally);
    Step(*tally);
    Step(*tally);
    const std::string divisor = Localize("hud_divisor").c_str();
    EXPECT_EQ(TextOf(*tally, "time_remaining_value"), " 10" + divisor + "000 ");
    tally->OnMouseDown(KS50::TPoint(10, 10));
    Step(*tally);
    EXPECT_EQ(TextOf(*tally, "time_remaining_value"), " 12" + divisor + "345 ");
    EXPECT_EQ(tally->GetPhase(), kTallyHintBonus);
    Step(*tally);
    EXPECT_EQ(TextOf(*tally, "unused_hints_value"), " 0 ");
    // The chapter score with the divisor.
    tally->OnMouseDown(KS50::TPoint(10, 10));
    Step(*tally);
    tally->OnMouseDown(KS50::TPoint(10, 10));
    Step(*tally);
    Step(*tally);
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
    EXPECT_EQ(TextOf(*tally, "chapter_score"),
              std::string(Localize("chapter_tally@dlc@chapter_score").c_str()) + " 1" + divisor + "234" +
                  divisor + "567");
}

TEST_F(CountingDialogsTest, ATallyShownAgainCountsAgain) {
    SetStats(2, 0, 0, 0, 2);
    const boost::shared_ptr<ChapterTallyContent> tally = OpenTally();
    for (int i = 0; i < 20 && tally->GetPhase() != kTallyFinished; ++i) Step(*tally);
    ASSERT_EQ(tally->GetPhase(), kTallyFinished);
    // Activated again while shown: nothing starts over.
    Dialogue().Activate();
    Frames(30, 10);
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
    CloseActiveDialogue();
    Frames(60, 10);
    ASSERT_NE(Dialogue().GetVisibility(), SurfaceVisibility::kShown);
    SetStats(3, 0, 0, 0, 3);
    sounds.clear();
    Dialogue().SetCloseButtonVisible(false);
    Dialogue().ShowContent(tally.get());
    Container().PushActiveSurface(Dialogue().shared_from_this());
    EXPECT_EQ(tally->GetPhase(), kTallySearch);
    for (int i = 0; i < 30 && tally->GetPhase() != kTallyFinished; ++i) Step(*tally);
    EXPECT_EQ(tally->GetPhase(), kTallyFinished);
    EXPECT_EQ(TextOf(*tally, "search_screen_value"), " 3 ");
    // Four values on the first line, one on each empty line, four on the total.
    EXPECT_EQ(Ticks(), 4u + 3u + 4u);
}

}  // namespace
