#pragma once
// A surface's own clock. It counts only the time of the surface's clock type
// (game time for the game's screens) that passes between the surface's own
// updates while it runs, and at most 30 ms an update, as a sequencer counts.
// So nothing moves it on while the game is paused or has lost the focus,
// while the surface is not updated (hidden, coming in, going, covered) or
// over a long frame: what is timed on it (the guide's timed entries) goes on
// from where it stood, never in a burst. Main thread only.

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TClock.h"

namespace lantern_works {

class SurfaceClock : public KS50::TClock {
public:
    // Paused at 0.
    static boost::shared_ptr<SurfaceClock> Create();

    uint32_t GetTime() override { return time; }
    // Shows value from now on; running or paused stays as it was.
    void Reset(uint32_t value) override { time = value; }
    bool Pause() override;
    // Runs on from the time it shows; the next step only takes a reading.
    void Resume() override;
    // Back to 0, paused.
    void Stop() override;

    // One update of the running surface, with its clock type's time now:
    // the time since the previous step, at most 30 ms, is added.
    void Step(uint32_t now);

private:
    uint32_t time = 0;
    uint32_t lastReading = 0;
    bool counting = false;
};

}  // namespace lantern_works
