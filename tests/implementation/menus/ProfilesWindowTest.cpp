// The profiles dialog from the sample's script: its four script functions,
// switching between profiles with their progress, and the layout for the
// rows shown.
#include "core/foundation/TMessage.h"
#include "core/widgets/TButton.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "implementation/ProfilesWindow.h"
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
    bool Shown(const char* name) { return (Child(name)->GetFlags() & KS50::kWindowVisible) != 0; }

    ProfilesWindow* window = nullptr;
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

TEST_F(ProfilesWindowTest, WithoutAShownRowTheDialogKeepsItsPlace) {
    Open();
    const KS50::TRect before = window->GetRect();
    window->Layout(0);
    EXPECT_EQ(window->GetRect(), before);
}

}  // namespace
