#pragma once
// What every transition kind shares: a one-shot sequencer of the kind's
// duration on the clock current when it starts, and the picture taken at
// the start, which lives only while the transition runs.

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "implementation/TransitionBase.h"

namespace lantern_works {

class Sequencer;

class TimedTransition : public TransitionBase {
public:
    void Start() override;
    void Update() override;

    // From the sequencer's end event: the surface hears of the end, then the
    // picture goes.
    void OnSequencerFinished(boost::shared_ptr<Sequencer> ended);

    const boost::shared_ptr<Sequencer>& GetSequencer() const { return sequencer; }
    const boost::shared_ptr<KS50::TTexture>& GetCapture() const { return capture; }
    uint32_t GetDurationMs() const { return durationMs; }
    uint32_t GetRunMs() const override;

protected:
    explicit TimedTransition(uint32_t durationMs) : durationMs(durationMs) {}

    // False while there is nothing to draw; else the progress, 0 to 1.
    bool GetDrawProgress(float& progress) const;
    // The picture centred on (x, y), scaled about its centre.
    void DrawCapture(float x, float y, float alpha, float scale) const;

private:
    uint32_t durationMs;
    boost::shared_ptr<Sequencer> sequencer;
    boost::shared_ptr<KS50::TTexture> capture;
};

}  // namespace lantern_works
