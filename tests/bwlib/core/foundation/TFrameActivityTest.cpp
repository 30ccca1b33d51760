/*
 * Opens timed scopes and adds counts on two threads, then checks the difference between two
 * snapshots. Time spent on the thread marked by SetFrameThread is kept apart from time spent on
 * others.
 */
#include <gtest/gtest.h>

#include <thread>

#include "core/foundation/TFrameActivity.h"

using namespace KS50;

TEST(TFrameActivityTest, CountsAndTimesEachKindOnItsThread) {
    TFrameActivity::SetFrameThread();
    // Counts accumulate across the process, so the test compares against this starting point
    // instead of expecting zeros.
    const TFrameActivity::TSnapshot before = TFrameActivity::Read();
    {
        TFrameActivity::TScope outer(TFrameActivity::kScript);
        TFrameActivity::Count(TFrameActivity::kScript, 1, 0);
        {
            // A script run from a script: counted, its time is the outer one's.
            TFrameActivity::TScope inner(TFrameActivity::kScript);
            TFrameActivity::Count(TFrameActivity::kScript, 1, 0);
        }
        TFrameActivity::TScope none(TFrameActivity::kKindCount);
    }
    std::thread other([] {
        TFrameActivity::TScope upload(TFrameActivity::kUpload);
        TFrameActivity::Count(TFrameActivity::kUpload, 2, 4096);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    // The join closes the upload scope and makes its tally complete before the second snapshot is
    // read.
    other.join();
    const TFrameActivity::TSnapshot delta = TFrameActivity::Read().Since(before);
    const TFrameActivity::TTally& scripts = delta.kinds[TFrameActivity::kScript];
    EXPECT_EQ(scripts.count, 2u);
    EXPECT_EQ(scripts.otherNs, 0u);
    const TFrameActivity::TTally& uploads = delta.kinds[TFrameActivity::kUpload];
    EXPECT_EQ(uploads.count, 2u);
    EXPECT_EQ(uploads.bytes, 4096u);
    EXPECT_EQ(uploads.frameNs, 0u);
    // The 2 ms sleep is a lower bound, 2,000,000 ns, so only a minimum can be checked.
    EXPECT_GE(uploads.otherNs, 2000000u);
    EXPECT_EQ(delta.kinds[TFrameActivity::kFileRead].count, 0u);
}
