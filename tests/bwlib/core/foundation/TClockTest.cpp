/*
 * Drives a clock from a hand-set microsecond counter, so that elapsed time is exact and no test
 * sleeps. The fixture installs the counter as the platform's time source, and Advance moves it in
 * milliseconds; the clock reads it through the living platform facade. Most cases alternate
 * Resume, Pause, Reset and Stop with Advance and compare the reading after each step. The last
 * case runs without a facade.
 */
#include <gtest/gtest.h>

#include "core/foundation/TClock.h"
#include "core/foundation/TMessage.h"
#include "core/foundation/TPlatform.h"
#include "platform/TPlatformData.h"

namespace KS50 {
namespace {

uint64_t gNowUs = 0;
uint64_t FakeNow() { return gNowUs; }

// A facade whose timer is driven by the test.
class TClockTest : public ::testing::Test {
protected:
    // The members, clock included, are built before this runs. The fake source and its start value
    // must be in place before GetTimer, because that call fixes the origin against which later
    // readings are measured.
    void SetUp() override {
        TPlatformData::SetTimeSource(&FakeNow);
        gNowUs = 1000000;
        platform.GetTimer();  // fixes the origin at the current fake time
    }
    void TearDown() override { TPlatformData::SetTimeSource(nullptr); }
    void Advance(uint32_t ms) { gNowUs += uint64_t{ms} * 1000u; }

    TPlatform platform{nullptr};
    boost::shared_ptr<TClock> clock = TClock::Create();
};

TEST_F(TClockTest, NewClockShowsZeroUntilResumed) {
    Advance(100);
    EXPECT_EQ(clock->GetTime(), 0u);
    EXPECT_TRUE(clock->IsPaused());
    clock->Resume();
    Advance(250);
    EXPECT_EQ(clock->GetTime(), 250u);
}

TEST_F(TClockTest, PauseFreezesAndResumeGoesOnFromThere) {
    clock->Resume();
    Advance(250);
    // Pause returns whether the clock was already paused: false here, true on the repeated call
    // below.
    EXPECT_FALSE(clock->Pause());
    Advance(1000);
    EXPECT_EQ(clock->GetTime(), 250u);
    EXPECT_TRUE(clock->Pause());
    clock->Resume();
    EXPECT_EQ(clock->GetTime(), 250u);
    clock->Resume();  // already running: nothing
    Advance(10);
    EXPECT_EQ(clock->GetTime(), 260u);
    // A second pause adds to the first.
    clock->Pause();
    Advance(500);
    clock->Resume();
    Advance(5);
    // 1765 ms have gone by since the first Resume, of which 1000 and 500 were spent paused,
    // leaving 265.
    EXPECT_EQ(clock->GetTime(), 265u);
}

TEST_F(TClockTest, ResetKeepsRunningOrPaused) {
    clock->Resume();
    Advance(100);
    clock->Reset(5000);
    EXPECT_EQ(clock->GetTime(), 5000u);
    Advance(30);
    EXPECT_EQ(clock->GetTime(), 5030u);

    clock->Pause();
    clock->Reset(5000);
    Advance(500);
    EXPECT_EQ(clock->GetTime(), 5000u);
    clock->Resume();
    Advance(7);
    EXPECT_EQ(clock->GetTime(), 5007u);
}

// Only the very first Resume restarts from 0. A Reset made after the clock has once run survives a
// pause, as the previous test shows with 5007.
TEST_F(TClockTest, FirstResumeDiscardsAnEarlierReset) {
    clock->Reset(5000);
    EXPECT_EQ(clock->GetTime(), 5000u);
    Advance(100);
    clock->Resume();
    EXPECT_EQ(clock->GetTime(), 0u);
    Advance(20);
    EXPECT_EQ(clock->GetTime(), 20u);
}

TEST_F(TClockTest, StopShowsZeroUntilResumed) {
    clock->Resume();
    Advance(300);
    clock->Stop();
    EXPECT_TRUE(clock->IsPaused());
    Advance(100);
    EXPECT_EQ(clock->GetTime(), 0u);
    clock->Resume();
    EXPECT_EQ(clock->GetTime(), 0u);
    Advance(40);
    EXPECT_EQ(clock->GetTime(), 40u);
}

TEST_F(TClockTest, TimeWrapsAround) {
    clock->Resume();
    clock->Reset(0xFFFFFF00u);
    // 0xFFFFFF00 + 0x200 is 0x100000100, which keeps only its low 32 bits and reads 0x100.
    Advance(0x200);
    EXPECT_EQ(clock->GetTime(), 0x100u);
    clock->Pause();
    Advance(0x50);
    clock->Resume();
    EXPECT_EQ(clock->GetTime(), 0x100u);
}

// Counts the calls that reach the Reset slot.
class TCountingClock : public TClock {
public:
    void Reset(uint32_t value) override {
        ++resets;
        TClock::Reset(value);
    }
    int resets = 0;
};

TEST_F(TClockTest, OperationsGoThroughTheVirtualSlotsAndKeepIdentity) {
    boost::shared_ptr<TCountingClock> counting(new TCountingClock);
    counting->Resume();
    counting->Stop();
    // The first Resume and Stop together reach the override twice, so an overriding class sees
    // these internal resets too.
    EXPECT_EQ(counting->resets, 2);

    TClock& base = *counting;
    EXPECT_STREQ(base.GetClassName(), "TClock");
    EXPECT_TRUE(base.IsKindOf(ClassIdOf<TClock>()));
    EXPECT_TRUE(base.IsKindOf(AsClassIdInt(ClassIdOf<TClock>())));
    EXPECT_FALSE(base.IsKindOf(ClassIdOf<TMessage>()));
    EXPECT_FALSE(base.IsKindOf(AsClassIdInt(ClassIdOf<TMessage>())));
    EXPECT_EQ(base.shared_from_this(), counting);
    EXPECT_EQ(clock->shared_from_this(), clock);
}

// A plain TEST has no fixture and so no TPlatform; the ASSERT ends the test if one is still
// registered.
TEST(TClockWithoutFacadeTest, ReadsZero) {
    ASSERT_EQ(TPlatform::GetInstance(), nullptr);
    TClock clock;
    clock.Resume();
    EXPECT_EQ(clock.GetTime(), 0u);
}

}  // namespace
}  // namespace KS50
