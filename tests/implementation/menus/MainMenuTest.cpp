// The main menu: its buttons and lines, what Play means for the current
// profile, the restart question's ownership, the exit, the bonus content,
// and the profiles-button hook.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/foundation/TEvent.h"
#include "core/widgets/TTextEdit.h"
#include "engine/core/GameState.h"
#include "implementation/dialogs/PlayerNotices.h"
#include "implementation/menus/MenusTestKit.h"
#include "implementation/surfaces/ButtonBuilder.h"
#include "support/PermissionsBind.h"

using namespace lantern_works;
using KS50::str;
using KS50::TPoint;

namespace {

class MainMenuTest : public menus_test::MenusTest {
protected:
    // Raises the button's click event directly instead of sending a mouse press, so the button's
    // position and visibility play no part in whether its handlers run.
    void Click(MainMenuSurface& menu, const char* button) {
        FireEvent<const ItemButton::Ptr&>(FindButton(menu.GetButtons(), button, true)->GetClickEvent(),
                                          FindButton(menu.GetButtons(), button, true));
    }
    std::string FirstText(MainMenuSurface& menu, const char* set) {
        return menu.GetVisualItemManager()->GetSet(set, false)->GetItem(0)->GetText().c_str();
    }
};

TEST_F(MainMenuTest, TheMenuHasItsButtonsVersionAndNoProfilesButtonWithoutAProfile) {
    MainMenuSurface& menu = OpenMenu();
    std::vector<std::string> names;
    for (const ItemButton::Ptr& button : menu.GetButtons()) names.push_back(button->GetName().c_str());
    // The list is compared in order, and it includes the profiles button even while that button is
    // hidden.
    EXPECT_EQ(names,
              (menus_test::Lines{"play", "options", "exit", "scores", "rules", "profiles", "content"}));
    EXPECT_EQ(FirstText(menu, "txtVersionInfo"), "VER: 1.27");
    EXPECT_FALSE(FindButton(menu.GetButtons(), "profiles", true)->IsVisible());

    Settings::Instance()->CreateNewUser("Ada");
    // The menu was opened before the profile existed, so the hook has to bring the button and its
    // text up to date on the open menu.
    UpdateMainMenuProfilesButton();
    EXPECT_TRUE(FindButton(menu.GetButtons(), "profiles", true)->IsVisible());
    EXPECT_EQ(FirstText(menu, "txtProfiles"), Localize("menu@btn@profiles", "Ada").c_str());
    EXPECT_EQ(menus_test::Notes().front(), "hud hide");
}

TEST_F(MainMenuTest, TheProfilesHookLeavesAnyOtherSceneAlone) {
    UpdateMainMenuProfilesButton();  // no game window: nothing
    Location();
    OpenGame();
    ASSERT_TRUE(Opened("sample_hall"));
    Settings::Instance()->CreateNewUser("Ada");
    UpdateMainMenuProfilesButton();  // the hall is no menu: nothing
    // There is no result to compare; the test holds if both calls return.
    SUCCEED();
}

TEST_F(MainMenuTest, StartGameShowsTheOpeningSceneOnceThenTheMap) {
    Settings::Instance()->CreateNewUser("Ada");
    MainMenuSurface& menu = OpenMenu();
    const uint32_t cutScene = GameState::Instance().GetLocationIndex("cutscene1");
    // These two checks fix the starting point: without them, the changes that Play makes below
    // would prove nothing.
    ASSERT_TRUE(GameState::Instance().IsFirstVisit(cutScene));
    EXPECT_EQ(GameState::Instance().GetTimer(1), GameState::kTimerNotSet);
    Click(menu, "play");
    EXPECT_NE(GameState::Instance().GetTimer(1), GameState::kTimerNotSet) << "the chapter timer is reset";
    // Play uses up the first visit at once, before the scene has run to its end. That is what
    // sends the second Play below straight to the map.
    EXPECT_FALSE(GameState::Instance().IsFirstVisit(cutScene));
    EXPECT_EQ(Flow().GetCurrentScreen(), "cutscene1");
    // The cut-scene's movie cannot play: it goes on to the chapter's title.
    ASSERT_TRUE(ShowsScreen("sample_chapter"));
    // The title moves on as frames pass, so they must be run before the map is looked for.
    Frames(200, 30);
    EXPECT_TRUE(ShowsScreen("map")) << "the chapter's title goes on to the map";

    Run("PrecacheAndSwitchTo('menu')");
    ASSERT_TRUE(ShowsScreen("menu"));
    // The menu is made anew when the flow comes back to it.
    Click(*Container().GetSurface<MainMenuSurface>(ContainerSurfaceType::kScene), "play");
    EXPECT_EQ(Flow().GetCurrentScreen(), "map");
}

TEST_F(MainMenuTest, PlayWithoutAProfileAsksForOneAndStartsOnceItExists) {
    MainMenuSurface& menu = OpenMenu();
    // Cleared so that the first sound below is the one made by the click, not one from opening the
    // menu.
    sounds.clear();
    Click(menu, "play");
    EXPECT_EQ(sounds.front(), "button_click2");
    ASSERT_TRUE(Top());
    EXPECT_EQ(Top()->GetName(), "new_profile_dialog");
    // The dialog lies over the menu, and the flow has not moved on yet.
    EXPECT_EQ(Flow().GetCurrentScreen(), "menu");
    // The name field has the keyboard at once: a name typed before any click lands in it.
    KS50::TTextEdit* field = KS50::TWindow::GetCast<KS50::TTextEdit>(Top()->FindChildWindow("name", -1));
    ASSERT_TRUE(field);
    EXPECT_EQ(windowManager->GetFocus(), field);
    // The characters go to the window manager and not to the field, so they reach it only through
    // keyboard focus.
    for (const char c : std::string("Ada")) {
        KS50::TEvent typed = KS50::MakeTEvent(KS50::kEventCharacter, c, TPoint(0, 0), 0);
        windowManager->HandleEvent(&typed);
    }
    EXPECT_EQ(std::string(field->GetText().c_str()), "Ada");
    // What the dialog's OK runs.
    Settings* settings = Settings::Instance();
    // The order is that of the dialog: the profile is made from the typed name, with 0 for
    // success, then the start is requested, and only then is the dialog closed.
    EXPECT_EQ(NewProfileDialogOK(field->GetText()), 0);
    NewProfileDialogOKStartGame();
    windowManager->DoPopModal("new_profile_dialog");
    EXPECT_EQ(Flow().GetCurrentScreen(), "cutscene1");
    EXPECT_TRUE(FindButton(menu.GetButtons(), "profiles", true)->IsVisible());
    ASSERT_TRUE(ShowsScreen("sample_chapter"));
    Run("PrecacheAndSwitchTo('menu')");
    ASSERT_TRUE(ShowsScreen("menu"));
    // Raised by hand to show that the start which waited for a profile happens only once. If it
    // were still waiting, this event would take the player out of the menu.
    FireSimpleEvent(settings->GetProfileChangedEvent());
    EXPECT_EQ(Flow().GetCurrentScreen(), "menu") << "a second profile change starts nothing";
}

TEST_F(MainMenuTest, ACompletedGameAsksBeforeItStartsOver) {
    Settings::Instance()->CreateNewUser("Ada");
    MainMenuSurface& menu = OpenMenu();
    // Set after the profile is made and before the click, since Play looks at the current game to
    // choose between starting and asking.
    GameState::Instance().SetGameCompleted(true);
    Click(menu, "play");
    EXPECT_EQ(menus_test::Notes().back(), "show reset");
    EXPECT_EQ(Flow().GetCurrentScreen(), "menu") << "No leaves the menu as it was";
    // A second question while the first is still held elsewhere: the first
    // stays whole for its holder.
    const DialogMakers::ContentPtr first = menu.GetResetGameContent();
    Click(menu, "play");
    // The menu must hold a new object, not the first one used again, and the first must still be
    // known by its name.
    EXPECT_NE(menu.GetResetGameContent(), first);
    EXPECT_EQ(makers.NameOf(first), "reset");
    ASSERT_TRUE(makers.confirm);
    // Runs the action behind Yes. It clears the completed mark and starts from the opening scene.
    makers.confirm();
    EXPECT_FALSE(GameState::Instance().IsGameComplete());
    EXPECT_EQ(Flow().GetCurrentScreen(), "cutscene1");
}

TEST_F(MainMenuTest, WithoutMakersPlayOnACompletedGameOpensNothing) {
    // Removed before the menu opens, so there is nothing that could build the restart question.
    InstallDialogMakers(nullptr);
    Settings::Instance()->CreateNewUser("Ada");
    MainMenuSurface& menu = OpenMenu();
    GameState::Instance().SetGameCompleted(true);
    sounds.clear();
    Click(menu, "play");
    // The click is still heard, and the whole list is compared, so any further sound would fail
    // the test. The flow stays on the menu and does not start over without having asked.
    EXPECT_EQ(sounds, (menus_test::Lines{"button_click2"}));
    EXPECT_EQ(Flow().GetCurrentScreen(), "menu");
}

TEST_F(MainMenuTest, ExitOpensOneQuestionAndEndsACutScene) {
    MainMenuSurface& menu = OpenMenu();
    // Stands in for a cut-scene that is open when the player chooses Exit.
    PushModal("cutscene_dialog");
    sounds.clear();
    Click(menu, "exit");
    // The full list is compared, so both the order and the number of sounds count.
    EXPECT_EQ(sounds, (menus_test::Lines{"button_click", "button_click4"}));
    EXPECT_TRUE(EarlyQuit());
}

TEST_F(MainMenuTest, BonusContentOpensFromChapterTwo) {
    Settings::Instance()->CreateNewUser("Ada");
    MainMenuSurface& menu = OpenMenu();
    Click(menu, "content");
    // A new profile has not reached chapter 2, so the click gives a text dialog, noted as title,
    // slash and text, instead of the bonus content.
    EXPECT_EQ(menus_test::Notes().back(), std::string("show text ") +
                                              Localize("premium_unavailablet@dtl@title").c_str() + " / " +
                                              Localize("premium_unavailablet@dtl@text").c_str());
    // Only the chapter changes between the two clicks, so it alone decides what opens.
    GameState::Instance().SetChapter(2);
    Click(menu, "content");
    EXPECT_EQ(menus_test::Notes().back(), "show premium");
}

TEST_F(MainMenuTest, PressesReachNoButtonWhileTheMenuIsNotFullyShown) {
    MainMenuSurface& menu = OpenMenu();
    // The same point is pressed in both states. It is handled once the menu is shown, which proves
    // that a button lies there and that the first press was refused because of the visibility.
    menu.SetVisibility(SurfaceVisibility::kAppearing);
    bool handled = false;
    menu.OnMouseDown(TPoint(512, 324), handled);
    EXPECT_FALSE(handled);
    menu.SetVisibility(SurfaceVisibility::kShown);
    menu.OnMouseDown(TPoint(512, 324), handled);
    EXPECT_TRUE(handled);
}

TEST_F(MainMenuTest, AddButtonNamesTheMissingSet) {
    MainMenuSurface& menu = OpenMenu();
    ButtonList list;
    VisualItemManager& manager = *menu.GetVisualItemManager();
    // A set that the menu does have, so that each case below fails on its one wrong name and not
    // on the normal set.
    const str na = "menu_pr_buttonplayna";
    struct Case {
        str normal, pressed, over, text;
        std::string message;
    };
    // One slot at a time gets the unknown name. The empty names beside it raise no error, so
    // pressed, over and text sets may be left out; the message must say which slot was wrong.
    for (const Case& c : {Case{"nope", "", "", "", "Normal set 'nope' used by button was not found"},
                          Case{na, "nope", "", "", "Pressed set 'nope' used by button was not found"},
                          Case{na, "", "nope", "", "Over set 'nope' used by button was not found"},
                          Case{na, "", "", "nope", "Text set 'nope' used by button was not found"}}) {
        EXPECT_EQ(game_test::FatalMessageOf([&] {
                      AddButton(list, "b", true, manager, c.normal, c.pressed, c.over, str(), "", nullptr,
                                c.text);
                  }),
                  c.message);
    }
    // A failed call must leave the list as it was, without a half-made button.
    EXPECT_TRUE(list.empty());
    const ItemButton::Ptr made = AddButton(list, "b", true, manager, na, "", "", "no_glow", "", nullptr, "");
    // The button returned is the same object that was added at the end of the list.
    EXPECT_EQ(made, list.back());
}

}  // namespace

