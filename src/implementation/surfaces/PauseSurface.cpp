/*
 * Shows four animated buttons and leads each way out into a single close request. Close starts the
 * hiding and waits for the visibility event; OnHidden then sends the request to whoever listens.
 * Two flags carry the state: closing keeps the buttons from the pointer and is true outside an
 * activation, and closeAsked lets one request out per activation. Activate resets both, so the
 * same surface can be shown again.
 */
#include "implementation/surfaces/PauseSurface.h"

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/Cursor.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/surfaces/ButtonBuilder.h"
#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

namespace {

typedef void (PauseSurface::*Click)(const ItemButton::Ptr&);

// One row of the button table. The set member is a stem for pictures and label alike: "options"
// gives "paused_window_pr_options", the same with "cl" and "mo" added, and
// "paused_window_txt_options".
struct PauseButton {
    const char* name;
    const char* set;
    const char* hoverSound;
    const char* animation;
    Click click;
};

// Two different areas decide what a release does: the dimensions set gives a plain rectangle,
// while the table set is asked for a hit test.
const char kTable[] = "paused_window_pr_tablename";
const char kDimensions[] = "paused_window_rg_pausewindowdimensions";

void PlayClick(const char* name) { PlaySoundFromDatabase(name, false, 1.0f, 0, 0); }

}  // namespace

PauseSurface::PauseSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

PauseSurface::~PauseSurface() {
    // The event is not owned by this surface and may fire after it is gone, so the handler must
    // come off here. The null method is enough, as the object identifies the subscription.
    Unsubscribe(GetCloseAnimatedWindowsEvent(), new SimpleHandler<PauseSurface>(this, nullptr));
    buttons.clear();
}

bool PauseSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kPauseSurface || VisualItemSurface::IsKindOf(kind);
}

void PauseSurface::Initialize() {
    VisualItemSurface::Initialize();
    VisualItemManager& manager = *GetVisualItemManager();
    static const PauseButton kButtons[] = {
        {"options", "options", "menu_mouse_over", "poptions_button_anim", &PauseSurface::OnOptionsClicked},
        {"rules", "rules", "menu_mouse_over", "prules_button_anim", &PauseSurface::OnRulesClicked},
        {"resume", "resume", "paused_window_mouse_over", "presume_button_anim",
         &PauseSurface::OnResumeClicked},
        {"menu", "menu", "paused_window_mouse_over", "pmenu_button_anim", &PauseSurface::OnMenuClicked},
    };
    for (const PauseButton& entry : kButtons) {
        const KS50::str normal = KS50::str("paused_window_pr_") + entry.set;
        const ItemButton::Ptr button = AddButton(
            buttons, entry.name, true, manager, normal, normal + "cl", normal + "mo", KS50::str(),
            entry.hoverSound, new ParametricHandler<PauseSurface, const ItemButton::Ptr&>(this, entry.click),
            KS50::str("paused_window_txt_") + entry.set);
        button->SetHalfAnimationName(entry.animation);
        // A missing hover animation is fatal in the registry's lookup.
        KeyedAnimation::Ptr animation =
            AnimationRegistry::GetInstance().FindAnimation(entry.animation, false);
        if (animation && animation->GetSequencer()) {
            // The hover animation is put at its start and held there, so the button is still until
            // something sets it going.
            animation->GetSequencer()->SetProgress(0.0f);
            animation->GetSequencer()->Pause();
        }
    }
    Subscribe(GetCloseAnimatedWindowsEvent(), new SimpleHandler<PauseSurface>(this, &PauseSurface::Close));
    VisualItemSet* dimensions = manager.GetSet(kDimensions, false);
    // The set serves only as a measure and is not shown. Its rectangle is read once here and not
    // refreshed later.
    dimensions->SetEnabled(false);
    if (VisualItem* item = dimensions->GetItem(0)) pauseRect = item->GetImageRect();
    // The table decides where a release closes the screen.
    manager.GetSet(kTable, false);
}

void PauseSurface::Activate() {
    VisualItemSurface::Activate();
    // Has to come before the early-quit test: Close may reach OnHidden at once, and a flag left
    // from the last visit would swallow the request.
    closeAsked = false;
    if (EarlyQuit()) {
        Close();
        return;
    }
    if (Cursor* cursor = Cursor::Peek()) cursor->SetSecondaryCursor(KS50::str(), false);
    // Set last, so the buttons react only once the screen stays open; the early-quit path returns
    // with closing still true.
    closing = false;
}

void PauseSurface::Deactivate() {
    VisualItemSurface::Deactivate();
    // A layer above takes the pointer from here on.
    LeaveButtons(buttons);
    closing = true;
}

void PauseSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseMove(point, handled);
    if (!closing) TrackButtonsHover(buttons, point, handled);
}

void PauseSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    if (!handled && !closing) PressButtonAt(buttons, point);
}

void PauseSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseUp(point, handled);
    if (handled) return;
    if (!closing) {
        // The left and top edges belong to the rectangle, the right and bottom ones do not: with
        // edges at 200 and 800, x = 799 is inside and x = 800 is outside.
        if (point.x < pauseRect.left || point.x >= pauseRect.right || point.y < pauseRect.top ||
            point.y >= pauseRect.bottom) {
            // An empty pointer will do, because the handler ignores its button; the call gives the
            // release the sounds of a resume.
            OnResumeClicked(ItemButton::Ptr());
        } else {
            ReleaseButtons(buttons, point);
        }
    }
    VisualItemSet* table = GetVisualItemManager()->GetSet(kTable, false);
    // A release outside the rectangle may reach Close a second time here. The replaced
    // subscription and closeAsked still keep it to one request.
    if (!table->HitTest(point, VisualItem::kHitUnselectable)) Close();
}

void PauseSurface::OnMouseLeave() {
    VisualItemSurface::OnMouseLeave();
    LeaveButtons(buttons);
}

void PauseSurface::Close() {
    closing = true;
    // Not fully shown yet (the exit began as the pause opened): there is
    // nothing to fade, and the appearing would outrun the disappearing.
    const SurfaceVisibility::Visibility visibility = GetVisibility();
    if (visibility == SurfaceVisibility::kHidden || visibility == SurfaceVisibility::kAppearing) {
        // Passes the hidden state by hand, as no visibility event is going to bring it.
        OnHidden(SurfaceVisibility::kHidden);
        return;
    }
    // Subscribing again replaces the waiting handler: one CloseAsked per closing.
    Subscribe(GetVisibilityChangedEvent(), new ParametricHandler<PauseSurface, SurfaceVisibility::Visibility>(
                                               this, &PauseSurface::OnHidden));
    // Comes after the subscription, so a change to hidden that happens at once is not missed.
    Show(false);
}

void PauseSurface::OnHidden(SurfaceVisibility::Visibility visibility) {
    // The event reports the other stages too; the handler stays subscribed until the screen is
    // fully hidden.
    if (visibility != SurfaceVisibility::kHidden) return;
    Unsubscribe(GetVisibilityChangedEvent(),
                new ParametricHandler<PauseSurface, SurfaceVisibility::Visibility>(this, nullptr));
    if (closeAsked) return;
    // Set before the event fires, so a listener that leads back into Close cannot cause a second
    // request. The surface must be held by a shared pointer for shared_from_this to work.
    closeAsked = true;
    FireEvent<Ptr>(GetCloseAskedEvent(), shared_from_this());
}

void PauseSurface::OnOptionsClicked(const ItemButton::Ptr& /*button*/) {
    GameWindow::ShowOptions();
    PlayClick("button_click4");
    PlayClick("dialog_out");
}

void PauseSurface::OnRulesClicked(const ItemButton::Ptr& /*button*/) {
    GameWindow::ShowRules();
    PlayClick("button_click4");
    PlayClick("dialog_out");
}

void PauseSurface::OnResumeClicked(const ItemButton::Ptr& /*button*/) {
    PlayClick("button_click4");
    PlayClick("dialog_out");
    Close();
}

void PauseSurface::OnMenuClicked(const ItemButton::Ptr& /*button*/) {
    PlayClick("button_click4");
    // The HUD gets the return to the menu as a callback to run later. When it answers false, the
    // return runs right away.
    if (!FindHud().AskExitToMenu([this] { OnReturnToMenu(); })) OnReturnToMenu();
}

// Saves before it leaves: animation states, game state and sequence are stored while the current
// screen is still the one being left. Without a sequence there is no switch, but the screen still
// closes.
void PauseSurface::OnReturnToMenu() {
    FindHud().SetInventoryLock(true);
    PlayClick("dialog_out");
    AnimationRegistry::GetInstance().SaveAllStates();
    if (GameState::Exists()) GameState::Instance().Save(0);
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    if (sequence) {
        sequence->SaveState(0);
        sequence->SetActive(false);
        // If the menu is already the current screen, switching to it again is skipped.
        if (sequence->GetCurrentScreen() != "menu")
            sequence->SwitchToScreen("menu", nullptr, true, KS50::str());
    }
    Close();
}

}  // namespace lantern_works
