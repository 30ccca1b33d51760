/*
 * Shows and hides a HUD control through its named animation and reports when it has arrived. Show
 * and Hide ask the registry to play one half; if it answers true they fire their event at once,
 * otherwise they listen for the animation's keys. OnAnimationKey then fires shown or hidden and
 * ends the subscription.
 */
#include "implementation/surfaces/hud/IControl.h"

#include "engine/visualitem/AnimationRegistry.h"

namespace lantern_works {

namespace {

typedef ParametricHandler<IControl, const KeyedAnimationEventArg&> KeyHandler;

bool SameName(const KS50::str& a, const KS50::str& b) { return a.compare(b, KS50::str::kIgnoreCase) == 0; }

}  // namespace

IControl::~IControl() {
    // A control dropped half-way must not be called by its animation.
    StopListening();
}

void IControl::Show() {
    if (AnimationRegistry::GetInstance().PatternHalfAnimShow(GetAnimationName())) {
        FireEvent<const Ptr&>(shown, shared_from_this());
        return;
    }
    Listen();
}

void IControl::Hide() {
    if (AnimationRegistry::GetInstance().PatternHalfAnimHide(GetAnimationName())) {
        FireEvent<const Ptr&>(hidden, shared_from_this());
        return;
    }
    Listen();
}

void IControl::OnAnimationKey(const KeyedAnimationEventArg& arg) {
    if (!SameName(arg.animationName, GetAnimationName())) return;
    // The animation is set to the reached key before the handlers run, so they act on the end
    // pose. If it has gone meanwhile, the event is still fired.
    if (const KeyedAnimation::Ptr animation = listened.lock()) animation->SeekToKey(arg.keyName);
    SubscriberList* event = nullptr;
    if (SameName(arg.keyName, "hidden")) {
        event = &hidden;
    } else if (SameName(arg.keyName, "visible")) {
        event = &shown;
    } else {
        return;
    }
    // A handler may drop the last other holder of this control.
    const Ptr self = shared_from_this();
    FireEvent<const Ptr&>(*event, self);
    StopListening();
}

void IControl::Listen() {
    // A Hide that comes before Show has reached its key listens again; dropping the earlier
    // subscription first keeps it to one.
    StopListening();
    const KeyedAnimation::Ptr animation =
        AnimationRegistry::GetInstance().FindAnimation(GetAnimationName(), true);
    if (!animation) return;
    Subscribe(animation->GetKeyEvent(), new KeyHandler(this, &IControl::OnAnimationKey));
    listened = animation;
}

void IControl::StopListening() {
    if (const KeyedAnimation::Ptr animation = listened.lock())
        Unsubscribe(animation->GetKeyEvent(), new KeyHandler(this, nullptr));
    listened.reset();
}

}  // namespace lantern_works
