/*
 * Tests how dialog contents reach a game window's dialogue surface, from their making to their
 * closing. The wiring makes a content and shows it on a container, the surface lists it and brings
 * it to the front, and the border over the surface supplies the title and the Close button. Player
 * notices take the same path but wait in a queue until the window's updates find a settled screen
 * with no dialog up. Those tests therefore tell a notice, run frames, look at the surface, and
 * then click through the window's mouse handlers. A pair of helpers also checks where long texts
 * break into rows.
 */
#include <gtest/gtest.h>

#include <algorithm>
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

// Shares one window pointer, one wiring and the loaded pictures among the tests. Helpers that run
// updates need game to be set, either by OpenGame or by the test itself.
class ShowingTest : public dialog_test::WindowDialogTest {
protected:
    void SetUp() override {
        dialog_test::WindowDialogTest::SetUp();
        // The folders are served before a test opens its window, because opening it loads the
        // surfaces named in the parameters.
        dialog_test::ServeDataFolder("surfaces/dialogue");
        dialog_test::ServeDataFolder("surfaces/border");
    }
    // The game window over a scene and the sample dialogue surface.
    DialogueSurface& OpenGame() {
        // Sets the fixture's pointer as well as returning the surface, so Frames can be used
        // afterwards.
        game = Open<GameWindow>("'scene', 'real_dialogue'");
        return *game->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    }

    // The sample border's and dialogue's pictures, loaded at their sizes.
    void LoadFramePictures() {
        // Gives each picture file a recording texture of its true size, so that layout and hit
        // rectangles come out as with the real pictures. Call it before opening the window that
        // uses them.
        for (const char* folder : {"surfaces/border/images", "surfaces/dialogue/images"}) {
            for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(
                     std::filesystem::path(surface_test::DataFolder()) / folder)) {
                const std::string png = game_test::ReadFixture(entry.path().string());
                // The width and height stand big-endian at 16 and 20.
                const auto at = [&](size_t offset) {
                    // Builds the number from its highest byte down: the bytes 0, 0, 1, 64 give 1 *
                    // 256 + 64 = 320. The cast to unsigned char keeps bytes from 128 up from
                    // counting as negative.
                    int value = 0;
                    for (size_t i = 0; i < 4; ++i)
                        value = value * 256 + static_cast<unsigned char>(png[offset + i]);
                    return value;
                };
                // The cache key is the path relative to the data folder, with forward slashes, not
                // the full path the file was read from.
                const std::string name = std::string(folder) + "/" + entry.path().filename().string();
                pictures.push_back(item_test::RecordingTexture::Make(name.c_str(), at(16), at(20)));
                TextureCache::Insert(name.c_str(), pictures.back());
            }
        }
    }
    // The game's dialog makers while it lives, then no notice left waiting.
    struct WiredNotices {
        // Installing returns the makers that were in place before, which the destructor puts back.
        explicit WiredNotices(GameWiring& wiring) : makers(InstallDialogMakers(&wiring)) {}
        // Runs at the end of the test body, also when an ASSERT leaves it early, and before the
        // fixture's wiring is destroyed. Clearing the queue keeps a notice from turning up in a
        // later test.
        ~WiredNotices() {
            InstallDialogMakers(makers);
            ClearPlayerNotices();
        }
        DialogMakers* makers;
    };
    // The game window's updates, 10 ms apart.
    void Frames(int count) {
        // The clock moves before each update, so an update sees the new time: Frames(3) covers 30
        // ms and Frames(30) covers 300 ms.
        for (int frame = 0; frame < count; ++frame) {
            Advance(10);
            game->OnTimer();
        }
    }
    void TearDown() override {
        pictures.clear();
        dialog_test::WindowDialogTest::TearDown();
    }

    // Null until a test opens its window, so Frames must not run before that.
    GameWindow* game = nullptr;
    GameWiring wiring;
    std::vector<boost::shared_ptr<item_test::RecordingTexture>> pictures;
};

