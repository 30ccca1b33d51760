// The profiles dialog from the sample's script: its four script functions,
// switching between profiles with their progress, the layout for the rows
// shown, and a new profile's name against those there are.
#include <filesystem>
#include <fstream>
#include <map>

#include "core/files/TFile.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TMessage.h"
#include "core/widgets/TButton.h"
#include "core/widgets/TText.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/ScoreTable.h"
#include "implementation/GameWindow.h"
#include "implementation/PauseWindow.h"
#include "implementation/ProfilesWindow.h"
#include "implementation/QuestionWindow.h"
#include "implementation/dialogs/PlayerNotices.h"
#include "implementation/dialogs/YesNoContent.h"
#include "implementation/menus/MenusTestKit.h"
#include "implementation/surfaces/DialogueSurface.h"

using namespace lantern_works;
using KS50::str;

namespace {

class ProfilesWindowTest : public menus_test::MenusTest {
protected:
    // Delete's question shows on a dialogue layer of its own.
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        Mine("dialogue_surface", &Real<DialogueSurface>);
        game_test::ServeFile("scripts/window/question_window.lua",
                             surface_test::DataFile("scripts/window/question_window.lua"));
        windowManager->RegisterWindowType("QuestionWindow", QuestionWindow::ClassId());
    }
    void Users(std::initializer_list<const char*> names) {
        for (const char* name : names) Settings::Instance()->CreateNewUser(name);
        Settings::Instance()->SetCurrentUser(0);
        LoadCurrentProgress();
    }
    ProfilesWindow& Open() {
        windowManager->RegisterWindowType("ProfilesWindow", ProfilesWindow::ClassId());
        DisplayDialog(nullptr, "profile", "scripts/window/profiles_window.lua", str(), str());
        KS50::TModalWindow* top = Top();
        EXPECT_TRUE(top && top->GetName() == "profile_dialog");
        window = top ? KS50::TWindow::GetCast<ProfilesWindow>(top->FindChildWindow("profiles_window", -1))
                     : nullptr;
        EXPECT_TRUE(window);
        return *window;
    }
    KS50::TWindow* Child(const char* name) { return window->FindChildWindow(name, -1); }
    void Send(uint32_t kind, uint32_t param, KS50::TPoint at = KS50::TPoint(0, 0)) {
        KS50::TEvent event = KS50::MakeTEvent(kind, param, at, 0);
        windowManager->HandleEvent(&event);
    }
    // A click at the middle of where the top dialog draws its child, then the
    // frames that deliver what it caused.
    void ClickOn(const char* name) {
        KS50::TWindow* child = Top() ? Top()->FindChildWindow(name, -1) : nullptr;
        ASSERT_TRUE(child) << name;
        const KS50::TRect r = child->GetScreenRect();
        const KS50::TPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        for (uint32_t kind : {KS50::kEventMouseMove, KS50::kEventMouseDown, KS50::kEventMouseUp})
            Send(kind, 0, at);
        Frames(2);
    }
    void Type(const std::string& text) {
        for (const char c : text) Send(KS50::kEventCharacter, static_cast<unsigned char>(c));
    }
    std::vector<std::string> ScoreNames() {
        ScoreTable::Destroy();
        std::vector<std::string> names;
        for (const ScoreEntry& entry : ScoreTable::Instance().GetEntries())
            names.push_back(entry.name.c_str());
        return names;
    }
    QuestionWindow* Question() {
        KS50::TModalWindow* top = Top();
        return top ? KS50::TWindow::GetCast<QuestionWindow>(top->FindChildWindow("question_window", -1))
                   : nullptr;
    }
    // Updates until the question has faded in, at most 200.
    bool QuestionShown() {
        for (int update = 0; update < 200; ++update) {
            QuestionWindow* question = Question();
            if (!question) return false;
            if (question->GetContainer().GetSurfaceByType(ContainerSurfaceType::kDialogue)->GetVisibility() ==
                SurfaceVisibility::kShown)
                return true;
            Frames(1);
        }
        return false;
    }
    std::string QuestionText() {
        return Question()
            ->GetContent()
            ->GetItemManager()
            .GetSet("txtContent", false)
            ->GetItem(0)
            ->GetText()
            .c_str();
    }
    // A click where the question draws its answer, then the updates of its
    // fading out, after which the dialog's script goes on.
    void Answer(bool yes) {
        QuestionWindow* question = Question();
        ASSERT_TRUE(question);
        const KS50::TRect r = question->GetContent()
                                  ->GetItemManager()
                                  .GetSet(yes ? "common_exit_pr_yesbutton" : "common_exit_pr_nobutton", false)
                                  ->GetItem(0)
                                  ->GetImageRect();
        const KS50::TPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        for (uint32_t kind : {KS50::kEventMouseMove, KS50::kEventMouseDown, KS50::kEventMouseUp})
            Send(kind, 0, at);
        for (int update = 0; update < 200 && Question(); ++update) Frames(1);
        Frames(2);
    }

