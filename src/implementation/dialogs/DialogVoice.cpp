/*
 * Plays one voice line per showing, either at once or from a handler subscribed to the dialogue
 * surface's appear transition. Arm picks between the two, OnAppeared plays and then unsubscribes,
 * and Forget has to run before the next Arm because the armed flag outlasts the playback. The
 * handler reaches its voice through a shared cell, which StopListening empties.
 */
#include "implementation/dialogs/DialogVoice.h"

#include "engine/core/Events.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/TransitionBase.h"

namespace lantern_works {

namespace {

const uint32_t kVoiceFadeOutMs = 200;

class VoiceRelay : public SimpleSubscriber {
public:
    explicit VoiceRelay(const boost::shared_ptr<DialogVoice*>& cell) : cell(cell) {}
    // The identity comes from the shared cell, so the fresh relay built in StopListening matches
    // the one Arm subscribed.
    int64_t GetIdentity() const override { return detail::IdentityOf(cell.get()); }
    void Invoke() override {
        if (DialogVoice* voice = *cell) voice->OnAppeared();
    }

private:
    boost::shared_ptr<DialogVoice*> cell;
};

}  // namespace

DialogVoice::~DialogVoice() { StopListening(); }

void DialogVoice::Arm(const KS50::str& voiceName) {
    if (armed || voiceName.byteLength() == 0) return;
    name = voiceName;
    armed = true;
    GameWindow* window = GetGameWindow();
    const BasicSurface::Ptr dialogue =
        window ? window->GetContainer().GetSurfaceByType(ContainerSurfaceType::kDialogue, true)
               : BasicSurface::Ptr();
    TransitionBase* appear = dialogue ? dialogue->GetAppearTransition() : nullptr;
    if (!appear) {
        // Nothing to wait for.
        Play();
        return;
    }
    surface = dialogue;
    transition = appear;
    relay.reset(new DialogVoice*(this));
    Subscribe(appear->GetFinishedEvent(), new VoiceRelay(relay));
}

void DialogVoice::OnAppeared() {
    Play();
    StopListening();
}

void DialogVoice::Play() {
    // A held instance blocks a second start until Forget releases it, even after FadeOut.
    if (!instance) instance = PlaySoundFromDatabase(name, false, 1.0f, 0, 0);
}

void DialogVoice::FadeOut() {
    if (instance) instance->FadeOut(kVoiceFadeOutMs);
}

void DialogVoice::Forget() {
    StopListening();
    armed = false;
    instance.reset();
}

void DialogVoice::StopListening() {
    if (!relay) return;
    const BasicSurface::Ptr waitingOn = surface.lock();
    // The raw transition pointer is used only while its surface is alive and still reports that
    // same transition. Otherwise the handler stays subscribed and finds the emptied cell.
    if (waitingOn && waitingOn->GetAppearTransition() == transition) {
        Unsubscribe(transition->GetFinishedEvent(), new VoiceRelay(relay));
    }
    *relay = nullptr;
    relay.reset();
    surface.reset();
    transition = nullptr;
}

}  // namespace lantern_works
