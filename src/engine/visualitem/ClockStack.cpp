/*
 * Owns the music and game clocks, decides which of them is current, and measures the time steps
 * that sequencers count. The map holds one clock per type for the whole life of the stack, and the
 * stack holds further references to those same clocks, its front being the current one. Running
 * states pause and resume the clocks through member function pointers. The free delta functions
 * limit each step so that a long frame cannot make animations jump.
 */
#include "engine/visualitem/ClockStack.h"

#include <algorithm>

#include "core/foundation/LogLine.h"
#include "engine/core/Common.h"

namespace lantern_works {

namespace {

// The most clock time one update may count.
const uint32_t kMaxStep = 30;

ClockStack* gClockStack = nullptr;

}  // namespace

ClockStack* GetClockStack() {
    if (!gClockStack) {
        gClockStack = new ClockStack();
        gClockStack->PushClock(ClockStack::ctMusicClock);
    }
    return gClockStack;
}

void ClockStack::Destroy() {
    ClockStack* stack = gClockStack;
    // Cleared before the delete, so a call to GetClockStack meanwhile would not return the dying
    // object.
    gClockStack = nullptr;
    delete stack;
}

ClockStack::ClockStack() {
    mClocks[ctMusicClock] = MakePausableClock(true, "ctMusicClock");
    mClocks[ctGameClock] = MakePausableClock(true, "ctGameClock");
}

boost::shared_ptr<PausableClock> ClockStack::GetClock(ClockType type) {
    // Looked up with find because operator[] would add an empty clock for an unknown type.
    const auto it = mClocks.find(type);
    RaiseFatalErrorIf(it == mClocks.end(), "Can not locate clock by identificator");
    return it->second;
}

void ClockStack::PushClock(ClockType type) { mStack.push_front(GetClock(type)); }

boost::shared_ptr<PausableClock> ClockStack::PopClock() {
    if (mStack.size() <= 1) {
        // An unpaired pop: the bottom clock stays, or nothing would be current.
        KS50::LogLine("ClockStack::PopClock: the bottom clock is never popped");
        return GetCurrentClock();
    }
    boost::shared_ptr<PausableClock> top = mStack.front();
    mStack.pop_front();
    return top;
}

boost::shared_ptr<PausableClock> ClockStack::GetCurrentClock() {
    return mStack.empty() ? boost::shared_ptr<PausableClock>() : mStack.front();
}

uint32_t ClockStack::GetElapsedSince(uint32_t reading) {
    return GetClockDelta(GetCurrentClock().get(), reading);
}

void ClockStack::SetRunningState(int state) {
    mRunningState = state;
    switch (state) {
        case kAllRunning:
            ForAllClocks(&PausableClock::StackResume);
            break;
        case kMusicOnly:
            // Everything is paused first and the music resumed second; the other way round the
            // music would stop too.
            ForAllClocks(&PausableClock::StackPause);
            ForClock(ctMusicClock, &PausableClock::StackResume);
            break;
        case kAllPaused:
            ForAllClocks(&PausableClock::StackPause);
            break;
        default:
            RaiseFatalError("Unknown running state!!");
    }
}

void ClockStack::ForAllClocks(ClockOperation operation) {
    // A clock both on the stack and in the map gets the operation twice,
    // which the clock's flags make harmless.
    for (const boost::shared_ptr<PausableClock>& clock : mStack) ((*clock).*operation)();
    for (const auto& entry : mClocks) ((*entry.second).*operation)();
}

void ClockStack::ForClock(ClockType type, ClockOperation operation) { ((*GetClock(type)).*operation)(); }

uint32_t GetClockDelta(uint32_t now, uint32_t lastReading) {
    // With a last reading of 1000, a clock at 1016 gives 16, at 1500 gives 30 and at 990 gives 0.
    // The comparison comes first because the unsigned difference would wrap to a huge step.
    return now < lastReading ? 0 : std::min(now - lastReading, kMaxStep);
}

uint32_t GetClockDelta(KS50::TClock* clock, uint32_t lastReading) {
    return clock ? GetClockDelta(clock->GetTime(), lastReading) : 0;
}

uint32_t TakeClockDelta(KS50::TClock* clock, uint32_t& lastReading) {
    if (!clock) return 0;
    const uint32_t now = clock->GetTime();
    const uint32_t delta = GetClockDelta(now, lastReading);
    // The whole reading is kept even when the delta was capped. After a 500 ms frame, 30 ms count
    // and the other 470 are dropped, not caught up later.
    lastReading = now;
    return delta;
}

}  // namespace lantern_works
