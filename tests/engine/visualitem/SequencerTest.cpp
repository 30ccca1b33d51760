/*
 * Checks the sequencer that turns clock time into elapsed milliseconds and a progress from 0 to 1.
 * A run either ends once, pausing and firing its end event and then an after-end event one update
 * later, or loops with a pause between the runs. Time gets in through Update alone, which reads
 * the clock the sequencer is bound to, so the tests move the clock and then update. The listener
 * counts the events and keeps the state at the moment of the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "engine/visualitem/BasicSequencer.h"
#include "support/GameTestKit.h"
#include "support/LogCapture.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

// Counts the end and after-end events and what they were fired with.
struct SequenceListener {
    // The state is copied inside the event because later updates may change it. This shows what
    // the sequencer has already done by the time it reports its end.
    void OnEnd(Sequencer::Ptr s) {
        ++ends;
        last = s;
        pausedAtEnd = s->IsPaused();
        elapsedAtEnd = s->GetElapsed();
    }
    void OnAfterEnd(Sequencer::Ptr) { ++afterEnds; }
    // The counters belong to the listener and not to the sequencer, so runs watched one after the
    // other in a test add up.
    void Watch(const Sequencer::Ptr& s) {
        Subscribe(s->GetEndEvent(), new ParametricHandler<SequenceListener, Sequencer::Ptr>(this, &SequenceListener::OnEnd));
        Subscribe(s->GetAfterEndEvent(),
                  new ParametricHandler<SequenceListener, Sequencer::Ptr>(this, &SequenceListener::OnAfterEnd));
    }
    int ends = 0;
    int afterEnds = 0;
    bool pausedAtEnd = false;
    uint32_t elapsedAtEnd = 0;
    Sequencer::Ptr last;
};

class SequencerTest : public ::testing::Test {
protected:
    // Called for its effect, with the result unused. TearDown destroys the stack, so no clock or
    // running state carries over into the next test.
    void SetUp() override { GetClockStack(); }
    void TearDown() override { ClockStack::Destroy(); }

    // One frame: the clock moves on, then the sequencer updates.
    void Frame(const Sequencer::Ptr& s, uint32_t ms) {
        time.Advance(ms);
        s->Update();
    }
    // A running sequencer made now.
    Sequencer::Ptr Running(uint32_t duration, uint32_t pause, bool oneShot) {
        Sequencer::Ptr s = MakeBasicSequencer(duration, pause, oneShot, true);
        s->Start();
        return s;
    }
    // The table the chunk leaves in the global "t".
    std::unique_ptr<KS50::TLuaTable> Table(const std::string& chunk) {
        // Writes over the same global on each call; the caller owns the table it gets back.
        script.DoLuaString(("t = " + chunk).c_str());
        return std::unique_ptr<KS50::TLuaTable>(script.GetGlobalTable("t"));
    }

    game_test::DrivenTime time;
    game_test::FatalErrorTrap trap;
    LogCapture log;
    KS50::TScript script;
    SequenceListener listener;
};

}  // namespace

// A duration of 0 counts as complete from the start, with progress 1 and finished. It never
// reaches its end through an update, so neither event is fired.
TEST_F(SequencerTest, AZeroLengthSequencerNeverAdvancesNorFires) {
    Sequencer::Ptr s = Running(0, 0, true);
    listener.Watch(s);
    EXPECT_EQ(s->GetProgress(), 1.0f);
    EXPECT_TRUE(s->IsFinished());
    Frame(s, 16);
    Frame(s, 16);
    EXPECT_EQ(s->GetElapsed(), 0u);
    EXPECT_FALSE(s->IsPaused());
    EXPECT_EQ(listener.ends + listener.afterEnds, 0);
}

TEST_F(SequencerTest, AOneShotRunEndsPausedWhereElapsedReachesTheDuration) {
    Sequencer::Ptr s = Running(100, 0, true);
    listener.Watch(s);
    // 6 * 16 = 96 ms, still 4 ms short of the end.
    for (int frame = 1; frame <= 6; ++frame) Frame(s, 16);
    EXPECT_EQ(s->GetElapsed(), 96u);
    EXPECT_FLOAT_EQ(s->GetProgress(), 0.96f);
    EXPECT_TRUE(s->IsRunning());
    EXPECT_EQ(listener.ends, 0);

    // The seventh frame would make 112 ms; elapsed is held at the duration of 100.
    Frame(s, 16);
    EXPECT_EQ(s->GetElapsed(), 100u);
    EXPECT_EQ(s->GetProgress(), 1.0f);
    EXPECT_TRUE(s->IsPaused());
    EXPECT_TRUE(s->IsFinished());
    EXPECT_FALSE(s->IsRunning());
    EXPECT_EQ(listener.ends, 1);
    // The pause comes before the event, so a listener already sees the sequencer at rest.
    EXPECT_TRUE(listener.pausedAtEnd);
    EXPECT_EQ(listener.last, s);
    EXPECT_EQ(listener.afterEnds, 0);

    // The after-end event comes one update later, once.
    Frame(s, 16);
    EXPECT_EQ(listener.afterEnds, 1);
    Frame(s, 16);
    EXPECT_EQ(listener.ends, 1);
    EXPECT_EQ(listener.afterEnds, 1);

    // Resuming an ended run ends it again at the next update.
    s->Resume();
    Frame(s, 16);
    EXPECT_EQ(listener.ends, 2);
    EXPECT_EQ(s->GetElapsed(), 100u);
}

// 30 + 30 = 60 ms passes the duration of 50, and elapsed is set back to 0 before the event is
// fired. Progress is then 0 as well, so a rewound run has ended without counting as finished.
TEST_F(SequencerTest, ARewoundRunEndsAtZero) {
    std::unique_ptr<KS50::TLuaTable> table =
        Table("{animation_duration = 50, one_shot = true, rewind = true}");
    Sequencer::Ptr s = MakeBasicSequencerFromTable(*table, 0);
    listener.Watch(s);
    s->Start();
    Frame(s, 30);
    Frame(s, 30);
    EXPECT_EQ(listener.ends, 1);
    EXPECT_EQ(listener.elapsedAtEnd, 0u);
    EXPECT_EQ(s->GetElapsed(), 0u);
    EXPECT_EQ(s->GetProgress(), 0.0f);
    EXPECT_FALSE(s->IsFinished());
    EXPECT_FALSE(s->IsRunning());
}

TEST_F(SequencerTest, AnUpdateCountsAtMostThirtyMillisecondsTimesTheSpeed) {
    // The gap is limited to 30 ms first and multiplied by the speed afterwards, so at speed 2 a
    // gap of 500 ms counts as 60 and not as 30. A negative speed or NaN counts as 0, and time
    // never runs backwards.
    const struct {
        float speed;
        uint32_t gap;
        uint32_t advanced;
    } cases[] = {
        {1.0f, 500, 30}, {2.0f, 500, 60}, {1.0f, 16, 16},         {0.5f, 16, 8},
        {0.0f, 16, 0},   {-1.0f, 16, 0},  {std::nanf(""), 16, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        // The long duration keeps all the cases away from the end, where elapsed would be cut.
        Sequencer::Ptr s = Running(10000, 0, true);
        s->SetSpeed(c.speed);
        Frame(s, c.gap);
        EXPECT_EQ(s->GetElapsed(), c.advanced);
    }

    // A clock reading below the last one counts nothing.
    Sequencer::Ptr s = Running(10000, 0, true);
    Frame(s, 20);
    // The update after the reset counts nothing but takes the lower reading as its new base. That
    // is why the next 10 ms count at once and make 30, without waiting for the clock to pass its
    // old reading.
    GetClockStack()->GetCurrentClock()->Reset(5);
    Frame(s, 0);
    EXPECT_EQ(s->GetElapsed(), 20u);
    Frame(s, 10);
    EXPECT_EQ(s->GetElapsed(), 30u);
}

// One period is 1000 + 500 = 1500 ms. Elapsed runs on through the pause while progress stays at 1,
// and the loop is counted when the whole period is over.
TEST_F(SequencerTest, LoopingHoldsTheEndPoseThroughThePauseAndCountsLoops) {
    Sequencer::Ptr s = Running(1000, 500, false);
    listener.Watch(s);
    for (int frame = 0; frame < 34; ++frame) Frame(s, 30);  // 1020 ms
    EXPECT_EQ(s->GetElapsed(), 1020u);
    EXPECT_EQ(s->GetProgress(), 1.0f);
    EXPECT_EQ(s->GetLoopCount(), 0u);
    for (int frame = 0; frame < 16; ++frame) Frame(s, 30);  // 1500 ms: wrapped
    EXPECT_EQ(s->GetElapsed(), 0u);
    EXPECT_EQ(s->GetLoopCount(), 1u);
    // 1500 + 60 * 30 = 3300 ms, which is two periods and 300 ms.
    for (int frame = 0; frame < 60; ++frame) Frame(s, 30);  // 3300 ms
    EXPECT_EQ(s->GetElapsed(), 300u);
    EXPECT_FLOAT_EQ(s->GetProgress(), 0.3f);
    EXPECT_EQ(s->GetLoopCount(), 2u);
    EXPECT_FALSE(s->IsFinished());
    EXPECT_EQ(listener.ends, 0);
}

TEST_F(SequencerTest, ALoopLimitEndsTheRunAfterTheLastLoop) {
    Sequencer::Ptr s = MakeBasicSequencer(90, 0, true, true);
    // Setting a limit turns the one-shot sequencer into a looping one. After two loops of 90 ms it
    // becomes one-shot again and makes one more run, so the end comes at 3 * 90 = 270 ms.
    s->SetLoopLimit(2);
    EXPECT_FALSE(s->IsOneShot());
    listener.Watch(s);
    s->Start();
    for (int frame = 0; frame < 6; ++frame) Frame(s, 30);
    EXPECT_EQ(s->GetLoopCount(), 2u);
    EXPECT_TRUE(s->IsOneShot());
    EXPECT_EQ(listener.ends, 0);
    // These two frames bring the last run to 60 of its 90 ms.
    Frame(s, 30);
    Frame(s, 30);
    EXPECT_EQ(listener.ends, 0);
    Frame(s, 30);
    EXPECT_EQ(listener.ends, 1);
    EXPECT_TRUE(s->IsFinished());
}

TEST_F(SequencerTest, SkipSetProgressAndResume) {
    Sequencer::Ptr oneShot = Running(1000, 0, true);
    listener.Watch(oneShot);
    // Skipping puts a one-shot run at its end and pauses it without firing, and the update that
    // follows does not make up for the events.
    oneShot->SkipToEnd();
    EXPECT_EQ(oneShot->GetElapsed(), 1000u);
    EXPECT_TRUE(oneShot->IsPaused());
    EXPECT_TRUE(oneShot->IsFinished());
    oneShot->Update();
    EXPECT_EQ(listener.ends + listener.afterEnds, 0);

    Sequencer::Ptr looping = Running(1000, 0, false);
    Frame(looping, 20);
    // A looping sequencer has no end to skip to, so the call changes nothing.
    looping->SkipToEnd();
    EXPECT_EQ(looping->GetElapsed(), 20u);
    EXPECT_FALSE(looping->IsPaused());

    // Elapsed is progress times the duration of 1000 and may go past it. Negative values and NaN
    // give 0, and 1e10 is held at the largest 32-bit value.
    const struct {
        float progress;
        uint32_t elapsed;
    } cases[] = {{0.5f, 500}, {2.0f, 2000}, {-1.0f, 0}, {std::nanf(""), 0}, {1e10f, 4294967295u}};
    for (const auto& c : cases) {
        looping->SetProgress(c.progress);
        EXPECT_EQ(looping->GetElapsed(), c.elapsed) << c.progress;
    }
    // Elapsed is now 2000, but progress is still read as 1 at most.
    looping->SetProgress(2.0f);
    EXPECT_EQ(looping->GetProgress(), 1.0f);

    // Resume leaves a running sequencer alone, and counts no paused time.
    Sequencer::Ptr s = Running(1000, 0, true);
    Frame(s, 10);
    s->Resume();
    Frame(s, 10);
    EXPECT_EQ(s->GetElapsed(), 20u);
    // While paused, the 20 ms frame counts nothing. Resume takes the clock as it stands, so the
    // 400 ms before it are lost too and the next frame adds its own 5 ms: 20 + 5 = 25.
    s->Pause();
    Frame(s, 20);
    time.Advance(400);
    s->Resume();
    Frame(s, 5);
    EXPECT_EQ(s->GetElapsed(), 25u);

    // Start begins again from 0 at speed 1.
    s->SetSpeed(3.0f);
    s->Start();
    Frame(s, 10);
    EXPECT_EQ(s->GetElapsed(), 10u);
}

TEST_F(SequencerTest, ASequencerReadsTheClockThatWasCurrentWhenItWasMade) {
    Sequencer::Ptr onGame;
    {
        // Makes the game clock current within this block, so the sequencer made here is bound to
        // it and stays so after the block ends.
        ClockStackGuard guard(ClockStack::ctGameClock);
        onGame = Running(1000, 0, true);
    }
    Sequencer::Ptr onMusic = Running(1000, 0, true);
    GetClockStack()->SetRunningState(ClockStack::kMusicOnly);
    Frame(onGame, 20);
    // A plain update, because the frame above has already moved the time on by the 20 ms that both
    // are measured against.
    onMusic->Update();
    EXPECT_EQ(onGame->GetElapsed(), 0u);
    EXPECT_EQ(onMusic->GetElapsed(), 20u);

    // Bound to another clock by type.
    onMusic->SetClock(ClockStack::ctGameClock);
    GetClockStack()->SetRunningState(ClockStack::kAllRunning);
    // 7 is outside the clocks the stack knows, which is a fatal error and not a quiet fallback.
    EXPECT_EQ(FatalMessageOf([&] { onMusic->SetClock(static_cast<ClockStack::ClockType>(7)); }),
              "Can not locate clock by identificator");
}

TEST_F(SequencerTest, TheTableFactoryReadsItsKeysAndRefusesNegativeTimes) {
    std::unique_ptr<KS50::TLuaTable> table = Table(
        "{animation_duration = 200.9, numbered_loop = 3, time_between_animations = 100, one_shot = true}");
    Sequencer::Ptr s = MakeBasicSequencerFromTable(*table, 0);
    // Fractions are cut off, not rounded: 200.9 gives 200.
    EXPECT_EQ(s->GetDuration(), 200u);
    // With "one_shot" set, the three loops asked for do not turn the sequencer into a looping one.
    EXPECT_TRUE(s->IsOneShot());
    EXPECT_FALSE(s->IsPaused());
    EXPECT_EQ(s->GetLoopCount(), 0u);

    // The loop limit and the pause: two loops of 300 ms, then a last run.
    table = Table("{animation_duration = 200, numbered_loop = 2, time_between_animations = 100}");
    s = MakeBasicSequencerFromTable(*table, 0);
    listener.Watch(s);
    s->Start();
    // 20 * 30 = 600 ms, two periods of 200 + 100 ms.
    for (int frame = 0; frame < 20; ++frame) Frame(s, 30);
    EXPECT_EQ(s->GetLoopCount(), 2u);
    EXPECT_EQ(listener.ends, 0);
    // The last run ends at its duration of 200 ms with no pause after it, so seven frames, 210 ms,
    // are enough.
    for (int frame = 0; frame < 7; ++frame) Frame(s, 30);
    EXPECT_EQ(listener.ends, 1);

    // Absent keys: a zero-length looping sequencer. A negative loop count is 0.
    table = Table("{numbered_loop = -4}");
    s = MakeBasicSequencerFromTable(*table, 0);
    EXPECT_EQ(s->GetDuration(), 0u);
    EXPECT_FALSE(s->IsOneShot());
    s->Start();
    // With no length there is no period to complete, so the loop count stays at 0.
    Frame(s, 30);
    EXPECT_EQ(s->GetLoopCount(), 0u);
    // NaN is neither negative nor a length.
    table = Table("{animation_duration = 0/0, time_between_animations = 0/0, one_shot = true}");
    s = MakeBasicSequencerFromTable(*table, 0);
    EXPECT_EQ(s->GetDuration(), 0u);
    EXPECT_TRUE(s->IsFinished());

    // The duration is checked first: when both values are negative, its message is the one
    // reported.
    const struct {
        const char* chunk;
        const char* message;
    } fatal[] = {
        {"{animation_duration = -1}", "\tAnimation duration can not be negative number"},
        {"{time_between_animations = -0.5}", "Time between animation loops can not be negative number"},
        {"{animation_duration = -1, time_between_animations = -1}",
         "\tAnimation duration can not be negative number"},
    };
    for (const auto& c : fatal) {
        table = Table(c.chunk);
        EXPECT_EQ(FatalMessageOf([&] { MakeBasicSequencerFromTable(*table, 0); }), c.message) << c.chunk;
    }
}

// The period of 4294967295 + 1 is one more than 32 bits can hold, and cut to 32 bits it would be
// 0. The frame after SetProgress makes 4294967295 + 30, and taking off one period leaves 29.
TEST_F(SequencerTest, APeriodOfTwoToTheThirtySecondLoops) {
    std::unique_ptr<KS50::TLuaTable> table =
        Table("{animation_duration = 4294967295, time_between_animations = 1, numbered_loop = 1e12}");
    Sequencer::Ptr s = MakeBasicSequencerFromTable(*table, 0);
    s->Start();
    s->SetProgress(1.0f);
    EXPECT_EQ(s->GetElapsed(), 4294967295u);
    Frame(s, 30);
    EXPECT_EQ(s->GetLoopCount(), 1u);
    EXPECT_EQ(s->GetElapsed(), 29u);
    // One loop is done and the huge limit is not reached, so the sequencer goes on looping.
    EXPECT_FALSE(s->IsFinished());
}
