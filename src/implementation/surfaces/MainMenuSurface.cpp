/*
 * Runs the main menu: it builds the picture buttons, routes the pointer to them and starts the
 * game or opens the dialogs they stand for. The buttons share one list, which the pointer methods,
 * the cover check and the profile update all work on. Before each drawing, the buttons lying under
 * dialogs or modal windows are marked as covered. StartGame is the common end of the play paths:
 * directly, after a first profile is created, or after a finished game is reset. Visibility
 * changes bring up waiting player notices and the bonus dialog.
 */
#include "implementation/surfaces/MainMenuSurface.h"

#include <cstring>

#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameState.h"
#include "engine/core/Settings.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/BorderSurface.h"
#include "implementation/GameEntry.h"
#include "implementation/GameVersion.h"
#include "implementation/GameWindow.h"
#include "implementation/dialogs/DialogueContent.h"
#include "implementation/dialogs/PlayerNotices.h"
#include "implementation/surfaces/ButtonBuilder.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

namespace {

const char kCutScene[] = "cutscene1";
const char kMap[] = "map";
const char kReallyExit[] = "really_exit";

void PlayClick(const char* name, unsigned fadeInMs = 0) {
    PlaySoundFromDatabase(name, false, 1.0f, 0, fadeInMs);
}

// The named set must exist, as it is used unchecked; a set without a first item is left alone.
void SetFirstText(VisualItemManager& manager, const char* setName, const KS50::str& text) {
    if (VisualItem* item = manager.GetSet(setName, false)->GetItem(0)) item->SetText(text);
}

// With no game state the game counts as not complete, so callers need no check of their own.
bool IsGameComplete() { return GameState::Exists() && GameState::Instance().IsGameComplete(); }

bool Overlap(const KS50::TRect& a, const KS50::TRect& b) {
    // An empty rectangle covers nothing, so it is ruled out before the intersection is taken.
    return !a.IsEmpty() && !b.IsEmpty() && !KS50::TRect::Intersection(a, b).IsEmpty();
}

// What the dialogue layer draws over the screen: its dialog, with the frame
// round it when the dialog has one.
void AddDialogRect(const SurfaceContainer& container, std::vector<KS50::TRect>& rects) {
    const boost::shared_ptr<DialogueSurface> dialogue =
        container.GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue, true);
    // The dialogue layer can exist without holding a dialog, and then it hides no button.
    if (!dialogue || !dialogue->GetContent()) return;
    if (dialogue->GetVisibility() == SurfaceVisibility::kHidden) return;
    rects.push_back(dialogue->GetRectangle());
    // The cast gives null when there is no surface over the dialog or when it is of another type,
    // so only a real border adds a second rectangle.
    const boost::shared_ptr<BorderSurface> border =
        boost::dynamic_pointer_cast<BorderSurface>(dialogue->GetOverSurface());
    if (border && dialogue->GetContent()->WantsBackground()) rects.push_back(border->GetDrawnRect());
}

// The windows a window holds: a plain window only holds others (a dialog's
// full-screen frame), which are taken in its place.
void AddShownRects(const KS50::TWindow& window, std::vector<KS50::TRect>& rects) {
    for (const KS50::TWindow* child : window.GetChildren()) {
        const uint32_t flags = child->GetFlags();
        // Modal windows are left out here because AddModalRects takes them from the modal stack.
        // An invisible window is skipped together with all it holds.
        if ((flags & KS50::kWindowModal) || !(flags & KS50::kWindowVisible)) continue;
        // Compares the exact class name, so a window of a derived class counts as drawn and adds
        // its whole rectangle, without a look at its children.
        if (std::strcmp(child->GetClassName(), "TWindow") == 0)
            AddShownRects(*child, rects);
        else
            rects.push_back(child->GetScreenRect());
    }
}

// The windows opened over the given modal window.
void AddModalRects(const KS50::TModalWindow* below, std::vector<KS50::TRect>& rects) {
    KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
    if (!manager || !below) return;
    for (const KS50::TModalWindow* modal : manager->GetModalStack()) {
        // Collects until it meets the given window, and so relies on the stack listing the upper
        // windows first. If that window is not in the stack, every modal window is taken.
        if (modal == below) return;
        AddShownRects(*modal, rects);
    }
}

}  // namespace

MainMenuSurface::MainMenuSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

