/*
 * Turns pointer events and the enabled, visible and covered flags into a choice of which visual
 * item sets are switched on. The mouse methods and the setters only change flags and then call
 * Refresh, which does the switching, starts the hover animations and watches the end of the leave
 * half. A click fires on release, and only if press and release both hit the button. The sets are
 * borrowed from the manager, so they must outlive the button.
 */
#include "implementation/ItemButton.h"

#include <memory>

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/Sequencer.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"

namespace lantern_works {

namespace {

// The named set; a name the manager lacks is fatal with the role's message.
VisualItemSet* RequiredSet(VisualItemManager& manager, const KS50::str& setName, const char* role) {
    VisualItemSet* set = manager.GetSet(setName, true);
    if (!set) {
        RaiseFatalError(KS50::str::getFormatted("%s set '%s' used by button was not found", role, setName));
    }
    return set;
}

// The named set, the fallback for an empty name.
VisualItemSet* SetOrDefault(VisualItemManager& manager, const KS50::str& setName, const char* role,
                            VisualItemSet* fallback) {
    // An empty name is allowed and gives the fallback, which may be null, as for the text set.
    return setName.byteLength() > 0 ? RequiredSet(manager, setName, role) : fallback;
}

bool Hits(const VisualItemSet* set, const KS50::TPoint& point, uint32_t flags) {
    return set && set->HitTest(point, flags);
}

}  // namespace

ItemButton::Ptr ItemButton::Create(const KS50::str& name, bool hitMode, VisualItemManager& manager,
                                   const KS50::str& normal, const KS50::str& pressed, const KS50::str& over,
                                   const KS50::str& highlight, const KS50::str& text,
                                   const KS50::str& hoverSound, ClickSubscriber* click) {
    // Taken at once: a missing set must not leak it.
    std::unique_ptr<ClickSubscriber> owned(click);
    Ptr button(new ItemButton());
    button->name = name;
    button->hitMode = hitMode;
    button->normalSet = RequiredSet(manager, normal, "Normal");
    button->pressedSet = SetOrDefault(manager, pressed, "Pressed", button->normalSet);
    button->overSet = SetOrDefault(manager, over, "Over", button->normalSet);
    // The highlight is optional: a name the manager does not return a set for leaves it null,
    // where the other roles raise a fatal error.
    if (highlight.byteLength() > 0) button->highlightSet = manager.GetSet(highlight, true);
    button->textSet = SetOrDefault(manager, text, "Text", nullptr);
    button->hoverSound = hoverSound;
    if (button->highlightSet) {
        // The highlight is placed at the normal set's current image; if there is none, it keeps
        // its own position.
        if (Image* image = button->normalSet->GetCurrentImage()) {
            button->highlightSet->SetPosition(image->GetBasePosition());
        }
    }
    // Ownership passes from the guard to the event here, once nothing above can fail any more.
    Subscribe(button->clickEvent, owned.release());
    button->Refresh(false);
    return button;
}

bool ItemButton::HitTest(const KS50::TPoint& point) const {
    // hitMode adds the lowest bit to the flags: 4 becomes 5.
    const uint32_t flags = hitMode ? 5u : 4u;
    if (Hits(normalSet, point, flags)) return true;
    // Pressed and over fall back to the normal set when unnamed; comparing the pointers avoids
    // testing the same set twice.
    if (pressedSet != normalSet && Hits(pressedSet, point, flags)) return true;
    if (overSet != normalSet && Hits(overSet, point, flags)) return true;
    return Hits(textSet, point, flags);
}

// Pressed, over and normal may be one and the same set, so each branch switches the set to be
// shown last; in another order an alias would switch it off again. With skip set, no half
// animation is started.
void ItemButton::Refresh(bool skip) {
    if (!(visible && enabled) || covered) {
        // A disabled but visible button still shows its normal set, without text or highlight; a
        // hidden or covered one shows nothing.
        const bool shown = visible && !covered;
        if (highlightSet) highlightSet->SetEnabled(false);
        if (textSet) textSet->SetEnabled(false);
        if (normalSet->IsEnabled() == shown && !pressedSet->IsEnabled() && !overSet->IsEnabled()) return;
        pressedSet->SetEnabled(false);
        overSet->SetEnabled(false);
        normalSet->SetEnabled(shown);
        return;
    }
    if (textSet) textSet->SetEnabled(true);
    // Without its registered animation no leave half would hide the over set.
    const bool halfAnimated = halfAnimationName.byteLength() > 0 &&
                              AnimationRegistry::GetInstance().FindAnimation(halfAnimationName, true);
    if (pressed) {
        normalSet->SetEnabled(false);
        overSet->SetEnabled(false);
        pressedSet->SetEnabled(true);
    } else if (hover) {
        // Read before the sets are switched, because the calls below alter what is compared.
        const bool changed = pressedSet->IsEnabled() || normalSet->IsEnabled() || !overSet->IsEnabled();
        pressedSet->SetEnabled(false);
        normalSet->SetEnabled(halfAnimated);
        overSet->SetEnabled(true);
        if (!changed) return;
        if (!skip && halfAnimated) AnimationRegistry::GetInstance().PatternHalfAnimShow(halfAnimationName);
        if (highlightSet) {
            highlightSet->SetEnabled(true);
            const boost::shared_ptr<Sequencer> fade =
                highlightSet->GetAnimationSequencer(AnimationType::atTransparency);
            // A fade already running is left to go on instead of being started again.
            if (fade && !fade->IsRunning()) fade->Start();
        }
    } else {
        const bool changed = pressedSet->IsEnabled() || overSet->IsEnabled() || !normalSet->IsEnabled();
        pressedSet->SetEnabled(false);
        if (changed) {
            if (!skip && halfAnimated)
                AnimationRegistry::GetInstance().PatternHalfAnimHide(halfAnimationName);
            if (highlightSet) {
                highlightSet->SetEnabled(false);
                const boost::shared_ptr<Sequencer> fade =
                    highlightSet->GetAnimationSequencer(AnimationType::atTransparency);
                if (fade) fade->Pause();
            }
        }
        // A button the pointer is not on is not drawn hovered: the over set
        // stays only while the leave half plays on it, and goes at its end.
        const KeyedAnimation::Ptr animation =
            halfAnimated ? AnimationRegistry::GetInstance().FindAnimation(halfAnimationName, true)
                         : KeyedAnimation::Ptr();
        const boost::shared_ptr<Sequencer> leaveHalf =
            animation ? animation->GetSequencer() : boost::shared_ptr<Sequencer>();
        const bool leaving = leaveHalf && leaveHalf->IsRunning();
        overSet->SetEnabled(leaving);
        normalSet->SetEnabled(true);
        if (leaving)
            WatchLeaveHalf(leaveHalf);
        else
            StopWatchingLeaveHalf();
    }
}

// The end handler holds a bare pointer to this button, and the sequencer may outlive it.
ItemButton::~ItemButton() { StopWatchingLeaveHalf(); }

void ItemButton::WatchLeaveHalf(const boost::shared_ptr<Sequencer>& sequencer) {
    // Another sequencer is dropped first, so at most one is watched at a time.
    if (watchedLeaveHalf.lock() != sequencer) StopWatchingLeaveHalf();
    watchedLeaveHalf = sequencer;
    Subscribe(sequencer->GetEndEvent(), new ParametricHandler<ItemButton, boost::shared_ptr<Sequencer>>(
                                            this, &ItemButton::OnLeaveHalfEnded));
}

void ItemButton::StopWatchingLeaveHalf() {
    // The sequencer is held weakly; if it is already gone, there is nothing to unsubscribe from.
    if (const boost::shared_ptr<Sequencer> sequencer = watchedLeaveHalf.lock())
        Unsubscribe(sequencer->GetEndEvent(),
                    new ParametricHandler<ItemButton, boost::shared_ptr<Sequencer>>(this, nullptr));
    watchedLeaveHalf.reset();
}

void ItemButton::OnLeaveHalfEnded(boost::shared_ptr<Sequencer> /*sequencer*/) {
    StopWatchingLeaveHalf();
    // The over set is still on at this point, which Refresh sees as a change; skip keeps it from
    // starting the leave half again. If the pointer has come back meanwhile, the hover or pressed
    // look stays.
    if (!hover && !pressed) Refresh(true);
}

void ItemButton::OnMouseMove(const KS50::TPoint& point) {
    const bool was = hover;
    // Tracked for a disabled button too, so enabling it draws the right state; only the sound asks
    // for enabled.
    hover = HitTest(point);
    if (hover == was) return;
    Refresh(false);
    if (enabled && hover && hoverSound.byteLength() > 0) PlaySoundFromDatabase(hoverSound, false, 1.0f, 0, 0);
}

bool ItemButton::OnMouseDown(const KS50::TPoint& point) {
    if (!enabled || !visible) return false;
    pressed = HitTest(point);
    Refresh(false);
    return pressed;
}

void ItemButton::OnMouseUp(const KS50::TPoint& point) {
    // shared_from_this needs a button held by a Ptr, as Create returns it.
    if (pressed && HitTest(point)) FireEvent<const Ptr&>(clickEvent, shared_from_this());
    pressed = false;
    Refresh(false);
}

void ItemButton::SetEnabled(bool value) {
    if (value == enabled) return;
    enabled = value;
    // Drops a press in progress: after press, disable and release, no click fires.
    if (!enabled) pressed = false;
    Refresh(true);
}

void ItemButton::SetVisible(bool value) {
    if (value == visible) return;
    visible = value;
    if (!visible) pressed = false;
    Refresh(false);
}

void ItemButton::SetCovered(bool value) {
    if (value == covered) return;
    covered = value;
    Refresh(true);
}

KS50::TRect ItemButton::GetBounds() const {
    KS50::TRect bounds;
    bool any = false;
    for (const VisualItemSet* set : {normalSet, pressedSet, overSet, textSet}) {
        if (!set) continue;
        const KS50::TRect rect = set->GetBoundingRect();
        if (rect.IsEmpty()) continue;
        // The first non-empty rectangle is taken as it is, so the blank start value never enters a
        // union. Spans of 10 to 20 and 15 to 40 give 10 to 40. The highlight does not count.
        bounds = any ? KS50::TRect::Union(bounds, rect) : rect;
        any = true;
    }
    return bounds;
}

void ItemButton::Reset() {
    // Only the press is cleared; hover stays, so the button may still be drawn hovered.
    pressed = false;
    Refresh(true);
}

void ItemButton::Leave() {
    if (!hover && !pressed && !overSet->IsEnabled()) return;
    hover = false;
    pressed = false;
    // The owner may stand still from here on (a window or layer above has
    // the pointer): no half plays, the button goes back at once.
    const KeyedAnimation::Ptr animation =
        halfAnimationName.byteLength() > 0
            ? AnimationRegistry::GetInstance().FindAnimation(halfAnimationName, true)
            : KeyedAnimation::Ptr();
    if (animation) {
        const boost::shared_ptr<Sequencer> sequencer = animation->GetSequencer();
        sequencer->SetProgress(0);
        // Has to happen before Refresh, which keeps the over set on while this sequencer runs.
        sequencer->Pause();
    }
    Refresh(true);
}

}  // namespace lantern_works
