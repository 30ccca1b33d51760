/*
 * Drives the clock stack through simulated time and checks which clock is current, what each clock
 * reads and what stops it. GetClockStack() builds the stack on first use and both clocks count
 * from that moment, so a test advances DrivenTime and then compares readings. A clock can be
 * stopped by its own Pause or by the stack's running state, and the later tests check that neither
 * undoes the other. The fixture destroys the stack after each test, so readings do not carry over.
 */
#include <gtest/gtest.h>

#include "core/foundation/TClassId.h"
#include "engine/visualitem/ClockStack.h"
#include "support/GameTestKit.h"
#include "support/LogCapture.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

class ClockStackTest : public ::testing::Test {
protected:
    void TearDown() override { ClockStack::Destroy(); }

    // Looks the clock up afresh on each call, so the helper stays valid after a test destroys the
    // stack and builds another.
    static boost::shared_ptr<PausableClock> Music() {
        return GetClockStack()->GetClock(ClockStack::ctMusicClock);
    }
    static boost::shared_ptr<PausableClock> Game() {
        return GetClockStack()->GetClock(ClockStack::ctGameClock);
    }

    game_test::DrivenTime time;
    game_test::FatalErrorTrap trap;
    LogCapture log;
};

}  // namespace

TEST_F(ClockStackTest, StartsWithBothClocksAtZeroAndTheMusicClockCurrent) {
    time.Advance(500);  // before the stack exists: not counted
    ClockStack* stack = GetClockStack();
    EXPECT_EQ(stack->GetCurrentClock(), Music());
    EXPECT_EQ(Music()->GetName(), "ctMusicClock");
    EXPECT_EQ(Game()->GetName(), "ctGameClock");
    EXPECT_EQ(Music()->GetTime(), 0u);
    EXPECT_EQ(Game()->GetTime(), 0u);
    EXPECT_EQ(stack->GetRunningState(), 0);
    time.Advance(40);
    EXPECT_EQ(Music()->GetTime(), 40u);
    EXPECT_EQ(Game()->GetTime(), 40u);

    // A fresh stack after Destroy starts again from 0.
    ClockStack::Destroy();
    EXPECT_EQ(GetClockStack()->GetCurrentClock()->GetTime(), 0u);
}

TEST_F(ClockStackTest, PushAndPopPairAndTheBottomEntryIsNeverPopped) {
    ClockStack* stack = GetClockStack();
    stack->PushClock(ClockStack::ctGameClock);
    EXPECT_EQ(stack->GetCurrentClock(), Game());
    // PopClock answers the clock it removes, not the one that becomes current.
    EXPECT_EQ(stack->PopClock(), Game());
    EXPECT_EQ(stack->GetCurrentClock(), Music());

    {
        // The guard pushes when it is built and pops at the end of this block, so the braces are
        // part of the test.
        ClockStackGuard guard(ClockStack::ctGameClock);
        EXPECT_EQ(stack->GetCurrentClock(), Game());
    }
    EXPECT_EQ(stack->GetCurrentClock(), Music());

    // An unpaired pop is logged and leaves the music clock current.
    EXPECT_EQ(stack->PopClock(), Music());
    EXPECT_EQ(LogCapture::Get().size(), 1u);
    EXPECT_EQ(stack->GetCurrentClock(), Music());
}

TEST_F(ClockStackTest, AClockTypeWithoutAClockIsFatal) {
    ClockStack* stack = GetClockStack();
    const ClockStack::ClockType unknown = static_cast<ClockStack::ClockType>(3);
    EXPECT_EQ(FatalMessageOf([&] { stack->GetClock(unknown); }), "Can not locate clock by identificator");
    EXPECT_EQ(FatalMessageOf([&] { stack->PushClock(unknown); }), "Can not locate clock by identificator");
    // The failed push must leave no entry behind: the lookup is fatal before the current clock
    // changes.
    EXPECT_EQ(stack->GetCurrentClock(), Music());
}

