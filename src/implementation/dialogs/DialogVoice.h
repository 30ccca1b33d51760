#pragma once
// The spoken line of a text window: it starts once the game window's
// dialogue surface has finished appearing (at once when that surface has no
// appear transition), once per showing. A pending start is dropped with its
// owner, so a window released before the transition ends is never called.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/foundation/str.h"
#include "engine/core/ExtendedSound.h"

namespace lantern_works {

class BasicSurface;
class TransitionBase;

class DialogVoice {
public:
    DialogVoice() = default;
    DialogVoice(const DialogVoice&) = delete;
    DialogVoice& operator=(const DialogVoice&) = delete;
    ~DialogVoice();

    // Nothing for an empty name or once armed in this showing.
    void Arm(const KS50::str& name);
    // Fades a playing voice out; it stays held, so it is not played again.
    void FadeOut();
    // Ready for the next showing: nothing armed, nothing held.
    void Forget();

    bool IsArmed() const { return armed; }
    const ExtendedSoundInstance::Ptr& GetInstance() const { return instance; }

    // The dialogue surface has appeared: play, and stop waiting.
    void OnAppeared();

private:
    void Play();
    void StopListening();

    KS50::str name;
    bool armed = false;
    ExtendedSoundInstance::Ptr instance;
    // Where the start waits: the surface, so that a transition that went with
    // it is never touched.
    boost::weak_ptr<BasicSurface> surface;
    TransitionBase* transition = nullptr;
    // What the waiting handler calls through; emptied when the voice goes, so
    // a handler left on a transition it could not be taken from does nothing.
    boost::shared_ptr<DialogVoice*> relay;
};

}  // namespace lantern_works