MainMenuSurface::~MainMenuSurface() {
    // OnPlayClicked may have left a handler waiting for a new profile. It points to this menu and
    // must not outlive it.
    if (Settings* settings = Settings::Instance())
        Unsubscribe(settings->GetProfileChangedEvent(), new SimpleHandler<MainMenuSurface>(this, nullptr));
    resetGameContent.reset();
    unavailableContent.reset();
    buttons.clear();
    bonusContent.reset();
}

bool MainMenuSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kMainMenuSurface || VisualItemSurface::IsKindOf(kind);
}

// Builds the names of the button's three pictures from one stem: "menu_pr_buttonplay" gives
// "menu_pr_buttonplayna", "menu_pr_buttonplaycl" and "menu_pr_buttonplaymo". A null animation
// leaves the button without a half animation name.
ItemButton::Ptr MainMenuSurface::Add(const char* name, const KS50::str& stem, const char* animation,
                                     Click click) {
    const ItemButton::Ptr button =
        AddButton(buttons, name, true, *GetVisualItemManager(), stem + "na", stem + "cl", stem + "mo",
                  KS50::str(), "menu_mouse_over",
                  new ParametricHandler<MainMenuSurface, const ItemButton::Ptr&>(this, click), KS50::str());
    if (animation) button->SetHalfAnimationName(animation);
    return button;
}

void MainMenuSurface::Initialize() {
    VisualItemSurface::Initialize();
    bonusContent = GetDialogMakers().MakePremiumContent();
    VisualItemManager& manager = *GetVisualItemManager();
    manager.DisableRegionSets();
    Add("play", "menu_pr_buttonplay", "play_button_anim", &MainMenuSurface::OnPlayClicked);
    Add("options", "menu_pr_buttonoptions", "options_button_anim", &MainMenuSurface::OnOptionsClicked);
    // The menu's animations have none named after the exit button.
    Add("exit", "menu_pr_buttonquit", "credits_button_anim", &MainMenuSurface::OnExitClicked);
    Add("scores", "menu_pr_buttonscores", "scores_button_anim", &MainMenuSurface::OnScoresClicked);
    Add("rules", "menu_pr_buttonrules", "rules_button_anim", &MainMenuSurface::OnRulesClicked);
    // Made without Add because this button is a text: the one set "txtProfiles" serves for all
    // three pictures, with no suffixes.
    AddButton(buttons, "profiles", true, manager, "txtProfiles", "txtProfiles", "txtProfiles", KS50::str(),
              "menu_mouse_over",
              new ParametricHandler<MainMenuSurface, const ItemButton::Ptr&>(
                  this, &MainMenuSurface::OnProfilesClicked),
              KS50::str());
    Add("content", "menu_pr_buttoncontent", nullptr, &MainMenuSurface::OnBonusContentClicked);
    manager.GetSet("menu_pr_buttoncontentbg", false)->SetEnabled(true);
    manager.AdjustTextPosition("txtProfiles", "menu_rg_profilestextregion");
    // Must follow the creation of the "profiles" button, which it looks up in the list.
    UpdateProfilesButton();
    SetFirstText(manager, "txtVersionInfo", KS50::str::getFormatted("VER: %s", kGameVersion));
    Subscribe(GetVisibilityChangedEvent(),
              new ParametricHandler<MainMenuSurface, SurfaceVisibility::Visibility>(
                  this, &MainMenuSurface::OnVisibilityChanged));
}

void MainMenuSurface::UpdateProfilesButton() {
    Settings* settings = Settings::Instance();
    // Without settings the count is 0, and the name is read only for a count above 0, so the null
    // pointer is never used. With no users the button is hidden, though its text is still set,
    // with an empty name.
    const int count = settings ? settings->GetNumUsers() : 0;
    const KS50::str name = count > 0 ? settings->GetCurrentUserName() : KS50::str();
    FindButton(buttons, "profiles", true)->SetVisible(count > 0);
    SetFirstText(*GetVisualItemManager(), "txtProfiles",
                 Localize("menu@btn@profiles", name, KS50::str(), KS50::str()));
}

void MainMenuSurface::Activate() {
    VisualItemSurface::Activate();
    if (ExtendedSoundManager* sounds = ExtendedSoundManager::Instance()) sounds->SetMusicPackage("menu");
    HudLink& hud = FindHud();
    hud.HideHud();
    hud.SetButtonsBlocked(false);
    hud.EnableMapButton();
    if (IsGameComplete()) {
        if (GameWindow* window = GetGameWindow())
            window->GetContainer().PrepareSurfaces(std::list<KS50::str>());
    }
}

void MainMenuSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    // A dialog above has the pointer: no button of the menu is under it.
    if (handled) {
        LeaveButtons(buttons);
        return;
    }
    VisualItemSurface::OnMouseMove(point, handled);
    // The buttons follow the pointer only while the menu is fully shown, not during a fade.
    if (GetVisibility() == SurfaceVisibility::kShown) UpdateButtonsHover(buttons, point);
}

void MainMenuSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    if (handled || GetVisibility() != SurfaceVisibility::kShown) return;
    VisualItemSurface::OnMouseDown(point, handled);
    // The base class sees the press first, but the buttons are tried whatever it answers. The
    // press is marked as handled here only when a button took it.
    if (PressButtonAt(buttons, point)) handled = true;
}

void MainMenuSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    if (handled || GetVisibility() != SurfaceVisibility::kShown) return;
    VisualItemSurface::OnMouseUp(point, handled);
    // The release goes to the whole list with its point, and handled is not changed here.
    ReleaseButtons(buttons, point);
}

void MainMenuSurface::CoverButtonsUnderWindows() {
    std::vector<KS50::TRect> windows;
    GameWindow* window = GetGameWindow();
    // Rectangles are collected only when this menu is found in the game window's container.
    // Otherwise the list stays empty and the loop below uncovers every button.
    if (window && window->GetContainer().GetTypeOfSurface(shared_from_this(), true) != 0) {
        AddDialogRect(window->GetContainer(), windows);
        AddModalRects(window->GetModalParent(), windows);
    }
    for (const ItemButton::Ptr& button : buttons) {
        const KS50::TRect bounds = button->GetBounds();
        bool covered = false;
        // Any overlap covers the whole button: one spanning x 100 to 200 is covered by a window in
        // the same rows that starts at x 180, though only 20 pixels are hidden.
        for (const KS50::TRect& rect : windows) covered = covered || Overlap(bounds, rect);
        button->SetCovered(covered);
    }
}

void MainMenuSurface::RenderContent() {
    // Worked out before the drawing, so the buttons are drawn with the windows' places as they are
    // now.
    CoverButtonsUnderWindows();
    VisualItemSurface::RenderContent();
}

void MainMenuSurface::Deactivate() {
    VisualItemSurface::Deactivate();
    // A dialog above takes the pointer from here on.
    LeaveButtons(buttons);
}

void MainMenuSurface::OnMouseLeave() {
    VisualItemSurface::OnMouseLeave();
    LeaveButtons(buttons);
}

void MainMenuSurface::StartGame() {
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    if (!sequence) return;
    GameState& state = GameState::Instance();
    // Only a timer that was never set is reset; the time left in a chapter already begun is kept.
    if (state.GetTimer(1) == GameState::kTimerNotSet) state.ResetChapterTimer();
    const uint32_t cutScene = state.GetLocationIndex(kCutScene);
    if (state.IsFirstVisit(cutScene)) {
        // Marked before the switch, so the next start finds the cut scene visited and goes to the
        // map.
        state.MarkVisited(cutScene);
        sequence->SwitchToScreen(kCutScene, nullptr, true, KS50::str());
    } else {
        sequence->SwitchToScreen(kMap, nullptr, true, KS50::str());
    }
}

void MainMenuSurface::OnPlayClicked(const ItemButton::Ptr& /*button*/) {
    PlayClick("button_click2");
    Settings* settings = Settings::Instance();
    // Three cases: without a profile the player is asked to create one, a finished game asks
    // before it is reset, and anything else starts at once.
    if (!settings || settings->GetNumUsers() == 0) {
        if (settings)
            Subscribe(settings->GetProfileChangedEvent(),
                      new SimpleHandler<MainMenuSurface>(this, &MainMenuSurface::OnProfileCreated));
        DisplayDialog(nullptr, "new_profile_dialog", "scripts/new_profile_special.lua", KS50::str(),
                      KS50::str());
    } else if (IsGameComplete()) {
        // The callback captures this menu, so it must not be run after the menu is gone; the
        // destructor lets go of the member's hold on the content.
        resetGameContent = GetDialogMakers().MakeResetGameContent([this] { OnResetGameConfirmed(); });
        if (!resetGameContent) return;
        Show(resetGameContent);
        // Fetched after Show, because the Close button belongs to the layer now showing the
        // content. No dialogue layer means there is nothing to change.
        const boost::shared_ptr<DialogueSurface> dialogue =
            GetActiveWindow()->GetContainer().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue,
                                                                          true);
        if (dialogue) dialogue->SetCloseButtonVisible(false);
    } else {
        StartGame();
    }
}

