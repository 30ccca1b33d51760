/*
 * Runs a transition on a sequencer. Start makes a new one, listens for its end and takes the
 * picture; Update drives it until the end event reports the finish and drops the picture. The
 * sequencer itself stays, so GetRunMs still answers after the end while GetDrawProgress says no.
 */
#include "implementation/TimedTransition.h"

#include "core/texture/TTexture.h"
#include "engine/visualitem/BasicSequencer.h"

namespace lantern_works {

void TimedTransition::Start() {
    sequencer = MakeBasicSequencer(durationMs, 0, true, true);
    Subscribe(sequencer->GetEndEvent(), new ParametricHandler<TimedTransition, boost::shared_ptr<Sequencer>>(
                                            this, &TimedTransition::OnSequencerFinished));
    sequencer->Start();
    Capture(capture, RenderType::kAll);
}

void TimedTransition::Update() {
    // Kept alive: a Finished handler may start the transition again.
    const boost::shared_ptr<Sequencer> running = sequencer;
    if (running) running->Update();
}

void TimedTransition::OnSequencerFinished(boost::shared_ptr<Sequencer> ended) {
    FireFinished();
    // Restarted by a handler, the transition keeps its new picture.
    if (ended == sequencer) capture.reset();
}

uint32_t TimedTransition::GetRunMs() const {
    // The half rounds to the nearest: progress 0.25 of 350 ms is 87.5 and gives 88.
    return sequencer ? static_cast<uint32_t>(sequencer->GetProgress() * static_cast<float>(durationMs) + 0.5f) : 0;
}

bool TimedTransition::GetDrawProgress(float& progress) const {
    if (!capture || !sequencer) return false;
    progress = sequencer->GetProgress();
    return true;
}

void TimedTransition::DrawCapture(float x, float y, float alpha, float scale) const {
    // The picture is not tested here: call this only after GetDrawProgress has answered true.
    capture->Draw(x, y, alpha, scale, 0.0f, 0);
}

}  // namespace lantern_works