    // The words of the message on top.
    std::string Message() {
        KS50::TText* text =
            Top() ? KS50::TWindow::GetCast<KS50::TText>(Top()->FindChildWindow("message", -1)) : nullptr;
        return text ? text->GetText().c_str() : std::string();
    }
    bool Shown(const char* name) { return (Child(name)->GetFlags() & KS50::kWindowVisible) != 0; }
    std::string TopName() { return Top() ? Top()->GetName().c_str() : std::string(); }

    ProfilesWindow* window = nullptr;
};

// The sample's own strings: a profile found again is named by them.
class FoundAgainProfileTest : public ProfilesWindowTest {
protected:
    FoundAgainProfileTest() { stringsFromResources = true; }
};

TEST_F(ProfilesWindowTest, NewAnswersWhetherTheTenRowsAreFull) {
    Users({"a", "b", "c", "d", "e", "f", "g", "h", "i"});
    Open();
    EXPECT_EQ(Eval("ProfilesDialogNew()"), "false");
    Settings::Instance()->CreateNewUser("j");
    EXPECT_EQ(Eval("ProfilesDialogNew()"), "true");
}

TEST_F(ProfilesWindowTest, DeleteNeedsTheConfirmationAndASecondProfile) {
    Users({"Ada"});
    Open();
    EXPECT_EQ(Eval("ProfilesDialogDelete()"), "false") << "not confirmed";
    Run("ProfilesDialogDeleteRememberYesNo(1)");
    EXPECT_EQ(Eval("ProfilesDialogDelete()"), "true") << "the only profile stays";
    EXPECT_EQ(Settings::Instance()->GetNumUsers(), 1);

    Settings::Instance()->CreateNewUser("Bo");
    Settings::Instance()->SetCurrentUser(1);
    EXPECT_EQ(Eval("ProfilesDialogDelete()"), "false");
    EXPECT_EQ(Settings::Instance()->GetNumUsers(), 1);
    EXPECT_EQ(Settings::Instance()->GetCurrentUserName(), str("Ada"));
    EXPECT_FALSE(Shown("check_1"));
    Run("ProfilesDialogDeleteRememberYesNo(0)");
    Settings::Instance()->CreateNewUser("Cy");
    EXPECT_EQ(Eval("ProfilesDialogDelete()"), "false");
    EXPECT_EQ(Settings::Instance()->GetNumUsers(), 2);
}

TEST_F(ProfilesWindowTest, ARowSavesTheOldProfilesProgressAndLoadsTheNewOnes) {
    Users({"Ada", "Bo"});
    const uint32_t cutScene = GameState::Instance().GetLocationIndex("cutscene1");
    GameState::Instance().MarkVisited(cutScene);
    Open();
    KS50::TMessage toBo(KS50::TMessage::kButtonPress, "check_1", nullptr);
    EXPECT_TRUE(window->OnMessage(&toBo));
    EXPECT_EQ(Settings::Instance()->GetCurrentUser(), 1);
    EXPECT_TRUE(GameState::Instance().IsFirstVisit(cutScene)) << "Bo's own progress";
    EXPECT_TRUE(KS50::TWindow::GetCast<KS50::TButton>(Child("check_1"))->GetToggleState());
    EXPECT_FALSE(KS50::TWindow::GetCast<KS50::TButton>(Child("check_0"))->GetToggleState());

    KS50::TMessage toAda(KS50::TMessage::kButtonPress, "check_0", nullptr);
    EXPECT_TRUE(window->OnMessage(&toAda));
    EXPECT_FALSE(GameState::Instance().IsFirstVisit(cutScene)) << "Ada's progress came back from her file";
    KS50::TMessage other(KS50::TMessage::kButtonPress, "button_ok", nullptr);
    EXPECT_FALSE(window->OnMessage(&other));
}

