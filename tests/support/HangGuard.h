#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>

// Wall time only guards a test's wait against a hang, and generously, so that a slow or busy
// machine is never taken for a wrong result: KS50_RUN_LIMIT seconds where it is set (as for the
// shell checks), else 600. How long another thread or process takes is never what a test judges.
inline std::chrono::seconds HangGuardLimit() {
    const char* limit = std::getenv("KS50_RUN_LIMIT");
    const long seconds = limit ? std::atol(limit) : 0;
    return std::chrono::seconds(seconds > 0 ? seconds : 600);
}

class THangGuard {
public:
    explicit THangGuard(std::string what)
        : mWhat(std::move(what)), mEnd(std::chrono::steady_clock::now() + HangGuardLimit()) {}

    bool Expired() const { return std::chrono::steady_clock::now() >= mEnd; }
    std::string Says() const {
        return "hang guard: " + mWhat + " not within " + std::to_string(HangGuardLimit().count()) +
               " s of wall time";
    }
    // True while the wait may go on; once the guard has run out, false, and the test fails saying
    // so (once).
    bool Holds() {
        if (!Expired()) return true;
        if (!mReported) ADD_FAILURE() << Says();
        mReported = true;
        return false;
    }

private:
    std::string mWhat;
    std::chrono::steady_clock::time_point mEnd;
    bool mReported = false;
};

// Looks at the condition every millisecond until it holds: true, or false once the hang guard has
// run out (the test then fails saying so).
template <class F>
bool WaitUntilOrHang(F condition, const std::string& what) {
    THangGuard guard(what);
    while (!condition()) {
        if (!guard.Holds()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
