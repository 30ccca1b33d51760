#pragma once

#include <csignal>
#include <cstdint>
#include <limits>

namespace KS50 {

// SIGTERM (a desktop session's log-out or shut-down), SIGHUP (a closed
// terminal) and SIGINT (Ctrl-C) end the game the way its own exit does, with
// its progress saved, instead of killing the process. The handler only notes
// when each signal came, on a clock it may read inside a handler; the main
// loop asks Next what to do about it. Signals that come together (a
// terminal's hang-up brings two or three, a log-out a SIGTERM and a SIGHUP)
// are one quit. A later one moves the exit to its save-and-end step at the
// loop's next pass. Only a signal that comes kEndGraceMs after that later
// one, with the process still there (a game stuck before or in its end), ends
// it at once by the signal's default action: the player's own repeated
// signal. Time alone never leads there, nor a pair however far apart a busy
// machine delivers it (a closed terminal's, a log-out's): those always end by
// the save. A signal the process was started with ignored (nohup) stays
// ignored.
class TQuitSignals {
public:
    enum class TStep {
        kNone,
        kBeginExit,   // the first signal: the game's exit, without its question
        kEndNow,      // that exit has run kExitDeadlineMs: save and end directly
        kEndOnSignal  // a later signal: the same step, at once
    };
    // What a signal does, by when it came (nowMs), when its quit began
    // (quitAtMs) and when a later signal asked for that quit's end step
    // (endAskedAtMs), kNever for what has not happened.
    enum class TAnswer {
        kQuit,          // the first: the exit begins
        kTogether,      // within kTogetherMs of the first: the same quit
        kEndStep,       // later: the exit's end step now (it may have run by the deadline already)
        kWait,          // less than kEndGraceMs after the one that asked for the end step: it goes on
        kDefaultAction  // that long after it, with the process still here
    };
    // The host's own real-time guard: a session that is ending does not wait
    // for a game whose clocks are stopped or whose exit is stuck.
    static constexpr double kExitDeadlineMs = 5000.0;
    // Signals sent as one: a hang-up's repeats come within milliseconds, a
    // session manager's SIGHUP after its SIGTERM within a few; a player's
    // second Ctrl-C takes longer.
    static constexpr int64_t kTogetherMs = 500;
    // The end step saves what the exit has not and the teardown commits the
    // preferences: seconds even on a slow disk, more on a busy machine. A
    // player who repeats the signal that long after has asked to end at once.
    static constexpr int64_t kEndGraceMs = 5000;
    static constexpr int64_t kNever = std::numeric_limits<int64_t>::min();
    static constexpr int kSignals[] = {SIGTERM, SIGHUP, SIGINT};

    static TAnswer Answer(int64_t quitAtMs, int64_t endAskedAtMs, int64_t nowMs);

    // The handler's clock, in milliseconds: CLOCK_MONOTONIC unless a test set
    // its own (nullptr puts the monotonic one back). It must be safe to call
    // inside a signal handler.
    using TClock = int64_t (*)();
    static int64_t MonotonicMs();
    static void SetClock(TClock clock);

    // A write to a pipe or socket whose reader has gone (standard output or
    // error piped to a reader that a log-out ended first, a connection the
    // peer closed) fails with EPIPE instead of ending the process by SIGPIPE,
    // so the quit still saves; a write past the file-size limit the game was
    // started with fails with EFBIG, told as a full disk, instead of ending it
    // by SIGXFSZ. Once, at the program's start (PrepareProcess), for the whole
    // process, and never put back: the teardown writes to the same pipe.
    static void IgnoreBrokenPipes();
    // Whether SIGPIPE had its default action before the host ignored it: the
    // programs the process starts get it as the process got it.
    static bool PipeSignalWasDefault();
    // The same for SIGXFSZ.
    static bool FileSizeSignalWasDefault();

    // A terminal set to stop its background jobs' writes (stty tostop) stops
    // the whole process with SIGTTOU at its first line there, and a stopped
    // process takes no quit signal. The game never reads its terminal: SIGTTOU
    // is ignored, once, at the program's start (PrepareProcess), and such a
    // write goes through. The programs the process starts get it as the
    // process got it.
    static void IgnoreTerminalStops();
    static bool TerminalStopSignalWasDefault();

    // A launcher may start the game with the quit signals blocked (a signal
    // mask is kept across exec): they would never come. At the program's
    // start, before any thread exists, they are unblocked; one that the
    // process was started with ignored stays ignored all the same.
    static void UnblockQuitSignals();

    // Whether a quit signal came since the handlers were last installed: a
    // wait outside the main loop (an alert) ends on it.
    static bool Came();

    // Installs the handlers; the destructor puts the previous ones back.
    TQuitSignals();
    ~TQuitSignals();
    TQuitSignals(const TQuitSignals&) = delete;
    TQuitSignals& operator=(const TQuitSignals&) = delete;

    // The step for the host clock's time nowMs (milliseconds): kBeginExit on
    // the first call after a signal; then once, kEndOnSignal on the first
    // call after a later signal or kEndNow on the first call once
    // kExitDeadlineMs have passed since the exit began; otherwise kNone. The
    // deadline's step leaves the signals' answers as they were: a signal after
    // it is still a later one, not the last.
    TStep Next(double nowMs);

private:
    struct sigaction mPrevious[sizeof(kSignals) / sizeof(kSignals[0])];
    bool mInstalled[sizeof(kSignals) / sizeof(kSignals[0])] = {};
    bool mBegun = false;
    bool mEnded = false;
    double mBegunAtMs = 0.0;
};

}  // namespace KS50