TEST_F(ProfilesWindowTest, TheDialogFitsTheShownRowsAndIsCentred) {
    Users({"Ada", "Bo", "Cy"});
    Open();
    for (int row = 0; row < ProfilesWindow::kRows; ++row)
        EXPECT_EQ(Shown(str::sprintf("check_%d", row).c_str()), row < 3) << row;
    const int32_t top = Child("check_2")->GetRect().top;
    EXPECT_EQ(Child("background_bottom")->GetRect().top, top + 40);
    EXPECT_EQ(Child("button_ok")->GetRect().top, top + 40 + 40)
        << "the buttons keep their distance to the bottom";
    EXPECT_EQ(window->GetHeight(), top + 160);
    Frames(40);
    EXPECT_EQ(window->GetRect().left, (1024 - window->GetWidth()) / 2);
    EXPECT_EQ(window->GetRect().top, (768 - window->GetHeight()) / 2);
    EXPECT_TRUE(Shown("background_middle_1"));
    EXPECT_FALSE(Shown("background_middle_3")) << "one piece past the rows at most";
}

// The sample's bottom piece closes the window: its picture, frame and all,
// ends at the window's bottom edge, however many players there are.
TEST_F(ProfilesWindowTest, TheBottomPieceEndsTheWindowForEveryCountOfPlayers) {
    for (int count = 1; count <= ProfilesWindow::kRows; ++count) {
        SCOPED_TRACE(count);
        Settings::Instance()->CreateNewUser(str::sprintf("player %d", count));
        Open();
        const KS50::TRect bottom = Child("background_bottom")->GetRect();
        EXPECT_EQ(bottom.top, Child(str::sprintf("check_%d", count - 1).c_str())->GetRect().top + 40);
        EXPECT_EQ(bottom.bottom, window->GetHeight());
        windowManager->DoPopModal("profile_dialog");
        Frames(2);
    }
}

// A profile found again from its saves keeps the name it was given there; the
// same name typed, kept in lower case as typed names are, is refused as taken.
TEST_F(FoundAgainProfileTest, ItsNameTypedInLowerCaseIsTakenAndDeletingAnotherProfileLeavesItsScore) {
    Settings::Destroy();
    const auto userFile = [](const char* name) {
        const std::filesystem::path path(KS50::ResolvePath(name, false).c_str());
        std::filesystem::create_directories(path.parent_path());
        return path;
    };
    std::ofstream(userFile("user:prefsdb.dat"), std::ios::binary) << std::string(3000, 'x');
    std::ofstream(userFile("user:gamestate_1700000100.dat"), std::ios::binary) << "x";
    Settings::Create();
    Settings& settings = *Settings::Instance();
    ASSERT_EQ(settings.GetNumUsers(), 1);
    const std::string found = settings.GetUserName(0).c_str();
    EXPECT_EQ(found, "Player 1");
    EXPECT_EQ(PendingPlayerNotices(), 1u) << "the player was told";
    ClearPlayerNotices();
    // Closing the game for a new profile logs the found profile's score.
    GameState::Instance().AddScore(40, 0);

    // The buttons' commands run in the window script's main loop, parked as in the game.
    RegisterGameFunctions();
    Run("return function() while true do WaitForMessage() end end");
    Open();
    Frames(40);  // past its slide in
    // An empty name and a taken one are refused, each with a message saying
    // why; its OK gives the name field the keyboard back.
    ClickOn("button_new");
    ASSERT_EQ(TopName(), "new_profile_dialog");
    ClickOn("ok");
    ASSERT_EQ(TopName(), "name_refused");
    EXPECT_EQ(Message(), "Type a name first.");
    ClickOn("ok");
    ASSERT_EQ(TopName(), "new_profile_dialog");
    Type("Player 1");
    ClickOn("ok");
    ASSERT_EQ(TopName(), "name_refused");
    EXPECT_EQ(Message(), "A player called player 1 is here already: type another name.");
    ClickOn("ok");
    EXPECT_EQ(TopName(), "new_profile_dialog") << "the dialog stays open on a taken name";
    EXPECT_EQ(settings.GetNumUsers(), 1);
    ClickOn("cancel");
    ASSERT_EQ(TopName(), "profile_dialog");

    ClickOn("button_new");
    Type("Ann");
    ClickOn("ok");
    ASSERT_EQ(TopName(), "profile_dialog");
    ASSERT_EQ(settings.GetNumUsers(), 2);
    EXPECT_EQ(std::string(settings.GetCurrentUserName().c_str()), "ann");
    GameState::Instance().AddScore(25, 0);
    GameState::Instance().Save(0);
    EXPECT_EQ(ScoreNames(), (std::vector<std::string>{found, "ann"}));

    // Ann, the current profile, goes; the found one's line stays.
    ClickOn("button_delete");
    ASSERT_TRUE(QuestionShown());
    Answer(true);
    ASSERT_EQ(settings.GetNumUsers(), 1);
    EXPECT_EQ(std::string(settings.GetCurrentUserName().c_str()), found);
    EXPECT_EQ(ScoreNames(), std::vector<std::string>{found});
}