void MainMenuSurface::OnProfileCreated() {
    if (Settings* settings = Settings::Instance())
        Unsubscribe(settings->GetProfileChangedEvent(), new SimpleHandler<MainMenuSurface>(this, nullptr));
    StartGame();
}

void MainMenuSurface::OnResetGameConfirmed() {
    // The reset comes before StartGame, which chooses between cut scene and map by the state it
    // finds then.
    if (Settings* settings = Settings::Instance()) settings->ResetCurrentUserProgress();
    StartGame();
}

void MainMenuSurface::OnOptionsClicked(const ItemButton::Ptr& /*button*/) {
    GameWindow::ShowOptions();
    PlayClick("button_click4");
}

void MainMenuSurface::OnScoresClicked(const ItemButton::Ptr& /*button*/) {
    GameWindow::ShowScores();
    PlayClick("button_click4");
}

void MainMenuSurface::OnRulesClicked(const ItemButton::Ptr& /*button*/) {
    GameWindow::ShowRules();
    PlayClick("button_click4");
}

void MainMenuSurface::OnProfilesClicked(const ItemButton::Ptr& /*button*/) {
    PlayClick("button_click2");
    DisplayDialog(nullptr, "profile", "scripts/window/profiles_window.lua", KS50::str(), KS50::str());
}

void MainMenuSurface::OnExitClicked(const ItemButton::Ptr& /*button*/) {
    KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
    KS50::TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
    KS50::TWindow* reallyExit = nullptr;
    // The exit question may be the top modal window itself or a child inside it; both count as
    // already open.
    if (top) reallyExit = top->GetName() == kReallyExit ? top : top->FindChildWindow(kReallyExit, -1);
    // While one of these two dialogs is on top, the exit button sets the early-quit flag and asks
    // no question.
    if (top && (top->GetName() == "cutscene_dialog" || top->GetName() == "cinematic_dialog")) {
        PlayClick("button_click");
        SetEarlyQuit(true);
    } else if (!reallyExit) {
        DisplayDialog(nullptr, kReallyExit, "scripts/window/really_exit_window.lua", KS50::str(),
                      KS50::str());
    }
    PlayClick("button_click4");
}

// Also called by OnVisibilityChanged with an empty pointer, so the button argument must stay
// unused.
void MainMenuSurface::OnBonusContentClicked(const ItemButton::Ptr& /*button*/) {
    PlayClick("button_click2", 100);
    DialogMakers::ContentPtr content = bonusContent;
    // The bonus opens from chapter 2 on or once the game is complete. In chapter 1, or with no
    // game state, the text saying it is unavailable is shown instead.
    const bool open = IsGameComplete() || (GameState::Exists() && GameState::Instance().GetChapter() > 1);
    if (!open) {
        unavailableContent = GetDialogMakers().MakeTextualContent(Localize("premium_unavailablet@dtl@title"),
                                                                  Localize("premium_unavailablet@dtl@text"));
        content = unavailableContent;
    }
    Show(content);
}

void MainMenuSurface::Show(const DialogMakers::ContentPtr& content) {
    // Null content is ignored, so callers may pass on whatever a dialog maker returned.
    if (content) GetDialogMakers().ShowDialogueContent(content, &GetActiveWindow()->GetContainer());
}

void MainMenuSurface::OnVisibilityChanged(SurfaceVisibility::Visibility visibility) {
    // Told once the menu is there to be seen behind it: a dialog taking the
    // layers mid-fade would leave the menu dark until it closed. Only a notice
    // needs the window; a menu shown in a container of its own has nothing to tell.
    if (visibility == SurfaceVisibility::kShown && PendingPlayerNotices() > 0)
        ShowPlayerNotices(&GetActiveWindow()->GetContainer());
    // The bonus dialog is tied to the start of the menu's appearing, while the notices above wait
    // until it is fully shown.
    if (visibility != SurfaceVisibility::kAppearing) return;
    if (!IsGameComplete()) return;
    GameState& state = GameState::Instance();
    if (!state.IsBonusMenuPending()) return;
    // Cleared before the dialog is opened, so the menu's next appearance does not bring it up
    // again.
    state.SetBonusMenuPending(false);
    OnBonusContentClicked(ItemButton::Ptr());
}

}  // namespace lantern_works