TEST_F(MainMenuTest, MessagesAboutSavedDataWaitForTheMenuAndShowTogetherOnce) {
    QueuePlayerNotice("Saves", "The players could not be read.");
    QueuePlayerNotice("Other", "The saved game lost its notebook.");
    // With no surface to show them on, the messages must stay in the queue and not be dropped.
    ShowPlayerNotices(nullptr);
    EXPECT_EQ(PendingPlayerNotices(), 2u) << "no screen yet";
    MainMenuSurface& menu = OpenMenu();
    // Opening the menu has already shown the messages and emptied the queue. The second report of
    // kShown below must therefore add nothing, which the count of 1 proves.
    EXPECT_EQ(PendingPlayerNotices(), 0u);
    menu.OnVisibilityChanged(SurfaceVisibility::kShown);
    EXPECT_EQ(
        std::count(menus_test::Notes().begin(), menus_test::Notes().end(),
                   "show text Saves / The players could not be read.\n\nThe saved game lost its notebook."),
        1);
    // Over a menu still fading in the dialog would leave it dark until closed.
    QueuePlayerNotice("Saves", "The options could not be read.");
    menu.OnVisibilityChanged(SurfaceVisibility::kAppearing);
    EXPECT_EQ(PendingPlayerNotices(), 1u);
    menu.OnVisibilityChanged(SurfaceVisibility::kShown);
    EXPECT_EQ(PendingPlayerNotices(), 0u);
}