// The profiles window with its script's main loop parked as in the game and
// the sample's strings.
class DeleteProfileTest : public ProfilesWindowTest {
protected:
    DeleteProfileTest() { stringsFromResources = true; }
    void SetUp() override {
        ProfilesWindowTest::SetUp();
        RegisterGameFunctions();
        Run("return function() while true do WaitForMessage() end end");
    }
    // Players of the names, each with her saves.
    void PlayersWithSaves(const std::vector<std::string>& names) {
        Settings& settings = *Settings::Instance();
        for (const std::string& name : names) settings.CreateNewUser(name.c_str());
        for (int i = 0; i < settings.GetNumUsers(); ++i) {
            settings.SetCurrentUser(i);
            LoadCurrentProgress();
            ASSERT_TRUE(SaveCurrentProgress());
            saves[settings.GetUserName(i).c_str()] = Saves();
        }
        settings.SetCurrentUser(0);
        LoadCurrentProgress();
    }
    // The current player's game-state file on the disk.
    static std::filesystem::path Saves() {
        return std::filesystem::path(KS50::ResolvePath(GetGameStateFileName(0, str()), false).c_str());
    }
    // The names whose saves are on the disk.
    std::string Kept() {
        std::string kept;
        for (const auto& entry : saves) {
            if (!std::filesystem::exists(entry.second)) continue;
            kept += (kept.empty() ? "" : " ") + entry.first;
        }
        return kept;
    }
    // The rows as drawn: each name shown with its box, "[x]" for the current
    // player's; a name without its box stands bare, a box without a name as "?".
    std::string Rows() {
        std::string rows;
        for (int row = 0; row < ProfilesWindow::kRows; ++row) {
            KS50::TButton* box =
                KS50::TWindow::GetCast<KS50::TButton>(Child(str::sprintf("check_%d", row).c_str()));
            KS50::TText* label =
                KS50::TWindow::GetCast<KS50::TText>(Child(str::sprintf("label_%d", row).c_str()));
            if (!box || !label) return "row " + std::to_string(row) + " missing";
            const bool boxShown = (box->GetFlags() & KS50::kWindowVisible) != 0;
            const std::string name =
                (label->GetFlags() & KS50::kWindowVisible) != 0 ? label->GetText().c_str() : std::string();
            if (!boxShown && name.empty()) continue;
            rows += (rows.empty() ? "" : " ") + (name.empty() ? std::string("?") : name);
            if (boxShown) rows += box->GetToggleState() ? "[x]" : "[ ]";
        }
        return rows;
    }
    std::map<std::string, std::filesystem::path> saves;
};

