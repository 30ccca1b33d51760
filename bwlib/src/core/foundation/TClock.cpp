#include "core/foundation/TClock.h"

#include "core/foundation/TPlatform.h"

namespace KS50 {

boost::shared_ptr<TClock> TClock::Create() { return boost::shared_ptr<TClock>(new TClock()); }

uint32_t TClock::ReadTimer() {
    TPlatform* platform = TPlatform::GetInstance();
    return platform ? platform->GetTimer() : 0;
}

uint32_t TClock::GetTime() {
    if (mPaused) return mFrozen;
    return ReadTimer() + mBase - mStart - mPauseTotal;
}

void TClock::Reset(uint32_t value) {
    mStart = ReadTimer();
    mBase = value;
    mFrozen = value;
    mPauseTotal = 0;
}

bool TClock::Pause() {
    if (mPaused) return true;
    mFrozen = GetTime();
    mPaused = true;
    return false;
}

void TClock::Resume() {
    if (!mPaused) return;
    mPaused = false;
    if (mStarted) {
        // Read with the clock running again, so the gap just spent paused is
        // exactly what the running time is ahead of the frozen one.
        mPauseTotal += GetTime() - mFrozen;
    } else {
        mStarted = true;
        Reset(0);
    }
}

void TClock::Stop() {
    Reset(0);
    mPaused = true;
}

}  // namespace KS50
