/*
 * Builds four buttons that share one click handler and leads from a click to the next screen in
 * two steps. The click only starts the registry's move animation; the screen changes when that
 * animation raises a key event, to which Initialize subscribes and from which the destructor
 * unsubscribes. Pointer events go to the base surface first, and presses and releases reach the
 * buttons only if it left them unhandled.
 */
#include "implementation/DifficultyChooserSurface.h"

#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneNames.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "implementation/surfaces/ButtonBuilder.h"

namespace lantern_works {

namespace {

const char kMoveAnimation[] = "difficulty_menu_move";

struct ModeButton {
    const char* normal;
    const char* over;
    const char* animation;
};

}  // namespace

DifficultyChooserSurface::DifficultyChooserSurface(const KS50::str& surfaceRoot)
    : VisualItemSurface(surfaceRoot) {}

DifficultyChooserSurface::~DifficultyChooserSurface() {
    // The animation may be gone before this surface, which the weak pointer reveals. If it still
    // lives, its event must not keep a handler that points to this object.
    if (const KeyedAnimation::Ptr move = moveAnimation.lock()) {
        Unsubscribe(
            move->GetKeyEvent(),
            new ParametricHandler<DifficultyChooserSurface, const KeyedAnimationEventArg&>(this, nullptr));
    }
    buttons.clear();
}

bool DifficultyChooserSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kDifficultyChooserSurface || VisualItemSurface::IsKindOf(kind);
}

void DifficultyChooserSurface::Initialize() {
    VisualItemSurface::Initialize();
    static const ModeButton kButtons[] = {
        {"difficulty_chooser_pr_normal", "difficulty_chooser_pr_normalmo", "normal_mode"},
        {"txtNormal", "txtNormal", "normal_mode"},
        {"difficulty_chooser_pr_realistic", "difficulty_chooser_pr_realisticmo", "realistic_mode"},
        {"txtRealistic", "txtRealistic", "realistic_mode"},
    };
    for (const ModeButton& entry : kButtons) {
        // Nothing looks the buttons up by name.
        const ItemButton::Ptr button =
            AddButton(buttons, "normal", true, *GetVisualItemManager(), entry.normal, entry.over, entry.over,
                      KS50::str(), "menu_mouse_over",
                      new ParametricHandler<DifficultyChooserSurface, const ItemButton::Ptr&>(
                          this, &DifficultyChooserSurface::OnModeClicked),
                      KS50::str());
        button->SetHalfAnimationName(entry.animation);
    }
    const KeyedAnimation::Ptr move = AnimationRegistry::GetInstance().FindAnimation(kMoveAnimation, false);
    // The animation is used without a null test, so it has to be registered before Initialize
    // runs.
    Subscribe(move->GetKeyEvent(),
              new ParametricHandler<DifficultyChooserSurface, const KeyedAnimationEventArg&>(
                  this, &DifficultyChooserSurface::OnMenuMoveKey));
    moveAnimation = move;
}

void DifficultyChooserSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseMove(point, handled);
    // Hover is updated even for a handled move, so a button the pointer has left does not stay
    // lit.
    UpdateButtonsHover(buttons, point);
}

void DifficultyChooserSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseDown(point, handled);
    if (!handled && PressButtonAt(buttons, point)) handled = true;
}

void DifficultyChooserSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseUp(point, handled);
    if (!handled) ReleaseButtons(buttons, point);
}

void DifficultyChooserSurface::OnModeClicked(const ItemButton::Ptr& /*button*/) {
    AnimationRegistry::GetInstance().StartAnimation(kMoveAnimation);
}

void DifficultyChooserSurface::OnMenuMoveKey(const KeyedAnimationEventArg& key) {
    // Moves the animation to its end before the screen is switched. Any key of the animation leads
    // here, as only its animation name is read.
    AnimationRegistry::GetInstance().SeekAnimation(key.animationName, 1.0f);
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
        sequence->SwitchToScreen(scene_names::kFirstIntro, nullptr, true, KS50::str());
}

}  // namespace lantern_works
