#pragma once

#include <csignal>

namespace KS50 {

// SIGTERM (a desktop session's log-out or shut-down), SIGHUP (a closed
// terminal) and SIGINT (Ctrl-C) end the game the way its own exit does, with
// its progress saved, instead of killing the process. The handler only counts
// the signal; the main loop asks Next what to do about it. A second signal
// ends the process at once, by that signal. A signal the process was started
// with ignored (nohup) stays ignored.
class TQuitSignals {
public:
    enum class TStep {
        kNone,
        kBeginExit,  // the first signal: the game's exit, without its question
        kEndNow,     // that exit has run kExitDeadlineMs: save and end directly
    };
    // The host's own real-time guard: a session that is ending does not wait
    // for a game whose clocks are stopped or whose exit is stuck.
    static constexpr double kExitDeadlineMs = 5000.0;
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

    // Installs the handlers; the destructor puts the previous ones back.
    TQuitSignals();
    ~TQuitSignals();
    TQuitSignals(const TQuitSignals&) = delete;
    TQuitSignals& operator=(const TQuitSignals&) = delete;

    // The step for the host clock's time nowMs (milliseconds): kBeginExit on
    // the first call after a signal, kEndNow on the first call once
    // kExitDeadlineMs have passed since then, otherwise kNone.
    TStep Next(double nowMs);

private:
    struct sigaction mPrevious[sizeof(kSignals) / sizeof(kSignals[0])];
    bool mInstalled[sizeof(kSignals) / sizeof(kSignals[0])] = {};
    bool mBegun = false;
    bool mEnded = false;
    double mBegunAtMs = 0.0;
};

}  // namespace KS50
