#include "platform/TQuitSignals.h"

#include <atomic>
#include <cerrno>

namespace KS50 {

namespace {

// Written by the handler, on whatever thread the signal lands.
std::atomic<int> gReceived{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free counter");

extern "C" void OnQuitSignal(int signal) {
    const int saved = errno;
    if (gReceived.fetch_add(1) > 0) {
        // The player (or the session) insists: the default action, now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    errno = saved;
}

}  // namespace

TQuitSignals::TQuitSignals() {
    gReceived.store(0);
    struct sigaction action = {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kSignals) sigaddset(&action.sa_mask, signal);
    // Interrupted system calls go on: the loop sees the signal at its next pass.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
        if (sigaction(kSignals[i], nullptr, &mPrevious[i]) != 0) continue;
        if (mPrevious[i].sa_handler == SIG_IGN) continue;
        mInstalled[i] = sigaction(kSignals[i], &action, nullptr) == 0;
    }
}

TQuitSignals::~TQuitSignals() {
    for (size_t i = 0; i < sizeof(kSignals) / sizeof(kSignals[0]); ++i) {
        if (mInstalled[i]) sigaction(kSignals[i], &mPrevious[i], nullptr);
    }
}

TQuitSignals::TStep TQuitSignals::Next(double nowMs) {
    if (mEnded || gReceived.load() == 0) return TStep::kNone;
    if (!mBegun) {
        mBegun = true;
        mBegunAtMs = nowMs;
        return TStep::kBeginExit;
    }
    if (nowMs - mBegunAtMs < kExitDeadlineMs) return TStep::kNone;
    mEnded = true;
    return TStep::kEndNow;
}

}  // namespace KS50
