/*
 * Checks when timer tasks become due, how many steps they take when late, and how they end. Time
 * moves only through Advance, so the expected numbers are exact. GetOverdue is the common measure:
 * positive is milliseconds late, negative is the time left, and an unscheduled task reports -1.
 * The later tests put such tasks in a task list and behind window timers, where Update runs them
 * on the clock of the modal window.
 */
#include "bwlib/core/window/WindowTestEnv.h"
#include "core/foundation/TTaskList.h"
#include "core/window/TAnimTask.h"
#include "core/window/TWindowAnim.h"

namespace KS50 {
namespace test {
namespace {

using WindowTimers = WindowTest;

class Counter : public TAnimTask {
public:
    explicit Counter(const boost::shared_ptr<TClock>& clock = boost::shared_ptr<TClock>())
        : TAnimTask(clock) {}
    bool Step() override {
        ++steps;
        // Returning false ends the task, which the task list test relies on.
        return keep;
    }
    int steps = 0;
    bool keep = true;
};

// Runs the task as its task list would: only when it is ready.
int Pass(Counter& task, int phase = 0) {
    // The difference is reported because a single Run may step more than once in catch-up mode.
    const int before = task.steps;
    if (task.Ready(phase)) task.Run();
    return task.steps - before;
}

TEST_F(WindowTimers, CatchUpModeStepsEveryDuePeriodInOneRunAndDropsLongBacklogs) {
    struct Case {
        uint32_t late;
        int steps;
        int32_t nextDueIn;
    };
    // The period is 100. At 450 late, the wake times at 0, 100, 200, 300 and 400 late are served,
    // and the next is 50 away. At 1000 late only ten steps run, which leaves the task due right
    // now. At 1200 late the backlog is dropped: one step, then a full period from now.
    const Case cases[] = {{450, 5, 50}, {99, 1, 1}, {1000, 10, 0}, {1200, 1, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.late);
        Counter task;
        task.Schedule(100, 3);
        Advance(100 + c.late);
        EXPECT_EQ(Pass(task), c.steps);
        // Negated because time still to go counts as negative lateness.
        EXPECT_EQ(task.GetOverdue(), -c.nextDueIn);
    }
}

TEST_F(WindowTimers, PeriodicModeStepsOncePerPassUntilCaughtUp) {
    Counter task;
    task.Schedule(100, 2);
    // Wake times 100, 200 and 300 have passed, so three passes step once each and the fourth finds
    // 400 still 50 away.
    Advance(350);
    EXPECT_EQ(Pass(task), 1);
    EXPECT_EQ(Pass(task), 1);
    EXPECT_EQ(Pass(task), 1);
    EXPECT_EQ(Pass(task), 0);
    EXPECT_EQ(task.GetOverdue(), -50);
    Advance(50);
    EXPECT_EQ(Pass(task), 1);
}

TEST_F(WindowTimers, FromNowModeCountsThePeriodFromEachStep) {
    Counter task;
    task.Schedule(100, 1);
    // The step happens at 350 and the next is due at 450; the missed wake times at 200 and 300 are
    // not made up.
    Advance(350);
    EXPECT_EQ(Pass(task), 1);
    EXPECT_EQ(Pass(task), 0);
    EXPECT_EQ(task.GetOverdue(), -100);
}

TEST_F(WindowTimers, ModeZeroRunsEveryPassWhateverThePeriod) {
    Counter task;
    task.Schedule(500, 0);
    // Mode 0 discards the period of 500 that was passed in, so the task is due again without any
    // time passing.
    EXPECT_EQ(task.GetPeriod(), 0);
    EXPECT_EQ(Pass(task), 1);
    EXPECT_EQ(Pass(task), 1);
    Advance(1);
    EXPECT_EQ(Pass(task), 1);
}

TEST_F(WindowTimers, UnscheduledTasksAndTheDrawPhase) {
    Counter task;
    EXPECT_EQ(task.GetOverdue(), 0);  // a new task is due now
    // A task does not run in phase 1 until SetDrawPhase turns that on.
    EXPECT_FALSE(task.Ready(1));
    task.SetDrawPhase(true);
    EXPECT_TRUE(task.Ready(1));
    task.Unschedule();
    EXPECT_EQ(task.GetOverdue(), -1);
    EXPECT_FALSE(task.Ready(0));
    EXPECT_FALSE(task.Ready(1));
    // No amount of waiting makes an unscheduled task due, so its -1 is a marker and not one
    // millisecond to go.
    Advance(5000);
    EXPECT_FALSE(task.Ready(0));
    // Scheduling again counts from now.
    task.Schedule(100, 2);
    Advance(99);
    EXPECT_FALSE(task.Ready(0));
    Advance(1);
    EXPECT_TRUE(task.Ready(0));
}

TEST_F(WindowTimers, AClockIsTheTimeBaseAndAChangeKeepsTheLateness) {
    boost::shared_ptr<TClock> clock = TClock::Create();
    clock->Resume();
    Counter task(clock);
    task.Schedule(100, 2);
    Advance(130);
    EXPECT_EQ(task.GetOverdue(), 30);
    clock->Pause();
    Advance(1000);
    EXPECT_EQ(task.GetOverdue(), 30);

    // The new clock reads 5000, far from the old one. Keeping the task 30 late means its wake time
    // has to move to 4970 on the new clock.
    boost::shared_ptr<TClock> other = TClock::Create();
    other->Resume();
    other->Reset(5000);
    task.SetClock(other);
    EXPECT_EQ(task.GetOverdue(), 30);
    // An empty pointer returns the task to its default time base, again with the lateness carried
    // over.
    task.SetClock(boost::shared_ptr<TClock>());
    EXPECT_EQ(task.GetOverdue(), 30);
}

TEST_F(WindowTimers, WakeTimesWrapAroundTheMillisecondClock) {
    boost::shared_ptr<TClock> clock = TClock::Create();
    clock->Resume();
    // Starts 256 ms before the 32-bit clock wraps, so the third period of 100 crosses zero.
    clock->Reset(0xFFFFFF00u);
    Counter task(clock);
    task.Schedule(100, 1);
    Advance(100);
    EXPECT_EQ(Pass(task), 1);
    Advance(100);
    EXPECT_EQ(Pass(task), 1);  // at 0xFFFFFFC8: the next wake time, 0x2C, lies past the wrap
    Advance(99);
    EXPECT_EQ(Pass(task), 0);
    // The clock reads 0x2B against a wake time of 0x2C, and the difference is signed, giving -1.
    EXPECT_EQ(task.GetOverdue(), -1);
    Advance(1);
    EXPECT_EQ(clock->GetTime(), 0x2Cu);
    EXPECT_EQ(Pass(task), 1);
}

TEST_F(WindowTimers, ATaskEndsWhenItsStepDeclines) {
    TTaskList list;
    Counter* task = new Counter();
    task->Schedule(0, 0);
    task->keep = false;
    list.Add(task);
    // The list drops the task in this pass, so the task pointer must not be used afterwards.
    list.RunTasks(0);
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(WindowTimers, WindowTimersRunOnTheirModalWindowsClock) {
    ProbeModal* dialog = Push("dialog");
    // Taking "timer" keeps the timer running; a window that declines it loses its task.
    ProbeWindow* blinker = Add(dialog, "blinker", TRect(), {"timer"});
    blinker->SetTimer(100, 2);
    ASSERT_NE(blinker->GetAnimTask(), nullptr);
    EXPECT_EQ(blinker->GetAnimTask()->GetClock(), dialog->GetClock());
    Advance(60);
    manager->Update();
    EXPECT_TRUE(CallsOf("timer").empty());

    // Covered by another dialog: the clock stands still.
    ProbeModal* over = Push("over");
    // None of these 500 ms count. The timer had used 60 of its 100 before being covered, so 39
    // more bring it to 99 and one more fires it.
    Advance(500);
    manager->Update();
    EXPECT_TRUE(CallsOf("timer").empty());
    manager->DoPopModal(over->GetName());
    Advance(39);
    manager->Update();
    EXPECT_TRUE(CallsOf("timer").empty());
    Advance(1);
    manager->Update();
    EXPECT_EQ(CallsOf("timer"), Strings({"blinker:timer"}));

    // SetTimer again reschedules the same task.
    TWindowAnim* task = blinker->GetAnimTask();
    blinker->SetTimer(10, 1);
    EXPECT_EQ(blinker->GetAnimTask(), task);
}

TEST_F(WindowTimers, ATimerWithoutItsWindowEndsAtItsNextRun) {
    ProbeModal* dialog = Push("dialog");
    ProbeWindow* first = Add(dialog, "first", TRect(), {"timer"});
    ProbeWindow* second = Add(dialog, "second", TRect(), {"timer"});
    first->SetTimer(0, 0);
    second->SetTimer(0, 0);
    // Saved now because the window can no longer be asked for its task once it is destroyed.
    TWindowAnim* secondTask = second->GetAnimTask();

    // Stopped: the window forgets the task, the task the window.
    first->StopTimer();
    EXPECT_EQ(first->GetAnimTask(), nullptr);
    // Destroyed: the same from the window's side.
    dialog->RemoveChild(second);
    manager->SafeDestroyWindow(second);
    manager->ProcessDestroyedWindows();
    // The task outlives its window until its next run, so it can still be read here, but not after
    // the Update below.
    EXPECT_EQ(secondTask->GetWindow(), nullptr);

    manager->Update();
    EXPECT_TRUE(CallsOf("timer").empty());
    // A window declining its timer ends it too.
    ProbeWindow* third = Add(dialog, "third", TRect());
    third->SetTimer(0, 0);
    manager->Update();
    EXPECT_EQ(CallsOf("timer"), Strings({"third:timer"}));
    // This window takes nothing, so its one timer call is declined and the link to the task is
    // cleared.
    EXPECT_EQ(third->GetAnimTask(), nullptr);
    manager->Update();
    EXPECT_EQ(CallsOf("timer").size(), 1u);
    // Outside every modal window there is no timer.
    ProbeWindow* loose = new ProbeWindow("loose");
    loose->SetTimer(10, 2);
    EXPECT_EQ(loose->GetAnimTask(), nullptr);
    // Deleted directly because it was never given to a parent or to the manager.
    delete loose;
}

}  // namespace
}  // namespace test
}  // namespace KS50
