/*
 * Decides when a periodic task is due and runs its Step. Schedule sets the period and the next
 * wake time, Ready compares that with the clock, and Run moves it on before each Step.
 */
#include "core/window/TAnimTask.h"

#include "core/foundation/TPlatform.h"

namespace KS50 {

namespace {

// a - b on the wrapping millisecond clock.
int32_t Elapsed(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }

}  // namespace

TAnimTask::TAnimTask(const boost::shared_ptr<TClock>& clock) : mClock(clock) { mWakeTime = GetTime(); }

uint32_t TAnimTask::GetTime() const {
    if (mClock) return mClock->GetTime();
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->GetTimer() : 0;
}

bool TAnimTask::Ready(int phase) {
    if (phase == 1) return mDrawPhase;
    return mScheduled && Elapsed(GetTime(), mWakeTime) >= 0;
}

bool TAnimTask::Run() {
    const uint32_t now = GetTime();
    // More than a second late, the missed periods are dropped instead of being caught up.
    if (Elapsed(now, mWakeTime) > 1000) mWakeTime = GetTime();
    do {
        mWakeTime = (mFromNow ? now : mWakeTime) + static_cast<uint32_t>(mPeriod);
        if (!Step()) return false;
    } while (mCatchUp && mWakeTime < now);
    return true;
}

void TAnimTask::Schedule(int32_t periodMs, int mode) {
    mFromNow = mode == 1;
    mCatchUp = mode == 3;
    mPeriod = mode == 0 ? 0 : periodMs;
    // A task already scheduled counts on from its old wake time, which keeps the beat; mode 1
    // counts from now.
    if (!mFromNow && mScheduled) {
        mWakeTime += static_cast<uint32_t>(mPeriod);
    } else {
        mWakeTime = GetTime() + static_cast<uint32_t>(mPeriod);
    }
    mScheduled = true;
}

void TAnimTask::Unschedule() {
    mScheduled = false;
    mDrawPhase = false;
}

int32_t TAnimTask::GetOverdue() const { return mScheduled ? Elapsed(GetTime(), mWakeTime) : -1; }

void TAnimTask::SetClock(const boost::shared_ptr<TClock>& clock) {
    const uint32_t oldTime = GetTime();
    mClock = clock;
    // Keeps the time left: due at 1200 when the old clock says 1000, it is due at 250 on a new
    // clock at 50.
    if (mScheduled) mWakeTime = GetTime() - (oldTime - mWakeTime);
}

}  // namespace KS50
