/*
 * Keeps running totals per kind of work in process-wide atomics that any thread may add to. Count
 * adds numbers and bytes, while a TScope adds its lifetime to the frame or the other time on
 * destruction. Read copies the totals, and subtracting two copies with Since gives the activity of
 * the interval between them.
 */
#include "core/foundation/TFrameActivity.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace KS50 {

namespace {

struct TAtomicTally {
    std::atomic<uint64_t> count{0};
    std::atomic<uint64_t> bytes{0};
    std::atomic<uint64_t> frameNs{0};
    std::atomic<uint64_t> otherNs{0};
};

TAtomicTally gTallies[TFrameActivity::kKindCount];
// Open scopes per kind on this thread; being thread-local, it needs no atomics and nesting on one
// thread never hides time on another.
thread_local int tDepth[TFrameActivity::kKindCount] = {};
std::atomic<std::thread::id> gFrameThread{std::thread::id()};

uint64_t NowNs() {
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}

}  // namespace

TFrameActivity::TSnapshot TFrameActivity::TSnapshot::Since(const TSnapshot& since) const {
    TSnapshot delta;
    for (int k = 0; k < kKindCount; ++k) {
        delta.kinds[k].count = kinds[k].count - since.kinds[k].count;
        delta.kinds[k].bytes = kinds[k].bytes - since.kinds[k].bytes;
        delta.kinds[k].frameNs = kinds[k].frameNs - since.kinds[k].frameNs;
        delta.kinds[k].otherNs = kinds[k].otherNs - since.kinds[k].otherNs;
    }
    return delta;
}

TFrameActivity::TSnapshot TFrameActivity::Read() {
    TSnapshot snapshot;
    for (int k = 0; k < kKindCount; ++k) {
        // Each total is loaded separately, so a snapshot taken while others count may hold a new
        // count beside older bytes.
        snapshot.kinds[k].count = gTallies[k].count.load(std::memory_order_relaxed);
        snapshot.kinds[k].bytes = gTallies[k].bytes.load(std::memory_order_relaxed);
        snapshot.kinds[k].frameNs = gTallies[k].frameNs.load(std::memory_order_relaxed);
        snapshot.kinds[k].otherNs = gTallies[k].otherNs.load(std::memory_order_relaxed);
    }
    return snapshot;
}

void TFrameActivity::SetFrameThread() { gFrameThread.store(std::this_thread::get_id()); }

void TFrameActivity::Count(TKind kind, uint64_t count, uint64_t bytes) {
    gTallies[kind].count.fetch_add(count, std::memory_order_relaxed);
    gTallies[kind].bytes.fetch_add(bytes, std::memory_order_relaxed);
}

// Only the scope that finds depth 0 reads the clock: with two nested kScript scopes the outer
// takes depth 0 to 1 and is timed, the inner 1 to 2 and is not. The kKindCount test comes first
// because that value would index past tDepth.
TFrameActivity::TScope::TScope(TKind kind)
    : mKind(kind), mOuter(kind != kKindCount && tDepth[kind]++ == 0), mStartNs(0) {
    if (mOuter) mStartNs = NowNs();
}

TFrameActivity::TScope::~TScope() {
    if (mKind == kKindCount) return;
    // Inner scopes must step down too, or the depth would never return to 0 and later scopes would
    // go untimed.
    --tDepth[mKind];
    if (!mOuter) return;
    const uint64_t spent = NowNs() - mStartNs;
    std::atomic<uint64_t>& time =
        gFrameThread.load() == std::this_thread::get_id() ? gTallies[mKind].frameNs : gTallies[mKind].otherNs;
    time.fetch_add(spent, std::memory_order_relaxed);
}

}  // namespace KS50
