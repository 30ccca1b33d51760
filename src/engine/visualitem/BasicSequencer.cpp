/*
 * Turns clock readings into an elapsed time and a progress from 0 to 1 for whatever is being
 * animated. A factory binds the sequencer to the clock current at that moment, and the owner then
 * drives it by calling Update. Update takes the clock time since the last reading, scales it by
 * the speed, and either wraps it into loops or ends a one-shot run. Ending pauses the sequencer
 * and fires the end event at once, while the after-end event needs one more Update.
 */
#include "engine/visualitem/BasicSequencer.h"

#include "core/lua/TLuaTable.h"
#include "engine/core/Common.h"

namespace lantern_works {

namespace {

uint32_t TimeOf(const boost::shared_ptr<PausableClock>& clock) { return clock ? clock->GetTime() : 0; }

}  // namespace

BasicSequencer::BasicSequencer(uint32_t duration, uint32_t pauseBetweenLoops, bool oneShot, bool paused,
                               const boost::shared_ptr<PausableClock>& clock, uint32_t lastReading)
    : mDuration(duration),
      mPauseBetweenLoops(pauseBetweenLoops),
      mOneShot(oneShot),
      mPaused(paused),
      mClock(clock),
      mLastReading(lastReading) {}

void BasicSequencer::Resume() {
    // A running sequencer keeps its reading; renewing it here would lose the time since the last
    // update.
    if (!mPaused) return;
    mLastReading = TimeOf(mClock);
    mPaused = false;
}

void BasicSequencer::SkipToEnd() {
    if (!mOneShot) return;
    mElapsed = mDuration;
    mPaused = true;
}

// Duration 2000 and progress 0.25 give 500. No event fires here: a running one-shot set to 1 ends
// at its next update.
void BasicSequencer::SetProgress(float progress) {
    mElapsed = SaturateToUnsigned(static_cast<float>(mDuration) * progress);
}

void BasicSequencer::Start() {
    mElapsed = 0;
    mLastReading = TimeOf(mClock);
    mLoopCount = 0;
    mPaused = false;
    mSpeed = 1.0f;
    Update();
}

void BasicSequencer::Update() {
    if (mPaused) {
        if (mAfterEndPending) {
            // Cleared before firing, so a subscriber that calls Update does not set the event off
            // again.
            mAfterEndPending = false;
            FireEvent<Sequencer::Ptr>(mAfterEndEvent, shared_from_this());
        }
        return;
    }
    // With no pause either, the period below would be 0 and the division would fail. Such a
    // sequencer never advances or fires its end event, yet its progress reads 1.
    if (mDuration == 0) return;

    const uint32_t delta = TakeClockDelta(mClock.get(), mLastReading);
    mElapsed += SaturateToUnsigned(static_cast<float>(delta) * mSpeed);

    if (!mOneShot) {
        // Duration 1000, pause 200 and elapsed 2500 count two loops and leave 100.
        const uint64_t period = uint64_t{mDuration} + mPauseBetweenLoops;
        mLoopCount += static_cast<uint32_t>(mElapsed / period);
        mElapsed %= period;
        // The run in progress becomes the last one.
        if (mLoopLimit != 0 && mLoopCount >= mLoopLimit) mOneShot = true;
    }
    // Tested after the loop step, which may just have made the sequencer one-shot.
    if (mOneShot && mElapsed >= mDuration) End();
}

void BasicSequencer::End() {
    // After a rewind the progress is 0 again, so IsFinished answers false.
    mElapsed = mRewind ? 0 : mDuration;
    mPaused = true;
    // End subscribers see the sequencer already paused (and rewound); the
    // after-end ones are called by the next update.
    FireEvent<Sequencer::Ptr>(mEndEvent, shared_from_this());
    mAfterEndPending = true;
}

void BasicSequencer::SetClock(ClockStack::ClockType type) { mClock = GetClockStack()->GetClock(type); }

float BasicSequencer::GetProgress() const {
    if (mElapsed >= mDuration) return 1.0f;
    return static_cast<float>(mElapsed) / static_cast<float>(mDuration);
}

uint32_t BasicSequencer::GetElapsed() const {
    // A looping period can exceed 32 bits, so the value is capped instead of wrapping.
    return mElapsed > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(mElapsed);
}

bool BasicSequencer::IsFinished() const { return mOneShot && GetProgress() >= 1.0f; }

void BasicSequencer::SetLoopLimit(uint32_t limit) {
    mLoopLimit = limit;
    if (limit != 0) mOneShot = false;
}

boost::shared_ptr<Sequencer> MakeBasicSequencer(uint32_t duration, uint32_t pauseBetweenLoops, bool oneShot,
                                                bool paused) {
    const boost::shared_ptr<PausableClock> clock = GetClockStack()->GetCurrentClock();
    return boost::shared_ptr<Sequencer>(
        new BasicSequencer(duration, pauseBetweenLoops, oneShot, paused, clock, TimeOf(clock)));
}

boost::shared_ptr<Sequencer> MakeBasicSequencerFromTable(KS50::TLuaTable& table, uint32_t lastReading) {
    const double duration = table.GetNumber("animation_duration", 0);
    const double loopLimit = table.GetNumber("numbered_loop", 0);
    const double pause = table.GetNumber("time_between_animations", 0);
    RaiseFatalErrorIf(duration < 0, "\tAnimation duration can not be negative number");
    RaiseFatalErrorIf(pause < 0, "Time between animation loops can not be negative number");

    const bool oneShot = table.GetBool("one_shot", false);
    const bool rewind = table.GetBool("rewind", false);

    BasicSequencer* sequencer =
        new BasicSequencer(SaturateToUnsigned(duration), SaturateToUnsigned(pause), oneShot, false,
                           GetClockStack()->GetCurrentClock(), lastReading);
    // Set directly because SetLoopLimit would clear one_shot. When the table gives both, the
    // sequencer stays one-shot and the limit is not used.
    sequencer->mLoopLimit = SaturateToUnsigned(loopLimit);
    sequencer->mRewind = rewind;
    return boost::shared_ptr<Sequencer>(sequencer);
}

}  // namespace lantern_works
