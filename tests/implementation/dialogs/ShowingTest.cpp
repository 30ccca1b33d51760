#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/text/TextFitting.h"
#include "implementation/BorderSurface.h"
#include "implementation/GameWiring.h"
#include "implementation/dialogs/DialogLayout.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/DialogueShowing.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/PlayerNotices.h"
#include "implementation/dialogs/TextualContent.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "support/LogCapture.h"

using namespace lantern_works;
using KS50::TRect;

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

    // The sample border's and dialogue's pictures, loaded at their sizes.
    void LoadFramePictures() {
        for (const char* folder : {"surfaces/border/images", "surfaces/dialogue/images"}) {
            for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(
                     std::filesystem::path(surface_test::DataFolder()) / folder)) {
                const std::string png = game_test::ReadFixture(entry.path().string());
                // The width and height stand big-endian at 16 and 20.
                const auto at = [&](size_t offset) {
                    int value = 0;
                    for (size_t i = 0; i < 4; ++i)
                        value = value * 256 + static_cast<unsigned char>(png[offset + i]);
                    return value;
                };
                const std::string name = std::string(folder) + "/" + entry.path().filename().string();
                pictures.push_back(item_test::RecordingTexture::Make(name.c_str(), at(16), at(20)));
                TextureCache::Insert(name.c_str(), pictures.back());
            }
        }
    }
    void TearDown() override {
        pictures.clear();
        dialog_test::WindowDialogTest::TearDown();
    }

    GameWindow* game = nullptr;
    GameWiring wiring;
    std::vector<boost::shared_ptr<item_test::RecordingTexture>> pictures;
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

namespace {

// A user folder thousands of characters deep: the notice about its
// preferences file fits on the screen with the path cut in its middle, and
// its Close button closes it where it is drawn.
TEST_F(ShowingTest, ANoticeWithAVeryLongPathFitsTheScreenAndClosesByItsButton) {
    LoadFramePictures();
    game = Open<GameWindow>("'scene', 'framed_dialogue'");
    DialogueSurface& dialogue =
        *game->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    BorderSurface& border = dynamic_cast<BorderSurface&>(*dialogue.GetOverSurface());
    struct PutBack {
        DialogMakers* makers;
        ~PutBack() {
            InstallDialogMakers(makers);
            ClearPlayerNotices();
        }
    } putBack{InstallDialogMakers(&wiring)};
    LogCapture log;

    std::string deep = "/home/player";
    for (int n = 0; KS50::CountUtf8Characters(deep) < 3000; ++n)
        deep += "/dossier-\xC3\xA9t\xC3\xA9-" + std::to_string(n);
    const std::string path = deep + "/Application Support/org.lanternworks.game/user/prefsdb.dat";
    const std::string start = "The list of players cannot be saved in ";
    const std::string end = ", so the players and options of this session will not be kept.";
    wiring.TellPlayer("Saves", (start + path + end).c_str());
    const auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            Advance(10);
            game->OnTimer();
        }
    };
    frames(3);
    ASSERT_EQ(game->GetContainer().GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
    ASSERT_EQ(dialogue.GetVisibility(), SurfaceVisibility::kShown);

    // The start of the path and its end are shown, its middle is not.
    TextualContent& notice = dynamic_cast<TextualContent&>(*dialogue.GetContent());
    const std::string shown =
        notice.GetItemManager().GetSet("txtContent", false)->GetItem(0)->GetText().c_str();
    EXPECT_EQ(shown.compare(0, start.size() + 30, (start + path).substr(0, start.size() + 30)), 0) << shown;
    const std::string tail = "/Application Support/org.lanternworks.game/user/prefsdb.dat" + end;
    EXPECT_EQ(shown.compare(shown.size() - tail.size(), tail.size(), tail), 0) << shown;
    EXPECT_NE(shown.find("..."), std::string::npos);
    EXPECT_LT(shown.size(), start.size() + path.size() + end.size());
    EXPECT_EQ(
        log.Count("A text window shows its text shortened to fit the screen; in full: " + start + path + end),
        1);

    // The frame, the title and the Close button are on the screen.
    const TRect frame = border.GetFrameRect();
    const TRect close =
        border.GetVisualItemManager()->GetSet("border_pr_buttonclose", false)->GetItem(0)->GetImageRect();
    const TRect header =
        border.GetVisualItemManager()->GetSet("border_pr_header", false)->GetItem(0)->GetImageRect();
    for (const TRect& part : {frame, close, header}) {
        EXPECT_TRUE(part.left >= kScreenRect.left && part.top >= kScreenRect.top &&
                    part.right <= kScreenRect.right && part.bottom <= kScreenRect.bottom)
            << part.left << "," << part.top << "," << part.right << "," << part.bottom;
    }
    EXPECT_LE(dialogue.GetRectangle().Height(), dialogue.GetContentRoom());

    // A click where the Close button is drawn closes the notice.
    KS50::TPoint centre((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    game->OnMouseMove(&centre);
    game->OnMouseDown(&centre);
    game->OnMouseUp(&centre);
    frames(3);
    EXPECT_NE(game->GetContainer().GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
    EXPECT_EQ(dialogue.GetVisibility(), SurfaceVisibility::kHidden);
}

}  // namespace