TEST_F(ClockStackTest, RunningStatePausesAndResumesTheClocks) {
    ClockStack* stack = GetClockStack();
    time.Advance(100);
    stack->SetRunningState(ClockStack::kMusicOnly);
    time.Advance(250);
    // The game clock stops at 100 while the music clock goes on: 100 + 250 = 350.
    EXPECT_EQ(Game()->GetTime(), 100u);
    EXPECT_EQ(Music()->GetTime(), 350u);
    stack->SetRunningState(ClockStack::kAllRunning);
    time.Advance(10);
    EXPECT_EQ(Game()->GetTime(), 110u);
    EXPECT_EQ(Music()->GetTime(), 360u);
    EXPECT_EQ(stack->GetRunningState(), ClockStack::kAllRunning);

    // Two full pauses in a row, then one resume, bring back every clock that ran.
    stack->SetRunningState(ClockStack::kAllPaused);
    // The second pause must not record the clocks as already stopped, or the single resume below
    // would leave them so.
    stack->SetRunningState(ClockStack::kAllPaused);
    time.Advance(1000);
    stack->SetRunningState(ClockStack::kAllRunning);
    time.Advance(5);
    EXPECT_EQ(Game()->GetTime(), 115u);
    EXPECT_EQ(Music()->GetTime(), 365u);
}

TEST_F(ClockStackTest, AClockPausedByItsOwnCodeStaysPaused) {
    ClockStack* stack = GetClockStack();
    time.Advance(20);
    Game()->Pause();
    stack->SetRunningState(ClockStack::kAllPaused);
    stack->SetRunningState(ClockStack::kAllRunning);
    time.Advance(30);
    EXPECT_TRUE(Game()->IsPaused());
    EXPECT_EQ(Game()->GetTime(), 20u);
    EXPECT_EQ(Music()->GetTime(), 50u);
    Game()->Resume();
    time.Advance(1);
    EXPECT_EQ(Game()->GetTime(), 21u);
}

TEST_F(ClockStackTest, UnknownRunningStatesAreFatal) {
    ClockStack* stack = GetClockStack();
    // A fresh stack reports state 0, yet setting 0 is fatal.
    for (int state : {0, 4}) {
        EXPECT_EQ(FatalMessageOf([&] { stack->SetRunningState(state); }), "Unknown running state!!");
        // Stored before it was looked at.
        EXPECT_EQ(stack->GetRunningState(), state);
    }
}

TEST_F(ClockStackTest, ElapsedSinceAReadingIsAtMostThirty) {
    ClockStack* stack = GetClockStack();
    time.Advance(200);
    // The clock reads 200, so 100 ms have passed and the answer is capped at 30. A reading ahead
    // of the clock, 250, gives 0 instead of wrapping round.
    EXPECT_EQ(stack->GetElapsedSince(100), 30u);
    EXPECT_EQ(stack->GetElapsedSince(190), 10u);
    EXPECT_EQ(stack->GetElapsedSince(250), 0u);
    EXPECT_EQ(GetClockDelta(nullptr, 0), 0u);
}

TEST_F(ClockStackTest, APausableClockIsAnEngineClock) {
    // Passing false creates the clock paused.
    const boost::shared_ptr<PausableClock> idle = MakePausableClock(false, "idle");
    EXPECT_STREQ(idle->GetClassName(), "TClock");
    EXPECT_TRUE(idle->IsKindOf(KS50::ClassIdOf<KS50::TClock>()));
    EXPECT_TRUE(idle->IsKindOf(KS50::AsClassIdInt(KS50::ClassIdOf<KS50::TClock>())));
    EXPECT_EQ(idle->shared_from_this(), idle);
    time.Advance(50);
    EXPECT_TRUE(idle->IsPaused());
    EXPECT_EQ(idle->GetTime(), 0u);

    // The stack's pause does not undo the clock's own.
    idle->StackPause();
    idle->StackResume();
    EXPECT_TRUE(idle->IsPaused());
    idle->Resume();
    idle->StackPause();
    // Stack pauses do not nest: one StackResume ends both, and only the last 7 ms are counted.
    idle->StackPause();
    time.Advance(50);
    idle->StackResume();
    time.Advance(7);
    EXPECT_EQ(idle->GetTime(), 7u);
}
