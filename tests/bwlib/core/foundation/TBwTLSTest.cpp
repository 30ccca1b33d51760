/*
 * Checks that a value set through the wrapper on one thread stays invisible to another, and that
 * thread indexes are handed out in sequence.
 */
#include "core/foundation/TBwTLS.h"

#include <gtest/gtest.h>

#include <thread>

using namespace KS50;

TEST(TBwTLS, ValuesArePerThread) {
    TBwTLS tls;
    tls.Set(42);
    // Starts at 99 so that the expected 0 can only come from Get on the new thread.
    uintptr_t seenOnOther = 99;
    std::thread t([&] {
        seenOnOther = tls.Get();
        tls.Set(7);
    });
    t.join();
    EXPECT_EQ(seenOnOther, 0u);
    EXPECT_EQ(tls.Get(), 42u);
}

TEST(ThreadIndex, UnnumberedThreadReadsZeroAndAssignedIndexesAreDistinct) {
    int before = -1, a = -1, b = -1;
    std::thread t1([&] {
        before = GetCurrentThreadIndex();
        AssignThreadIndex();
        a = GetCurrentThreadIndex();
    });
    t1.join();
    std::thread t2([&] {
        AssignThreadIndex();
        b = GetCurrentThreadIndex();
    });
    t2.join();
    EXPECT_EQ(before, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(b, a + 1);
}
