#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/TQuitSignals.h"

using namespace KS50;
using TStep = TQuitSignals::TStep;
using TAnswer = TQuitSignals::TAnswer;

namespace {

constexpr size_t kSignalCount = sizeof(TQuitSignals::kSignals) / sizeof(TQuitSignals::kSignals[0]);

void (*HandlerOf(int signal))(int) {
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// The handler's clock in these tests: whatever the test sets.
std::atomic<int64_t> gNowMs{0};
int64_t TestClock() { return gNowMs.load(); }

// A program started under nohup, or as a script's background job, has some
// of the signals ignored: each test starts from their default actions and the
// real clock, and puts back what the program had.
class QuitSignals : public ::testing::Test {
protected:
    void SetUp() override {
        for (size_t i = 0; i < kSignalCount; ++i) {
            sigaction(TQuitSignals::kSignals[i], nullptr, &previous[i]);
            std::signal(TQuitSignals::kSignals[i], SIG_DFL);
        }
    }
    void TearDown() override {
        TQuitSignals::SetClock(nullptr);
        for (size_t i = 0; i < kSignalCount; ++i) sigaction(TQuitSignals::kSignals[i], &previous[i], nullptr);
    }

    // The handler sees the signal at the clock's nowMs.
    static void RaiseAt(int signal, int64_t nowMs) {
        TQuitSignals::SetClock(&TestClock);
        gNowMs.store(nowMs);
        ASSERT_EQ(std::raise(signal), 0);
    }

    struct sigaction previous[kSignalCount];
};

// Each signal is only noted: the exit begins at the loop's next look, and
// its deadline comes kExitDeadlineMs of the host clock later, once.
TEST_F(QuitSignals, TheFirstSignalBeginsTheExitAndItsDeadlineEndsItOnce) {
    for (int signal : TQuitSignals::kSignals) {
        SCOPED_TRACE(signal);
        TQuitSignals signals;
        EXPECT_EQ(signals.Next(100.0), TStep::kNone);
        ASSERT_EQ(std::raise(signal), 0);
        const double begun = 250.0;
        const struct {
            double at;
            TStep step;
        } steps[] = {
            {begun, TStep::kBeginExit},
            {begun + 1.0, TStep::kNone},
            {begun + TQuitSignals::kExitDeadlineMs - 1.0, TStep::kNone},
            {begun + TQuitSignals::kExitDeadlineMs, TStep::kEndNow},
            {begun + TQuitSignals::kExitDeadlineMs + 1.0, TStep::kNone},
        };
        for (const auto& step : steps) EXPECT_EQ(signals.Next(step.at), step.step) << step.at;
    }
}

TEST_F(QuitSignals, ASignalIsAnsweredByWhenItCame) {
    constexpr int64_t kNever = TQuitSignals::kNever;
    constexpr int64_t quit = 10000;
    constexpr int64_t together = TQuitSignals::kTogetherMs;
    constexpr int64_t grace = TQuitSignals::kEndGraceMs;
    const int64_t asked = quit + 2000;
    const struct {
        int64_t endAsked;
        int64_t now;
        TAnswer answer;
    } cases[] = {
        {kNever, quit, TAnswer::kTogether},
        {kNever, quit + together, TAnswer::kTogether},
        {kNever, quit + together + 1, TAnswer::kEndStep},
        {kNever, quit + 60000, TAnswer::kEndStep},
        {asked, asked, TAnswer::kWait},
        {asked, asked + grace - 1, TAnswer::kWait},
        {asked, asked + grace, TAnswer::kDefaultAction},
        // The deadline's step asked before the quit's companions came: they still wait.
        {quit + 1, quit + 2, TAnswer::kWait},
    };
    EXPECT_EQ(TQuitSignals::Answer(kNever, kNever, quit), TAnswer::kQuit);
    for (const auto& c : cases) {
        EXPECT_EQ(TQuitSignals::Answer(quit, c.endAsked, c.now), c.answer) << c.endAsked << " " << c.now;
    }
}

// A terminal's hang-up (HUP, HUP), a log-out (TERM, HUP), a quick double
// Ctrl-C: one quit, which the deadline ends. One a moment later moves the
// exit to its end step at the loop's next look.
TEST_F(QuitSignals, SignalsThatComeTogetherAreOneQuitALaterOneEndsTheExitAtOnce) {
    const int pairs[][2] = {{SIGTERM, SIGHUP}, {SIGHUP, SIGHUP}, {SIGINT, SIGINT}};
    for (const auto& pair : pairs) {
        for (const int64_t gap : {int64_t{0}, TQuitSignals::kTogetherMs, TQuitSignals::kTogetherMs + 1}) {
            SCOPED_TRACE(std::to_string(pair[0]) + " then " + std::to_string(pair[1]) + " after " +
                         std::to_string(gap));
            const bool together = gap <= TQuitSignals::kTogetherMs;
            TQuitSignals signals;
            RaiseAt(pair[0], 7000);
            EXPECT_EQ(signals.Next(100.0), TStep::kBeginExit);
            RaiseAt(pair[1], 7000 + gap);
            EXPECT_EQ(signals.Next(101.0), together ? TStep::kNone : TStep::kEndOnSignal);
            EXPECT_EQ(signals.Next(100.0 + TQuitSignals::kExitDeadlineMs),
                      together ? TStep::kEndNow : TStep::kNone);
        }
    }
    // Both came before the loop looked: the exit begins, and its end follows at the next look.
    TQuitSignals signals;
    RaiseAt(SIGTERM, 7000);
    RaiseAt(SIGTERM, 7000 + TQuitSignals::kTogetherMs + 1);
    EXPECT_EQ(signals.Next(100.0), TStep::kBeginExit);
    EXPECT_EQ(signals.Next(100.0), TStep::kEndOnSignal);
    EXPECT_EQ(signals.Next(100.0 + TQuitSignals::kExitDeadlineMs), TStep::kNone);
}

// A wait outside the main loop (the second copy's alert) ends on any quit
// signal: the query says so from the first one on, until the handlers are
// installed again; a signal the process was started with ignored never comes.
TEST_F(QuitSignals, AWaitOutsideTheLoopSeesEachQuitSignal) {
    for (const int signal : TQuitSignals::kSignals) {
        SCOPED_TRACE(signal);
        {
            TQuitSignals signals;
            EXPECT_FALSE(TQuitSignals::Came());
            ASSERT_EQ(std::raise(signal), 0);
            EXPECT_TRUE(TQuitSignals::Came());
            ASSERT_EQ(std::raise(signal), 0);
            EXPECT_TRUE(TQuitSignals::Came());
        }
        TQuitSignals again;
        EXPECT_FALSE(TQuitSignals::Came());
    }
    std::signal(SIGHUP, SIG_IGN);
    TQuitSignals signals;
    ASSERT_EQ(std::raise(SIGHUP), 0);
    EXPECT_FALSE(TQuitSignals::Came());
}

TEST_F(QuitSignals, ThePreviousHandlersComeBackAndAnIgnoredSignalStaysIgnored) {
    std::signal(SIGHUP, SIG_IGN);
    {
        TQuitSignals signals;
        EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
        EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        EXPECT_EQ(signals.Next(0.0), TStep::kNone);
    }
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
}

// Only the player's own repeat ends the process at once: a signal
// kEndGraceMs after the later one that asked for the end step, with the
// process still there; one just before does not. The deadline's end step asks
// for nothing itself: a signal long after it is that later one, not the last.
TEST_F(QuitSignals, ASignalLongAfterTheOneThatAskedForTheEndEndsTheProcessAtOnce) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool byDeadline : {false, true}) {
        SCOPED_TRACE(byDeadline);
        EXPECT_EXIT(
            {
                TQuitSignals signals;
                RaiseAt(SIGTERM, 1000);
                signals.Next(0.0);
                int64_t asked = 1000 + TQuitSignals::kTogetherMs + 1;
                if (byDeadline) {
                    if (signals.Next(TQuitSignals::kExitDeadlineMs) != TStep::kEndNow) std::_Exit(2);
                    asked = 1000 + TQuitSignals::kExitDeadlineMs + 10 * TQuitSignals::kEndGraceMs;
                    RaiseAt(SIGHUP, asked);
                } else {
                    RaiseAt(SIGHUP, asked);
                    if (signals.Next(1.0) != TStep::kEndOnSignal) std::_Exit(2);
                }
                RaiseAt(SIGHUP, asked + TQuitSignals::kEndGraceMs - 1);
                RaiseAt(SIGINT, asked + TQuitSignals::kEndGraceMs);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(SIGINT), "end had its time: it ends now");
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// A closing terminal's two hang-ups, or a log-out's TERM and HUP, however far
// apart a busy machine delivers them and whether the exit's deadline came
// between them or not: the process is never ended by a signal, and the loop
// gets the steps that save. Each case in a process of its own, which the
// signal would end.
TEST_F(QuitSignals, TheSignalsOfOneQuitNeverEndTheProcessBeforeTheLoopSaves) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr int64_t together = TQuitSignals::kTogetherMs;
    constexpr int64_t grace = TQuitSignals::kEndGraceMs;
    constexpr int64_t deadline = static_cast<int64_t>(TQuitSignals::kExitDeadlineMs);
    const int pairs[][2] = {{SIGHUP, SIGHUP}, {SIGTERM, SIGHUP}};
    for (const auto& pair : pairs) {
        for (const bool deadlineBetween : {false, true}) {
            for (const int64_t gap : {int64_t{0}, together, together + 1, grace - 1, grace, deadline + grace,
                                      deadline + grace + 1, int64_t{600000}}) {
                SCOPED_TRACE(std::to_string(pair[1]) + " after " + std::to_string(gap) +
                             (deadlineBetween ? ", the deadline between" : ""));
                EXPECT_EXIT(
                    {
                        TQuitSignals signals;
                        RaiseAt(pair[0], 1000);
                        if (signals.Next(0.0) != TStep::kBeginExit) std::_Exit(2);
                        if (deadlineBetween && signals.Next(deadline) != TStep::kEndNow) std::_Exit(3);
                        RaiseAt(pair[1], 1000 + gap);
                        const TStep expected =
                            deadlineBetween || gap <= together ? TStep::kNone : TStep::kEndOnSignal;
                        if (signals.Next(1.0) != expected) std::_Exit(4);
                        std::_Exit(0);
                    },
                    ::testing::ExitedWithCode(0), "");
            }
        }
    }
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace

// A pipe's reader or a socket's peer that has gone: the write fails with
// EPIPE and the process goes on. A process started with SIGPIPE ignored hands
// it on ignored, one started with its default action hands that on. Each case
// runs in a process of its own, which the host's once-only ignoring needs.
TEST(BrokenPipes, AWriteWithoutAReaderFailsAndTheProcessGoesOn) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const bool socket : {false, true}) {
        for (const bool startedIgnored : {false, true}) {
            SCOPED_TRACE(std::string(socket ? "socket" : "pipe") +
                         (startedIgnored ? ", started ignored" : ""));
            EXPECT_EXIT(
                {
                    std::signal(SIGPIPE, startedIgnored ? SIG_IGN : SIG_DFL);
                    TQuitSignals::IgnoreBrokenPipes();
                    if (TQuitSignals::PipeSignalWasDefault() == startedIgnored) std::_Exit(2);
                    int ends[2];
                    const int made = socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : pipe(ends);
                    if (made != 0 || close(ends[0]) != 0) std::_Exit(3);
                    if (write(ends[1], "x", 1) != -1 || errno != EPIPE) std::_Exit(4);
                    std::_Exit(0);
                },
                ::testing::ExitedWithCode(0), "");
        }
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// A write past the file-size limit the process was started with fails with
// EFBIG and the process goes on, at the limit's edge and one byte past it.
TEST(BrokenPipes, AWritePastTheFileSizeLimitFailsAndTheProcessGoesOn) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char folder[] = "/tmp/ks50-fsize-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/f";
    for (const bool startedIgnored : {false, true}) {
        SCOPED_TRACE(startedIgnored ? "started ignored" : "started with its default");
        EXPECT_EXIT(
            {
                std::signal(SIGXFSZ, startedIgnored ? SIG_IGN : SIG_DFL);
                TQuitSignals::IgnoreBrokenPipes();
                if (TQuitSignals::FileSizeSignalWasDefault() == startedIgnored) std::_Exit(2);
                rlimit limit;
                limit.rlim_cur = limit.rlim_max = 4;
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(3);
                const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
                if (fd < 0 || write(fd, "abcd", 4) != 4) std::_Exit(4);
                if (write(fd, "e", 1) != -1 || errno != EFBIG) std::_Exit(5);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(0), "");
    }
    std::remove(file.c_str());
    rmdir(folder);
    GTEST_FLAG_SET(death_test_style, style);
}