// The real start-up path: the settings find a list of players that can be
// neither read nor moved aside (every aside name is taken), tell the player
// through the game's wiring, and the menu shows it once when it is up.
TEST_F(MainMenuTest, AListOfPlayersThatCannotBeKeptIsToldOnceTheMenuIsUp) {
    // The settings are destroyed first so that Create, further down, has to read the damaged file
    // written here.
    Settings::Destroy();
    const std::string database = KS50::ResolvePath("user:prefsdb.dat", false).c_str();
    ASSERT_FALSE(database.empty());
    std::filesystem::create_directories(std::filesystem::path(database).parent_path());
    // 3000 bytes of the letter x are no readable database.
    std::ofstream(database, std::ios::binary) << std::string(3000, 'x');
    // A damaged list in a folder that takes no writes cannot be moved aside.
    const std::string folder = std::filesystem::path(database).parent_path().string();
    // Mode 0500 lets the owner list and enter the folder but not create or rename anything in it.
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    {
        TPermissionsBind bind;
        // Makes sure of the premise: if the folder still took writes, the list could be moved
        // aside and the test would follow a different path.
        ASSERT_FALSE(TPermissionsBind::CanCreateIn(folder)) << "the folder takes writes";
        Settings::Create();
    }
    // Write access comes back once the settings have been created, so that later steps can use the
    // folder again.
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(PendingPlayerNotices(), 1u) << "no screen yet";

    MainMenuSurface& menu = OpenMenu();
    // The text names the path of the database, so the expected line is built from the same
    // resolved path.
    const std::string told = std::string("show text ") + Localize("saves@ttl@damaged").c_str() + " / " +
                             Localize("saves@dlc@profiles_not_kept_lost", database.c_str()).c_str();
    EXPECT_EQ(std::count(menus_test::Notes().begin(), menus_test::Notes().end(), told), 1);
    // A second report that the menu is shown must not repeat the message.
    menu.OnVisibilityChanged(SurfaceVisibility::kShown);
    EXPECT_EQ(std::count(menus_test::Notes().begin(), menus_test::Notes().end(), told), 1);
    EXPECT_EQ(PendingPlayerNotices(), 0u);
}
