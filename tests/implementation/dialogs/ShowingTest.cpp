#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "implementation/BorderSurface.h"
#include "implementation/GameWiring.h"
#include "implementation/dialogs/DialogLayout.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/TextualContent.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/DialogueSurface.h"

using namespace lantern_works;

namespace {

class ShowingTest : public dialog_test::WindowDialogTest {
protected:
    void SetUp() override {
        dialog_test::WindowDialogTest::SetUp();
        dialog_test::ServeDataFolder("surfaces/dialogue");
        dialog_test::ServeDataFolder("surfaces/border");
    }
    // The game window over a scene and the sample dialogue surface.
    DialogueSurface& OpenGame() {
        game = Open<GameWindow>("'scene', 'real_dialogue'");
        return *game->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    }

    GameWindow* game = nullptr;
    GameWiring wiring;
};

TEST_F(ShowingTest, TheWiringMakesLaidOutTextWindows) {
    const boost::shared_ptr<InfoContent> info = boost::dynamic_pointer_cast<InfoContent>(
        wiring.MakeInfoContent("A caption", "A text of a few words", "notebook.png"));
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->HasPortrait());
    VisualItem& text = *info->GetItemManager().GetSet("txtContent", false)->GetItem(0);
    const auto region = [&](const char* name) {
        return info->GetItemManager().GetSet(name, false)->GetItem(0)->GetImageRect();
    };
    EXPECT_EQ(std::string(text.GetText().c_str()), "A text of a few words");
    EXPECT_EQ(info->GetBounds(), LayoutInfoWindow(region("info_rg_textarea"), region("info_rg_bg"),
                                                  text.GetTextExtents(), KS50::TVec2(96, 96))
                                     .bounds);

    const boost::shared_ptr<TextualContent> plain =
        boost::dynamic_pointer_cast<TextualContent>(wiring.MakeTextualContent("A caption", "A text"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->GetBounds().IsEmpty());
    EXPECT_EQ(std::string(plain->GetItemManager().GetSet("txtCaption", false)->GetItem(0)->GetText().c_str()),
              "A caption");
}

TEST_F(ShowingTest, ShowingKeepsTheEarlierContentsAndBringsTheDialogueToTheFront) {
    DialogueSurface& dialogue = OpenGame();
    const DialogMakers::ContentPtr first = wiring.MakeTextualContent("first", "");
    const DialogMakers::ContentPtr second = wiring.MakeInfoContent("second", "", "");
    NewSounds();
    wiring.ShowDialogueContent(first, &game->GetContainer());
    EXPECT_EQ(game->GetContainer().GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
    EXPECT_EQ(NewSounds(), std::vector<std::string>{"sfx/in.ogg"});
    wiring.ShowDialogueContent(second, &game->GetContainer());
    EXPECT_EQ(NewSounds(), std::vector<std::string>{"sfx/in.ogg"});
    EXPECT_EQ(dialogue.GetContentCount(), 2u);
    EXPECT_EQ(dialogue.GetContent(), second.get());
    EXPECT_TRUE(dialogue.Lists(first.get()));

    // The surface's own showing forgets them.
    const DialogMakers::ContentPtr third = wiring.MakeTextualContent("third", "");
    dialogue.ShowContent(third.get());
    EXPECT_EQ(dialogue.GetContentCount(), 1u);
    EXPECT_EQ(dialogue.GetContent(), third.get());

    // A content may hand over to another.
    FireEvent<DialogueContent*>(third->GetReplaceEvent(), first.get());
    EXPECT_EQ(dialogue.GetContent(), first.get());
    EXPECT_EQ(dialogue.GetContentCount(), 2u);
}

TEST_F(ShowingTest, CloseActiveDialogueClosesThePauseWindowsWhileItIsOpen) {
    GameWindow* game = Open<GameWindow>("'scene', 'dialogue'");
    BasicWindow* pause = Open<BasicWindow>("'scene', 'bare_dialogue'");
    BasicSurface& gameDialogue = *Layer(*game, ContainerSurfaceType::kDialogue);
    BasicSurface& pauseDialogue = *Layer(*pause, ContainerSurfaceType::kDialogue);
    gameDialogue.Show(true);
    pauseDialogue.Show(true);

    SetPauseWindow(pause);
    CloseActiveDialogue();
    EXPECT_EQ(pauseDialogue.GetVisibility(), SurfaceVisibility::kDisappearing);
    EXPECT_EQ(gameDialogue.GetVisibility(), SurfaceVisibility::kAppearing);

    SetPauseWindow(nullptr);
    CloseActiveDialogue();
    EXPECT_EQ(gameDialogue.GetVisibility(), SurfaceVisibility::kDisappearing);
}

TEST_F(ShowingTest, TheQuestionsTitleShowsAtTheNextShowingWithoutTheCloseButton) {
    game = Open<GameWindow>("'scene', 'framed_dialogue'");
    DialogueSurface& dialogue =
        *game->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    BorderSurface& border = dynamic_cast<BorderSurface&>(*dialogue.GetOverSurface());
    const auto title = [&] {
        return std::string(
            border.GetVisualItemManager()->GetSet("txtTitle", false)->GetItem(0)->GetText().c_str());
    };
    YesNoContent question;
    question.Initialize();
    question.SetTitle("First");
    question.SetText("Really?");
    dialogue.ShowContent(&question);
    EXPECT_EQ(title(), "First");
    EXPECT_FALSE(border.IsCloseVisible());

    question.SetTitle("Second");
    question.SetText("Really, really?");
    EXPECT_EQ(title(), "First");
    EXPECT_EQ(
        std::string(question.GetItemManager().GetSet("txtContent", false)->GetItem(0)->GetText().c_str()),
        "Really, really?");
    dialogue.ShowContent(&question);
    EXPECT_EQ(title(), "Second");
    dialogue.ShowContent(nullptr);
}

TEST_F(ShowingTest, TheListenerIsToldOfEachContentShownByItsSpecializationsName) {
    DialogueSurface& dialogue = OpenGame();
    std::vector<std::string> shown;
    SetContentShownListener(
        [&](DialogueContent& content) { shown.push_back(content.GetContentName().c_str()); });
    const DialogMakers::ContentPtr info = wiring.MakeInfoContent("info", "", "");
    const DialogMakers::ContentPtr textual = wiring.MakeTextualContent("textual", "");
    wiring.ShowDialogueContent(info, &game->GetContainer());
    dialogue.ShowContent(textual.get());
    // A hand-over shows the other content too.
    FireEvent<DialogueContent*>(textual->GetReplaceEvent(), info.get());
    SetContentShownListener(ContentShownListener());
    dialogue.ShowContent(textual.get());
    EXPECT_EQ(shown, (std::vector<std::string>{"info", "textual", "info"}));
    YesNoContent question;
    EXPECT_EQ(std::string(question.GetContentName().c_str()), "common_exit");
    EXPECT_EQ(std::string(dialog_test::ProbeContent("probe").GetContentName().c_str()), "probe");
    // Without a folder, no name.
    EXPECT_EQ(std::string(dialog_test::ProbeContent("").GetContentName().c_str()), "");
}

}  // namespace
