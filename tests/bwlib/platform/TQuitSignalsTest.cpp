#include <gtest/gtest.h>

#include <csignal>

#include "platform/TQuitSignals.h"

using namespace KS50;
using TStep = TQuitSignals::TStep;

namespace {

void (*HandlerOf(int signal))(int) {
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler;
}

// Each signal is only counted: the exit begins at the loop's next look, and
// its deadline comes kExitDeadlineMs of the host clock later, once.
TEST(QuitSignals, TheFirstSignalBeginsTheExitAndItsDeadlineEndsItOnce) {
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

TEST(QuitSignals, ThePreviousHandlersComeBackAndAnIgnoredSignalStaysIgnored) {
    const auto hupBefore = HandlerOf(SIGHUP);
    const auto termBefore = HandlerOf(SIGTERM);
    std::signal(SIGHUP, SIG_IGN);
    {
        TQuitSignals signals;
        EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
        EXPECT_NE(HandlerOf(SIGTERM), termBefore);
        ASSERT_EQ(std::raise(SIGHUP), 0);
        EXPECT_EQ(signals.Next(0.0), TStep::kNone);
    }
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGTERM), termBefore);
    std::signal(SIGHUP, hupBefore);
}

TEST(QuitSignals, ASecondSignalEndsTheProcessAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TQuitSignals signals;
            std::raise(SIGTERM);
            std::raise(SIGINT);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
}

}  // namespace
