/*
 * Layers the stack's pause over the clock's own by remembering whether it ran.
 */
#include "engine/visualitem/PausableClock.h"

namespace lantern_works {

void PausableClock::StackPause() {
    // A second pause would find the clock paused and forget that it ran.
    if (mPausedByStack) return;
    mWasRunning = !IsPaused();
    mPausedByStack = true;
    Pause();
}

void PausableClock::StackResume() {
    if (mWasRunning && mPausedByStack) Resume();
    mPausedByStack = false;
}

boost::shared_ptr<PausableClock> MakePausableClock(bool start, const KS50::str& name) {
    boost::shared_ptr<PausableClock> clock(new PausableClock(name));
    if (start) clock->Resume();
    return clock;
}

}  // namespace lantern_works