TEST_F(ShowingTest, TheWiringMakesLaidOutTextWindows) {
    // The maker returns the general content type; the cast proves which kind was made and gives
    // access to its portrait.
    const boost::shared_ptr<InfoContent> info = boost::dynamic_pointer_cast<InfoContent>(
        wiring.MakeInfoContent("A caption", "A text of a few words", "notebook.png"));
    ASSERT_TRUE(info);
    ASSERT_TRUE(info->HasPortrait());
    VisualItem& text = *info->GetItemManager().GetSet("txtContent", false)->GetItem(0);
    const auto region = [&](const char* name) {
        return info->GetItemManager().GetSet(name, false)->GetItem(0)->GetImageRect();
    };
    EXPECT_EQ(std::string(text.GetText().c_str()), "A text of a few words");
    // The expected bounds are computed with the layout function from the content's own regions,
    // its text extents and a 96 by 96 portrait. The test thus checks that the maker ran the layout
    // with these inputs, not particular numbers.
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
    // Discards the sounds so far; each call returns those since the one before, so the checks
    // below each count a single showing.
    NewSounds();
    wiring.ShowDialogueContent(first, &game->GetContainer());
    EXPECT_EQ(game->GetContainer().GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
    EXPECT_EQ(NewSounds(), std::vector<std::string>{"sfx/in.ogg"});
    wiring.ShowDialogueContent(second, &game->GetContainer());
    EXPECT_EQ(NewSounds(), std::vector<std::string>{"sfx/in.ogg"});
    // The wiring's showing adds to the list: the second content is in front while the first stays
    // listed behind it.
    EXPECT_EQ(dialogue.GetContentCount(), 2u);
    EXPECT_EQ(dialogue.GetContent(), second.get());
    EXPECT_TRUE(dialogue.Lists(first.get()));

    // The surface's own showing forgets them.
    const DialogMakers::ContentPtr third = wiring.MakeTextualContent("third", "");
    // Showing straight on the surface starts the list anew, so the count drops from 2 to 1.
    dialogue.ShowContent(third.get());
    EXPECT_EQ(dialogue.GetContentCount(), 1u);
    EXPECT_EQ(dialogue.GetContent(), third.get());

    // A content may hand over to another.
    FireEvent<DialogueContent*>(third->GetReplaceEvent(), first.get());
    EXPECT_EQ(dialogue.GetContent(), first.get());
    EXPECT_EQ(dialogue.GetContentCount(), 2u);
}

TEST_F(ShowingTest, CloseActiveDialogueClosesThePauseWindowsWhileItIsOpen) {
    // This local window hides the fixture's member of the same name, which stays null here; the
    // test runs no frames.
    GameWindow* game = Open<GameWindow>("'scene', 'dialogue'");
    BasicWindow* pause = Open<BasicWindow>("'scene', 'bare_dialogue'");
    BasicSurface& gameDialogue = *Layer(*game, ContainerSurfaceType::kDialogue);
    BasicSurface& pauseDialogue = *Layer(*pause, ContainerSurfaceType::kDialogue);
    gameDialogue.Show(true);
    pauseDialogue.Show(true);

    // A set pause window takes precedence, so the close call goes to its dialogue layer.
    SetPauseWindow(pause);
    CloseActiveDialogue();
    EXPECT_EQ(pauseDialogue.GetVisibility(), SurfaceVisibility::kDisappearing);
    // Still appearing, since no update has run since Show; this tells an untouched layer from one
    // that was asked to close.
    EXPECT_EQ(gameDialogue.GetVisibility(), SurfaceVisibility::kAppearing);

    // Sends the next call to the game window, and also leaves no pointer to the pause window
    // behind after the test.
    SetPauseWindow(nullptr);
    CloseActiveDialogue();
    EXPECT_EQ(gameDialogue.GetVisibility(), SurfaceVisibility::kDisappearing);
}

TEST_F(ShowingTest, TheQuestionsTitleShowsAtTheNextShowingWithoutTheCloseButton) {
    game = Open<GameWindow>("'scene', 'framed_dialogue'");
    DialogueSurface& dialogue =
        *game->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    // The frame lies over the dialogue as a separate surface. The cast is to a reference, so a
    // surface of another kind throws here instead of giving null.
    BorderSurface& border = dynamic_cast<BorderSurface&>(*dialogue.GetOverSurface());
    // Reads the border's text item afresh on each call, so it reports what is displayed, not what
    // the question was given.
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

    // The two setters differ in timing: the text reaches its item at once, while the title is
    // handed to the border when the content is shown.
    question.SetTitle("Second");
    question.SetText("Really, really?");
    EXPECT_EQ(title(), "First");
    EXPECT_EQ(
        std::string(question.GetItemManager().GetSet("txtContent", false)->GetItem(0)->GetText().c_str()),
        "Really, really?");
    dialogue.ShowContent(&question);
    EXPECT_EQ(title(), "Second");
    // The question lives on the stack, so the surface must let go of it before the test returns.
    dialogue.ShowContent(nullptr);
}

TEST_F(ShowingTest, TheListenerIsToldOfEachContentShownByItsSpecializationsName) {
    DialogueSurface& dialogue = OpenGame();
    std::vector<std::string> shown;
    // The listener captures the local list by reference, so it must be taken off before the list
    // goes out of scope.
    SetContentShownListener(
        [&](DialogueContent& content) { shown.push_back(content.GetContentName().c_str()); });
    const DialogMakers::ContentPtr info = wiring.MakeInfoContent("info", "", "");
    const DialogMakers::ContentPtr textual = wiring.MakeTextualContent("textual", "");
    wiring.ShowDialogueContent(info, &game->GetContainer());
    dialogue.ShowContent(textual.get());
    // A hand-over shows the other content too.
    FireEvent<DialogueContent*>(textual->GetReplaceEvent(), info.get());
    // An empty listener turns the reports off, which is why the showing after it is missing from
    // the three names expected.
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

// The rows of a text as its graphic laid them out: the first and last
// character of each and what it shows.
struct Row {
    // Positions count characters, not bytes, and last is inclusive. The starting values, with last
    // before first, mark a row without characters.
    int first = 0;
    int last = -1;
    std::string text;
};

// Gathers each line's runs into one span, whatever order they come in, and cuts the matching piece
// out of the UTF-8 text. Lines without characters keep their place, so row numbers match the
// graphic's lines.
std::vector<Row> Rows(const VisualItem& item) {
    const std::string shown = item.GetText().c_str();
    std::vector<Row> rows;
    for (const auto& line : item.text->GetLines()) {
        Row row;
        // Starts past the end of the text, so the first run with characters lowers it through min.
        row.first = static_cast<int>(KS50::CountUtf8Characters(shown));
        for (const KS50::TTextRun& run : line->runs) {
            // An empty run has no characters and would otherwise distort the row's bounds.
            if (run.last < run.first) continue;
            row.first = std::min(row.first, run.first);
            row.last = std::max(row.last, run.last);
        }
        if (row.last >= row.first) {
            // Character positions become byte offsets before cutting. The end is the offset of the
            // character after the last one, so a last character of several bytes, such as an
            // accented letter, is kept whole.
            const size_t from = KS50::Utf8OffsetOf(shown, static_cast<size_t>(row.first));
            row.text =
                shown.substr(from, KS50::Utf8OffsetOf(shown, static_cast<size_t>(row.last) + 1) - from);
        }
        rows.push_back(row);
    }
    return rows;
}

// Where a row ends inside a word, the piece of it that runs over, laid out
// alone in the item, takes more than a row: from after a "/" the row holds
// past its first character and before its last (else from the row's start)
// to the word's next "/" or its end. The next row does not
// start with the word's closing marks alone. The item shows its text again
// after.
void ExpectWordsBrokenOnlyWhereTheyMust(VisualItem& item) {
    // A copy, because the loop below replaces the item's text and the last line needs the
    // original.
    const std::string shown = item.GetText().c_str();
    const std::vector<Row> rows = Rows(item);
    std::vector<std::string> split;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Rows that do not meet had a character dropped between them, such as the space at the
        // break, so no word was split. Rows 0 to 4 and 6 to 9 are skipped; 0 to 4 and 5 to 9 are
        // examined.
        if (i + 1 == rows.size() || rows[i].last + 1 != rows[i + 1].first) continue;
        const size_t at = KS50::Utf8OffsetOf(shown, static_cast<size_t>(rows[i].last));
        const size_t space = shown.find_last_of(" \n", at);
        // The piece starts no earlier than the row itself: a word already carried over from the
        // row above is judged from this row's first character.
        size_t start = std::max(KS50::Utf8OffsetOf(shown, static_cast<size_t>(rows[i].first)),
                                space == std::string::npos ? 0 : space + 1);
        const size_t slash = shown.rfind('/', at);
        // A row that ends on a "/" keeps its start, since starting after that slash would leave
        // none of the row in the piece.
        if (shown[at] != '/' && slash != std::string::npos && slash > start) start = slash + 1;
        const size_t end = std::min(shown.find_first_of(" \n", at), shown.size());
        const size_t after = shown.find('/', at + 1);
        // The piece includes its closing "/". If "/home/user/dossier" breaks after "/home/us",
        // start moves to 6, the next slash is at 10, and the piece is "user/". With no slash
        // before the word's end, the piece runs to that end.
        split.push_back(shown.substr(start, (after < end ? after + 1 : end) - start));
        const size_t next = KS50::Utf8OffsetOf(shown, static_cast<size_t>(rows[i + 1].first));
        // A remainder made up of closing marks finds no other character and gives npos, which
        // fails the check.
        EXPECT_NE(shown.substr(next, end - next).find_first_not_of(".,;:!?)]}\"'"), std::string::npos)
            << "row " << i + 1 << " starts with the closing marks of a word alone";
    }
    // Runs after the rows have been examined, because each SetText lays the item out again.
    for (const std::string& piece : split) {
        item.SetText(piece.c_str());
        // A piece that fits in one row when alone could have been moved whole to the next row, so
        // its break was needless.
        EXPECT_GT(item.text->GetLineCount(), 1) << "\"" << piece << "\" is broken, though a row holds it";
    }
    item.SetText(shown.c_str());
}

// Notices too tall for the screen, a path or a list thousands of characters
// long: each fits on the screen, cut in its middle with its start and its end
// shown and its whole text in the log, and its Close button closes it where
// it is drawn.
TEST_F(ShowingTest, ANoticeOfAnyTextFitsTheScreenAndClosesByItsButton) {
    LoadFramePictures();
    game = Open<GameWindow>("'scene', 'framed_dialogue'");
    DialogueSurface& dialogue =
        *game->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    BorderSurface& border = dynamic_cast<BorderSurface&>(*dialogue.GetOverSurface());
    const WiredNotices wired(wiring);
    // Appends numbered parts until the text has at least the wanted number of characters:
    // "/home/player" with "/a b c" becomes "/home/player/a b c0/a b c1" and so on. The numbers
    // make each part distinct, so head and tail checks can tell which parts survived the cut.
    const auto repeated = [](const std::string& head, const std::string& part, size_t characters) {
        std::string text = head;
        for (int n = 0; KS50::CountUtf8Characters(text) < characters; ++n) text += part + std::to_string(n);
        return text;
    };
    const std::string start = "The list of players cannot be saved in ";
    const std::string end = ", so the players and options of this session will not be kept.";
    const std::string user = "/Application Support/org.lanternworks.game/user/prefsdb.dat";
    const struct {
        const char* what;
        std::string text;
        // Shown as they are.
        std::string head;
        std::string tail;
    } cases[] = {
        {"a path of one word",
         start + repeated("/home/player", "/dossier-\xC3\xA9t\xC3\xA9-", 3000) + user + end,
         start + "/home/player/dossier-\xC3\xA9t\xC3\xA9-0/dossier-", user + end},
        {"a path of short words", start + repeated("/home/player", "/a b c", 2400) + user + end,
         start + "/home/player/a b c0/a b c1", "Support/org.lanternworks.game/user/prefsdb.dat" + end},
        {"short lines", repeated("Lines:", "\nLine of the notice ", 3000) + "\nLast line.",
         "Lines:\nLine of the notice 0\n", "\nLast line."},
        {"accented words",
         repeated("R\xC3\xA9glages:", " tr\xC3\xA8s \xC3\xA9lev\xC3\xA9 \xC3\xA0 c\xC3\xB4t\xC3\xA9 ", 3000) +
             " \xC3\xA0 la fin.",
         "R\xC3\xA9glages: tr\xC3\xA8s \xC3\xA9lev\xC3\xA9", " \xC3\xA0 la fin."},
        {"a path of CJK and emoji",
         start +
             repeated("/home/\xE7\x8E\xA9\xE5\xAE\xB6", "/\xE6\x96\x87\xE6\xA1\xA3\xF0\x9F\x8E\x88-", 4500) +
             user + end,
         start + "/home/\xE7\x8E\xA9\xE5\xAE\xB6/\xE6\x96\x87\xE6\xA1\xA3\xF0\x9F\x8E\x88-0/", user + end},
    };
    // The cases share one window, so each must end with its notice closed before the next is told.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A capture for each case, so the count of 1 below covers this notice alone.
        LogCapture log;
        wiring.TellPlayer("Saves", c.text.c_str());
        // The notice waits in the queue until an update picks it up; three updates are enough for
        // it to be fully shown.
        Frames(3);
        ASSERT_EQ(game->GetContainer().GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
        ASSERT_EQ(dialogue.GetVisibility(), SurfaceVisibility::kShown);

        TextualContent& notice = dynamic_cast<TextualContent&>(*dialogue.GetContent());
        VisualItem& item = *notice.GetItemManager().GetSet("txtContent", false)->GetItem(0);
        const std::string shown = item.GetText().c_str();
        EXPECT_EQ(shown.compare(0, c.head.size(), c.head), 0) << shown;
        // Guards the subtraction in the next check, which would wrap round for a text shorter than
        // the tail.
        ASSERT_GE(shown.size(), c.tail.size());
        EXPECT_EQ(shown.compare(shown.size() - c.tail.size(), c.tail.size(), c.tail), 0) << shown;
        EXPECT_NE(shown.find("..."), std::string::npos);
        EXPECT_LT(shown.size(), c.text.size());
        EXPECT_EQ(log.Count("A text window shows its text shortened to fit the screen; in full: " + c.text),
                  1);
        // The helper puts the shown text back, so the rectangles read below still belong to the
        // whole notice.
        ExpectWordsBrokenOnlyWhereTheyMust(item);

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
        // The screen check covers the border's parts; this one holds the dialogue's own height to
        // the room left for content.
        EXPECT_LE(dialogue.GetRectangle().Height(), dialogue.GetContentRoom());

        // A click where the Close button is drawn closes the notice.
        KS50::TPoint centre((close.left + close.right) / 2, (close.top + close.bottom) / 2);
        // The whole path of a real click: the move brings the pointer over the button before the
        // press and release at the same point.
        game->OnMouseMove(&centre);
        game->OnMouseDown(&centre);
        game->OnMouseUp(&centre);
        Frames(3);
        EXPECT_NE(game->GetContainer().GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
        EXPECT_EQ(dialogue.GetVisibility(), SurfaceVisibility::kHidden);
    }
}

// A notice told as the screen changes, or while another dialog is up, waits
// for the screen that comes, settled, with no dialog up; one up as the screen
// changes comes to the front of the next. There it takes the clicks, and a
// click on its Close button closes it.
TEST_F(ShowingTest, ANoticeShowsOnTheScreenThePlayerIsOnAndClosesThere) {
    LoadFramePictures();
    game = Open<GameWindow>("'scene', 'framed_dialogue'");
    SurfaceContainer& container = game->GetContainer();
    DialogueSurface& dialogue = *container.GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    BorderSurface& border = dynamic_cast<BorderSurface&>(*dialogue.GetOverSurface());
    const WiredNotices wired(wiring);
    // Reads the button's rectangle at each call, as the border is laid out anew for different
    // contents. The 300 ms of frames afterwards let the dialog vanish and a waiting notice take
    // its place.
    const auto clickClose = [&] {
        const TRect close =
            border.GetVisualItemManager()->GetSet("border_pr_buttonclose", false)->GetItem(0)->GetImageRect();
        KS50::TPoint centre((close.left + close.right) / 2, (close.top + close.bottom) / 2);
        game->OnMouseMove(&centre);
        game->OnMouseDown(&centre);
        game->OnMouseUp(&centre);
        Frames(30);
    };
    // Switches between "scene" and "board" and returns the name of the one to come. The exchange
    // is requested here but carried out by later updates, so callers must run frames before
    // checking it.
    const auto changeScreen = [&] {
        const std::string next = container.GetSurfaceByType(ContainerSurfaceType::kScene)->GetName() == "scene"
                                     ? "board"
                                     : "scene";
        container.PrepareSurface(next.c_str());
        container.RequestExchange(next.c_str(), KS50::TPoint(), true);
        return next;
    };
    // Lets the opened window settle, so the first case starts from a quiet screen.
    Frames(30);
    enum When { kAsTheScreenChanges, kUpAsTheScreenChanges, kWhileADialogIsUp };
    const struct {
        const char* what;
        When when;
        const char* also;  // a second notice told with it, or null
    } cases[] = {
        {"told as the screen changes", kAsTheScreenChanges, nullptr},
        {"up as the screen changes", kUpAsTheScreenChanges, nullptr},
        {"told while a dialog is up", kWhileADialogIsUp, nullptr},
        {"two told together while a dialog is up", kWhileADialogIsUp,
         "Another file took the players' list's place."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Read afresh for each case, because the earlier ones may have left the window on either
        // screen.
        std::string screen = container.GetSurfaceByType(ContainerSurfaceType::kScene)->GetName().c_str();
        DialogMakers::ContentPtr other;
        if (c.when == kWhileADialogIsUp) {
            // The content is held for the whole case, so its pointer can be compared with what the
            // surface shows later.
            other = wiring.MakeTextualContent("Other", "Another dialog.");
            wiring.ShowDialogueContent(other, &container);
            Frames(30);
        }
        wiring.TellPlayer("Saves", "Your progress could not be saved.");
        // What waits on the player's seeing it runs once its window shows, not before.
        int seen = 0;
        // The callback is tied to the notice by its text, so it must repeat the text given to
        // TellPlayer exactly.
        wiring.WhenSeen("Your progress could not be saved.", [&seen] { ++seen; });
        // Each notice shown in the one window counts as seen.
        int seenToo = 0;
        if (c.also) {
            wiring.TellPlayer("Players", c.also);
            wiring.WhenSeen(c.also, [&seenToo] { ++seenToo; });
        }
        // No frame has run since the notice was told, so it meets the change while still in the
        // queue.
        if (c.when == kAsTheScreenChanges) screen = changeScreen();
        Frames(30);
        // Here the frames above have already shown the notice, so the change finds it open and
        // must carry it to the next screen.
        if (c.when == kUpAsTheScreenChanges) {
            ASSERT_EQ(container.GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
            screen = changeScreen();
            Frames(30);
        }
        if (c.when == kWhileADialogIsUp) {
            EXPECT_EQ(dialogue.GetContent(), other.get()) << "the notice waits";
            EXPECT_EQ(seen, 0);
            EXPECT_EQ(seenToo, 0);
            // Closes the other dialog; the frames inside the helper then give the waiting notice
            // its turn.
            clickClose();
        }
        EXPECT_EQ(std::string(container.GetSurfaceByType(ContainerSurfaceType::kScene)->GetName().c_str()),
                  screen);
        ASSERT_EQ(container.GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
        ASSERT_EQ(dialogue.GetVisibility(), SurfaceVisibility::kShown);
        TextualContent* notice = dynamic_cast<TextualContent*>(dialogue.GetContent());
        // Stops the test before a null notice is used, and makes sure the front content is not the
        // dialog that was up earlier.
        ASSERT_TRUE(notice && notice != other.get());
        // Notices that waited together share one window, joined by an empty line in the order they
        // were told.
        EXPECT_EQ(
            std::string(notice->GetItemManager().GetSet("txtContent", false)->GetItem(0)->GetText().c_str()),
            std::string("Your progress could not be saved.") + (c.also ? std::string("\n\n") + c.also : ""));
        // Showing empties the queue, and each callback has run once by now: a joint window counts
        // as seen for both of its notices.
        EXPECT_EQ(PendingPlayerNotices(), 0u);
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(seenToo, c.also ? 1 : 0);
        // Closing must return to the scene, which is also the state the next case starts from.
        clickClose();
        EXPECT_EQ(container.GetActiveSurfaceType(), ContainerSurfaceType::kScene);
        EXPECT_EQ(dialogue.GetVisibility(), SurfaceVisibility::kHidden);
    }
}

}  // namespace
