#include "implementation/SurfaceClock.h"

#include "engine/visualitem/ClockStack.h"

namespace lantern_works {

boost::shared_ptr<SurfaceClock> SurfaceClock::Create() { return boost::shared_ptr<SurfaceClock>(new SurfaceClock()); }

bool SurfaceClock::Pause() {
    counting = false;
    // The engine clock's own flags stay true to this clock.
    return KS50::TClock::Pause();
}

void SurfaceClock::Resume() {
    if (!IsPaused()) return;
    // The engine clock's first start resets it to 0; this clock keeps its time.
    const uint32_t kept = time;
    KS50::TClock::Resume();
    time = kept;
    counting = false;
}

void SurfaceClock::Stop() {
    KS50::TClock::Stop();
    time = 0;
    counting = false;
}

void SurfaceClock::Step(uint32_t now) {
    if (IsPaused()) return;
    if (counting) time += GetClockDelta(now, lastReading);
    lastReading = now;
    counting = true;
}

}  // namespace lantern_works
