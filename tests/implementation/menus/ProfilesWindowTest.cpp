// The profiles dialog from the sample's script: its four script functions,
// switching between profiles with their progress, the layout for the rows
// shown, and a new profile's name against those there are.
#include <filesystem>
#include <fstream>

#include "core/files/TFile.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TMessage.h"
#include "core/widgets/TButton.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/ScoreTable.h"
#include "implementation/ProfilesWindow.h"
#include "implementation/dialogs/PlayerNotices.h"
#include "implementation/menus/MenusTestKit.h"

using namespace lantern_works;
using KS50::str;

namespace {

class ProfilesWindowTest : public menus_test::MenusTest {
protected:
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
    bool Shown(const char* name) { return (Child(name)->GetFlags() & KS50::kWindowVisible) != 0; }
    std::string TopName() { return Top() ? Top()->GetName().c_str() : std::string(); }

    ProfilesWindow* window = nullptr;
};

// The sample's own strings: a profile found again is named by them.
class FoundAgainProfileTest : public ProfilesWindowTest {
protected:
    FoundAgainProfileTest() { stringsFile = surface_test::DataFolder() + "strings.xml"; }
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

// A profile found again from its saves keeps the name it was given there; the
// same name typed in lower case, as typed names are kept, is refused as taken.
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
    ClickOn("button_new");
    ASSERT_EQ(TopName(), "new_profile_dialog");
    Type("player 1");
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
    ASSERT_EQ(settings.GetNumUsers(), 1);
    EXPECT_EQ(std::string(settings.GetCurrentUserName().c_str()), found);
    EXPECT_EQ(ScoreNames(), std::vector<std::string>{found});
}

TEST_F(ProfilesWindowTest, WithoutAShownRowTheDialogKeepsItsPlace) {
    Open();
    const KS50::TRect before = window->GetRect();
    window->Layout(0);
    EXPECT_EQ(window->GetRect(), before);
}

}  // namespace
