#include "platform/TQuitSignals.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "core/foundation/ConsoleOutput.h"

namespace KS50 {

namespace {

// Written by the handler, on whatever thread the signal lands.
std::atomic<int64_t> gQuitAtMs{TQuitSignals::kNever};
std::atomic<int64_t> gEndAskedAtMs{TQuitSignals::kNever};
std::atomic<TQuitSignals::TClock> gClock{&TQuitSignals::MonotonicMs};
// Until the host ignores SIGPIPE and SIGXFSZ, they have whatever the process was started with.
std::atomic<bool> gPipeSignalWasIgnored{false};
std::atomic<bool> gFileSizeSignalWasIgnored{false};
std::atomic<bool> gTerminalStopSignalWasIgnored{false};
static_assert(std::atomic<int64_t>::is_always_lock_free, "the signal handler needs lock-free times");
static_assert(std::atomic<TQuitSignals::TClock>::is_always_lock_free,
              "the signal handler needs a lock-free clock");

// Only the first caller sets a time: the others keep it.
void SetOnce(std::atomic<int64_t>& at, int64_t value) {
    int64_t never = TQuitSignals::kNever;
    at.compare_exchange_strong(never, value);
}

extern "C" void OnQuitSignal(int signal) {
    const int saved = errno;
    const int64_t now = gClock.load()();
    int64_t quitAt = TQuitSignals::kNever;
    if (!gQuitAtMs.compare_exchange_strong(quitAt, now)) {
        switch (TQuitSignals::Answer(quitAt, gEndAskedAtMs.load(), now)) {
            case TQuitSignals::TAnswer::kEndStep:
                SetOnce(gEndAskedAtMs, now);
                break;
            case TQuitSignals::TAnswer::kDefaultAction: {
                // Only a plain write may say so here, and one that never waits; the log file is the
                // main loop's.
                static const char kSaid[] =
                    "A quit signal came after the game's end had its time: it ends now.\n";
                WriteConsole(STDERR_FILENO, kSaid, sizeof(kSaid) - 1);
                // The process is gone once the signal is delivered: the console's thread gets a
                // short while to forward the line.
                FlushConsole();
                struct sigaction action = {};
                action.sa_handler = SIG_DFL;
                sigemptyset(&action.sa_mask);
                sigaction(signal, &action, nullptr);
                // Delivered as this handler returns, the signal now blocked here ends the process.
                raise(signal);
                break;
            }
            default:
                break;
        }
    }
    errno = saved;
}

}  // namespace

TQuitSignals::TAnswer TQuitSignals::Answer(int64_t quitAtMs, int64_t endAskedAtMs, int64_t nowMs) {
    if (quitAtMs == kNever) return TAnswer::kQuit;
    if (endAskedAtMs != kNever)
        return nowMs - endAskedAtMs < kEndGraceMs ? TAnswer::kWait : TAnswer::kDefaultAction;
    return nowMs - quitAtMs <= kTogetherMs ? TAnswer::kTogether : TAnswer::kEndStep;
}

int64_t TQuitSignals::MonotonicMs() {
    struct timespec now = {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void TQuitSignals::SetClock(TClock clock) { gClock.store(clock ? clock : &MonotonicMs); }

namespace {
// Ignores the signal and remembers whether it was ignored already, so that
// programs the game starts get back what it was given.
void Ignore(int number, std::atomic<bool>& wasIgnored) {
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    struct sigaction previous = {};
    if (sigaction(number, &action, &previous) == 0) wasIgnored.store(previous.sa_handler == SIG_IGN);
}
}  // namespace

void TQuitSignals::IgnoreBrokenPipes() {
    static std::once_flag once;
    std::call_once(once, [] {
        Ignore(SIGPIPE, gPipeSignalWasIgnored);
        Ignore(SIGXFSZ, gFileSizeSignalWasIgnored);
    });
}

bool TQuitSignals::PipeSignalWasDefault() { return !gPipeSignalWasIgnored.load(); }

bool TQuitSignals::FileSizeSignalWasDefault() { return !gFileSizeSignalWasIgnored.load(); }

void TQuitSignals::IgnoreTerminalStops() {
    static std::once_flag once;
    std::call_once(once, [] { Ignore(SIGTTOU, gTerminalStopSignalWasIgnored); });
}

bool TQuitSignals::TerminalStopSignalWasDefault() { return !gTerminalStopSignalWasIgnored.load(); }

void TQuitSignals::UnblockQuitSignals() {
    sigset_t quit;
    sigemptyset(&quit);
    for (const int signal : kSignals) sigaddset(&quit, signal);
    pthread_sigmask(SIG_UNBLOCK, &quit, nullptr);
}

bool TQuitSignals::Came() { return gQuitAtMs.load() != kNever; }

TQuitSignals::TQuitSignals() {
    gQuitAtMs.store(kNever);
    gEndAskedAtMs.store(kNever);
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
    if (mEnded || gQuitAtMs.load() == kNever) return TStep::kNone;
    if (!mBegun) {
        mBegun = true;
        mBegunAtMs = nowMs;
        return TStep::kBeginExit;
    }
    if (gEndAskedAtMs.load() != kNever) {
        mEnded = true;
        return TStep::kEndOnSignal;
    }
    if (nowMs - mBegunAtMs < kExitDeadlineMs) return TStep::kNone;
    mEnded = true;
    return TStep::kEndNow;
}

}  // namespace KS50
