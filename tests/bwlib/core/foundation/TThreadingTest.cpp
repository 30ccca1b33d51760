/*
 * Exercises the mutex, its scoped locker, the semaphore and the thread wrapper with real threads.
 * Worker bodies are lambdas that write into the test's locals, which are read after a join or
 * passed through semaphores or atomics. Refused locks and unlocks are seen through a log hook, so
 * a clean run can be checked by an empty log. Semaphores fix the order between threads where a
 * result depends on it, and time limits serve to catch hangs.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TBwSemaphore.h"
#include "core/foundation/TBwTLS.h"
#include "core/foundation/TMutex.h"
#include "core/foundation/TThread.h"
#include "support/HangGuard.h"

using namespace KS50;

namespace {

// Guards gThreadLog, since the hook runs on whichever thread logs a line.
std::mutex gLogMutex;
std::vector<std::string> gThreadLog;

void CaptureThreadLog(const char* text) {
    std::lock_guard<std::mutex> lock(gLogMutex);
    // Stores a copy of the text, so the caller's buffer need not last beyond the call.
    gThreadLog.emplace_back(text);
}

class Threading : public ::testing::Test {
protected:
    void SetUp() override {
        gThreadLog.clear();
        mPreviousHook = SetLogHook(&CaptureThreadLog);
    }
    // Puts back the hook that SetUp replaced, so later tests do not log into this list.
    void TearDown() override { SetLogHook(mPreviousHook); }

    // Returns a copy made under the lock, which lets a test examine it without holding the lock.
    static std::vector<std::string> Log() {
        std::lock_guard<std::mutex> lock(gLogMutex);
        return gThreadLog;
    }

private:
    TLogHook mPreviousHook = nullptr;
};

class TFunctionThread : public TThread {
public:
    explicit TFunctionThread(std::function<void(const TStopFlag*)> body) : mBody(std::move(body)) {}
    // Joins here and not in the base class: by the time the base destructor runs, mBody is
    // destroyed and this class's Run is gone, while the thread could still be using both.
    ~TFunctionThread() override { Join(); }

protected:
    void Run(const TStopFlag* stop) override { mBody(stop); }

private:
    std::function<void(const TStopFlag*)> mBody;
};

// Runs fn on a numbered engine thread and waits for it.
void OnWorker(const std::function<void()>& fn) {
    TFunctionThread worker([&](const TStopFlag*) { fn(); });
    // A failed assertion leaves this helper only; the calling test carries on.
    ASSERT_EQ(worker.Start(), 0);
    worker.Join();
}

// The eight hex digits after "KestrelMutex." in a log line; empty when there are none.
std::string MutexId(const std::string& line) {
    const std::string key = "KestrelMutex.";
    size_t at = line.find(key);
    // The length is checked first, so a line that is cut short yields nothing instead of a shorter
    // id.
    if (at == std::string::npos || line.size() < at + key.size() + 8) return "";
    std::string id = line.substr(at + key.size(), 8);
    return id.find_first_not_of("0123456789abcdef") == std::string::npos ? id : "";
}

// The mutex's name and its record's address are the same eight digits.
void ExpectNotHeldLine(const std::string& line) {
    std::string id = MutexId(line);
    EXPECT_FALSE(id.empty()) << line;
    // Rebuilds the whole line from the id found in it, so the name and the address must agree and
    // the wording must match exactly.
    EXPECT_EQ(line, "Attempt to unlock KestrelMutex." + id + " by TMutexData 0x" + id +
                        " that does not have lock.");
}

}  // namespace

TEST_F(Threading, RecursiveLocksFreeTheMutexOnlyWhenAllAreUndone) {
    TMutex mutex;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(mutex.Lock());
    EXPECT_EQ(mutex.GetLockCount(), 3);

    // Starts as true so that false proves the worker ran and was turned away.
    bool otherGotIt = true;
    OnWorker([&] { otherGotIt = mutex.Lock(0); });
    EXPECT_FALSE(otherGotIt);

    for (int i = 0; i < 3; ++i) mutex.Unlock();
    EXPECT_EQ(mutex.GetLockCount(), 0);
    OnWorker([&] {
        otherGotIt = mutex.Lock(0);
        // The worker must give the mutex back, or it would stay locked by a thread that has ended.
        if (otherGotIt) mutex.Unlock();
    });
    EXPECT_TRUE(otherGotIt);
    EXPECT_TRUE(Log().size() == 1u && Log()[0].rfind("Failed to lock TMutex", 0) == 0);

    // One unlock too many: it is refused and logged, and the count stays at 0 instead of dropping
    // to -1.
    mutex.Unlock();
    EXPECT_EQ(mutex.GetLockCount(), 0);
    std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    ExpectNotHeldLine(log[1]);
}

TEST_F(Threading, UnlockFromAThreadThatDoesNotHoldItIsRefused) {
    TMutex mutex;
    ASSERT_TRUE(mutex.Lock());
    ASSERT_TRUE(mutex.Lock());
    OnWorker([&] { mutex.Unlock(); });
    EXPECT_EQ(Log(), std::vector<std::string>{"TMutex::Unlock : Failed with error code Mutex not locked(1)"});
    // Two locks were taken and the other thread's unlock changed nothing, so the depth is still 2.
    EXPECT_EQ(mutex.GetLockCount(), 2);

    // The holder's depth is untouched: two unlocks free it, a third is refused.
    mutex.Unlock();
    mutex.Unlock();
    bool otherGotIt = false;
    OnWorker([&] {
        otherGotIt = mutex.Lock(0);
        if (otherGotIt) mutex.Unlock();
    });
    EXPECT_TRUE(otherGotIt);
    mutex.Unlock();
    std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 2u);
    ExpectNotHeldLine(log[1]);
}

TEST_F(Threading, LockTimesOutWhileAnotherThreadHoldsTheMutex) {
    TMutex mutex;
    // Declared before the holder, whose destructor joins, so the thread has ended before the
    // semaphores and the mutex go away.
    TBwSemaphore held, release;
    TFunctionThread holder([&](const TStopFlag*) {
        mutex.Lock();
        held.Signal();
        release.Wait();
        mutex.Unlock();
    });
    ASSERT_EQ(holder.Start(), 0);
    // Without this wait the main thread might take the mutex first and the timeout would never be
    // tried.
    held.Wait();

    auto start = std::chrono::steady_clock::now();
    bool got = mutex.Lock(50);
    auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(got);
    // Asks for 40 ms instead of 50 to leave room for timer inaccuracy.
    EXPECT_GE(elapsed, std::chrono::milliseconds(40));
    EXPECT_LT(elapsed, HangGuardLimit()) << "hang guard: a 50 ms wait for the lock did not give up";
    std::vector<std::string> log = Log();
    ASSERT_EQ(log.size(), 1u);
    std::string id = MutexId(log[0]);
    EXPECT_FALSE(id.empty()) << log[0];
    EXPECT_EQ(log[0], "Failed to lock TMutex KestrelMutex." + id + ".");
    // The single hold belongs to the other thread; the failed attempt added none.
    EXPECT_EQ(mutex.GetLockCount(), 1);

    // The holder waits for this signal before it unlocks, so joining first would block for good.
    release.Signal();
    holder.Join();
    EXPECT_TRUE(mutex.Lock(5000));
    mutex.Unlock();
}

TEST_F(Threading, UnlockAllAndRelockHandBackEveryHold) {
    // Gives the main thread its number, which is compared with the owner below.
    AssignThreadIndex();
    const int me = GetCurrentThreadIndex();
    TMutex mutex;
    EXPECT_EQ(mutex.GetOwner(), 0);
    for (int i = 0; i < 3; ++i) mutex.Lock();
    EXPECT_EQ(mutex.GetOwner(), me);

    // Returns the depth it gave up, here 3, which Relock needs to restore the same number of
    // holds.
    int released = mutex.UnlockAll();
    EXPECT_EQ(released, 3);
    EXPECT_EQ(mutex.GetLockCount(), 0);
    EXPECT_EQ(mutex.GetOwner(), me);  // unlocking leaves the owner

    int workerIndex = -1, workerReleased = -1;
    bool workerGotIt = false;
    OnWorker([&] {
        workerIndex = GetCurrentThreadIndex();
        workerGotIt = mutex.Lock(0);
        if (workerGotIt) mutex.Unlock();
    });
    EXPECT_TRUE(workerGotIt);
    EXPECT_NE(workerIndex, me);
    EXPECT_EQ(mutex.GetOwner(), workerIndex);

    mutex.Relock(released);
    EXPECT_EQ(mutex.GetLockCount(), 3);
    EXPECT_EQ(mutex.GetOwner(), me);
    EXPECT_TRUE(mutex.IsHeldByCurrentThread());

    // Only the holder can hand its holds back.
    OnWorker([&] { workerReleased = mutex.UnlockAll(); });
    EXPECT_EQ(workerReleased, 0);
    EXPECT_EQ(mutex.GetLockCount(), 3);
    EXPECT_EQ(mutex.UnlockAll(), 3);
    // With nothing held the answer is 0, and unlike a surplus Unlock this logs nothing, as the
    // empty log below confirms.
    EXPECT_EQ(mutex.UnlockAll(), 0);
    EXPECT_TRUE(Log().empty());
}

TEST_F(Threading, MutexLockerReleasesOnceEarlyOrAtScopeEnd) {
    TMutex mutex;
    {
        TMutexLocker outer(mutex);
        {
            TMutexLocker inner(&mutex);
            EXPECT_TRUE(inner.IsHeld());
            EXPECT_EQ(mutex.GetLockCount(), 2);
        }
        EXPECT_EQ(mutex.GetLockCount(), 1);
        // After this early release the destructor must not unlock again. A second unlock would be
        // refused and logged, so the empty log at the end covers that too.
        outer.Unlock();
        EXPECT_FALSE(outer.IsHeld());
        EXPECT_EQ(mutex.GetLockCount(), 0);
        bool otherGotIt = false;
        OnWorker([&] {
            TMutexLocker lock(mutex);
            otherGotIt = lock.IsHeld();
        });
        EXPECT_TRUE(otherGotIt);
    }
    EXPECT_EQ(mutex.GetLockCount(), 0);
    TMutexLocker none(static_cast<TMutex*>(nullptr));
    EXPECT_FALSE(none.IsHeld());
    EXPECT_TRUE(Log().empty());
}

TEST_F(Threading, ThreadsNumberThemselvesAndCanBeJoinedAndRestarted) {
    AssignThreadIndex();
    const int main = GetCurrentThreadIndex();
    // Written by the worker and read after its join, so it needs no lock.
    std::vector<int> indexes;
    std::atomic<int> steps{0};
    TBwSemaphore started;
    TFunctionThread worker([&](const TStopFlag* stop) {
        indexes.push_back(GetCurrentThreadIndex());
        // Signalled from inside the loop: the flag was clear when the body began.
        for (int step = 0; !stop->load(); ++step) {
            ++steps;
            if (step == 0) started.Signal();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });

    // Joining an object that never ran is harmless and leaves no stop behind.
    worker.Join();
    EXPECT_FALSE(worker.IsStopRequested());

    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(worker.Start(), 0);
        // Waits until the body is inside its loop, so the second Start below meets a running
        // thread and answers EBUSY.
        started.Wait();
        EXPECT_EQ(worker.Start(), EBUSY);
        EXPECT_FALSE(worker.IsStopRequested());
        worker.Join();
        // Join asks the body to stop, waits for it and clears the request again; a flag left set
        // would end the next run before its first step.
        EXPECT_FALSE(worker.IsStopRequested());
    }
    EXPECT_GE(steps.load(), 2);
    // A restarted object takes a fresh number: with main at 1, the two runs would be 2 and 3.
    EXPECT_EQ(indexes, (std::vector<int>{main + 1, main + 2}));

    // The destructor joins a body that is still polling.
    {
        TFunctionThread polling([](const TStopFlag* stop) {
            while (!stop->load()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        ASSERT_EQ(polling.Start(), 0);
    }
}

TEST_F(Threading, SemaphoreCountsSignalsAndWakesAWaiter) {
    TBwSemaphore semaphore;
    semaphore.Signal();
    semaphore.Signal();
    semaphore.Wait();
    // Signals sent before any wait are counted. If the semaphore remembered just one, this second
    // wait would block.
    semaphore.Wait();

    std::atomic<bool> woke{false};
    std::thread waiter([&] {
        semaphore.Wait();
        woke = true;
    });
    // Gives the waiter time to reach its wait, so that waking without a signal would be noticed.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(woke.load());
    semaphore.Signal();
    waiter.join();
    EXPECT_TRUE(woke.load());
}