// Delete asks, naming the player; No keeps the player and the saves, Yes deletes
// both. The rows read back after each answer: every player there is, each
// name with its box, and no other row. The only player is kept, unasked, and
// the player told why.
TEST_F(DeleteProfileTest, DeleteAsksByNameAndDeletesOnlyOnYes) {
    const struct {
        std::vector<std::string> players;
        int row;
        const char* before;
        const char* after;
        const char* kept;
    } cases[] = {
        {{"ann"}, 0, "ann[x]", "ann[x]", "ann"},
        {{"ann", "bob"}, 0, "ann[x] bob[ ]", "bob[x]", "bob"},
        {{"ann", "bob"}, 1, "ann[ ] bob[x]", "ann[x]", "ann"},
        {{"ann", "bob", "cy"}, 0, "ann[x] bob[ ] cy[ ]", "bob[ ] cy[x]", "bob cy"},
        {{"ann", "bob", "cy"}, 1, "ann[ ] bob[x] cy[ ]", "ann[x] cy[ ]", "ann cy"},
        {{"ann", "bob", "cy"}, 2, "ann[ ] bob[ ] cy[x]", "ann[ ] bob[x]", "ann bob"},
    };
    for (const auto& c : cases) {
        const std::string name = c.players[size_t(c.row)];
        SCOPED_TRACE(std::to_string(c.players.size()) + " players, deleting " + name);
        PlayersWithSaves(c.players);
        const std::string all = Kept();
        Open();
        Frames(40);  // past its slide in
        ClickOn(str::sprintf("check_%d", c.row).c_str());
        ASSERT_EQ(Rows(), c.before);

        ClickOn("button_delete");
        if (c.players.size() == 1) {
            // Nothing to ask: a message says why, and its OK gives the window back.
            ASSERT_EQ(TopName(), "delete_refused");
            EXPECT_EQ(Message(), "The only player cannot be deleted: make another one first.");
            ClickOn("ok");
            EXPECT_EQ(TopName(), "profile_dialog");
        } else {
            ASSERT_EQ(TopName(), "delete_profile_question");
            ASSERT_TRUE(QuestionShown());
            EXPECT_EQ(std::string(Question()->GetContent()->GetTitle().c_str()), "Are you sure?");
            EXPECT_EQ(QuestionText(), "Delete " + name + " and all of this player's progress?");
            Answer(false);
            ASSERT_EQ(TopName(), "profile_dialog");
            EXPECT_EQ(Rows(), c.before) << "No deletes nothing";
            EXPECT_EQ(Kept(), all);
            EXPECT_EQ(std::string(Settings::Instance()->GetCurrentUserName().c_str()), name);

            ClickOn("button_delete");
            ASSERT_EQ(TopName(), "delete_profile_question");
            ASSERT_TRUE(QuestionShown());
            Answer(true);
            ASSERT_EQ(TopName(), "profile_dialog");
        }
        EXPECT_EQ(Rows(), c.after);
        EXPECT_EQ(Kept(), c.kept);
        EXPECT_EQ(size_t(Settings::Instance()->GetNumUsers()),
                  c.players.size() == 1 ? 1 : c.players.size() - 1);
        EXPECT_EQ(
            window->GetHeight(),
            Child(str::sprintf("check_%d", Settings::Instance()->GetNumUsers() - 1).c_str())->GetRect().top +
                160)
            << "laid out for the rows left";

        // The next case starts on a list of players of its own.
        window->Close();
        ASSERT_NE(TopName(), "profile_dialog");
        Settings& settings = *Settings::Instance();
        while (settings.GetNumUsers() > 0) settings.DeleteUser(0);
        EXPECT_EQ(Kept(), "");
        saves.clear();
    }
}

// A pause over the question (the focus lost) takes the dialogs while it is
// open; once it goes the question is answered as before.
TEST_F(DeleteProfileTest, APauseOverTheQuestionTakesTheDialogsUntilItGoes) {
    PlayersWithSaves({"ann", "bob"});
    Open();
    Frames(40);
    ClickOn("button_delete");
    ASSERT_TRUE(QuestionShown());
    QuestionWindow* question = Question();
    EXPECT_EQ(GetActiveWindow(), question);
    PauseWindow* pause = OpenIn<PauseWindow>(
        "pause", "{ surface_list = { Surfaces = { 'pause', 'dialogue' }, ActiveSurface = 1 } }");
    EXPECT_EQ(GetActiveWindow(), pause);
    windowManager->DoPopModal("pause");
    Frames(2);
    ASSERT_EQ(Question(), question);
    EXPECT_EQ(GetActiveWindow(), question);
    Answer(true);
    EXPECT_EQ(TopName(), "profile_dialog");
    EXPECT_EQ(Rows(), "bob[x]") << "ann, the current player, went";
    EXPECT_EQ(Kept(), "bob");
}

TEST_F(ProfilesWindowTest, WithoutAShownRowTheDialogKeepsItsPlace) {
    Open();
    const KS50::TRect before = window->GetRect();
    window->Layout(0);
    EXPECT_EQ(window->GetRect(), before);
}

}  // namespace
