/*
 * Checks the order in which a task list runs its tasks and who deletes them, above all when tasks
 * change the list during a pass. Scripted tasks append their names to a shared log as they run and
 * as they are destroyed, and the tests compare the two sequences. A task that answers false is
 * finished and deleted by the list, one that answers true stays, and a removed one belongs to the
 * caller again.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/TTaskList.h"

namespace KS50 {
namespace {

// Kept outside the tasks so that a deletion can still be read after the task is gone.
struct TLog {
    std::vector<std::string> runs;
    std::vector<std::string> deleted;
};

// Runs its body and records runs and deletions by name.
class TScriptTask : public TTask {
public:
    using TBody = std::function<bool(TScriptTask*)>;
    TScriptTask(std::string name, TLog& log, TBody body = {})
        : mName(std::move(name)), mLog(log), mBody(body) {}
    ~TScriptTask() override { mLog.deleted.push_back(mName); }
    // A negative mOnlyPhase, the default, means ready in any phase.
    bool Ready(int phase) override { return mOnlyPhase < 0 || phase == mOnlyPhase; }
    bool Run() override {
        mLog.runs.push_back(mName);
        return mBody ? mBody(this) : true;
    }
    int mOnlyPhase = -1;

private:
    std::string mName;
    TLog& mLog;
    TBody mBody;
};

using TNames = std::vector<std::string>;

class TTaskListTest : public ::testing::Test {
protected:
    // The list takes ownership; the returned pointer is good only while the task is alive.
    TScriptTask* Add(const std::string& name, TScriptTask::TBody body = {}) {
        auto* task = new TScriptTask(name, log, std::move(body));
        list.Add(task);
        return task;
    }
    // Declared before the list because members are destroyed in reverse order, and a task deleted
    // along with the list writes its name here.
    TLog log;
    TTaskList list;
};

TEST_F(TTaskListTest, TaskFinishingOnFirstRunIsDeletedInThatPass) {
    Add("a", [](TScriptTask*) { return false; });
    Add("b");
    list.RunTasks(0);
    EXPECT_EQ(log.runs, (TNames{"a", "b"}));
    EXPECT_EQ(log.deleted, (TNames{"a"}));
    list.RunTasks(0);
    EXPECT_EQ(log.runs, (TNames{"a", "b", "b"}));
}

TEST_F(TTaskListTest, ReadyChoosesThePhase) {
    Add("draw")->mOnlyPhase = 1;
    Add("any");
    list.RunTasks(0);
    list.RunTasks(1);
    // Phase 0 runs "any" alone; phase 1 runs both in the order they were added.
    EXPECT_EQ(log.runs, (TNames{"any", "draw", "any"}));
}

TEST_F(TTaskListTest, TaskRemovingItselfIsHandedBackNotDeleted) {
    std::unique_ptr<TTask> handedBack;
    Add("self", [&](TScriptTask* self) {
        EXPECT_TRUE(list.Remove(self));
        // From here the pointer owns the task, so the list must not delete it, whatever Run
        // answers.
        handedBack.reset(self);
        return true;
    });
    Add("other");
    list.RunTasks(0);
    list.RunTasks(0);
    EXPECT_EQ(log.runs, (TNames{"self", "other", "other"}));
    EXPECT_TRUE(log.deleted.empty());
    EXPECT_FALSE(list.Remove(handedBack.get()));
}

TEST_F(TTaskListTest, ClearDuringPassDeletesEveryTaskOnce) {
    struct TCase {
        bool clearerAnswer;
        TNames deleted;
    };
    // Clear during a pass stops further tasks from running but leaves the deleting for later. If
    // "b" answers false it is deleted straight after its run, ahead of "a" and "c"; if it answers
    // true, all three go in list order.
    for (const TCase& c : {TCase{false, {"b", "a", "c"}}, TCase{true, {"a", "b", "c"}}}) {
        SCOPED_TRACE(c.clearerAnswer);
        TLog caseLog;
        {
            TTaskList tasks;
            tasks.Add(new TScriptTask("a", caseLog));
            tasks.Add(new TScriptTask("b", caseLog, [&](TScriptTask*) {
                tasks.Clear();
                return c.clearerAnswer;
            }));
            tasks.Add(new TScriptTask("c", caseLog));
            tasks.RunTasks(0);
            EXPECT_EQ(caseLog.runs, (TNames{"a", "b"}));
            EXPECT_EQ(caseLog.deleted, c.deleted);
            EXPECT_TRUE(tasks.IsEmpty());
        }
        // The list has been destroyed by now; a count still at three shows that its destructor
        // deleted nothing a second time.
        EXPECT_EQ(caseLog.deleted.size(), 3u);
    }
}

TEST_F(TTaskListTest, RepeatedClearInOnePassDeletesOnce) {
    Add("a");
    Add("b", [&](TScriptTask*) {
        list.Clear();
        // Added after the first Clear, so it still gets its turn in this pass while "c" is
        // skipped. Its own two calls then clear it away, once.
        list.Add(new TScriptTask("late", log, [&](TScriptTask*) {
            list.Clear();
            list.Clear();
            return true;
        }));
        return true;
    });
    Add("c");
    list.RunTasks(0);
    EXPECT_EQ(log.runs, (TNames{"a", "b", "late"}));
    EXPECT_EQ(log.deleted, (TNames{"a", "b", "c", "late"}));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(TTaskListTest, ClearDuringPassLeavesTasksAlreadyHandedBack) {
    // The pointer owns this task throughout, so if Clear deleted it too, it would be destroyed
    // twice.
    std::unique_ptr<TTask> handedBack(new TScriptTask("kept", log));
    list.Add(handedBack.get());
    Add("clearer", [&](TScriptTask*) {
        EXPECT_TRUE(list.Remove(handedBack.get()));
        list.Clear();
        return true;
    });
    list.RunTasks(0);
    EXPECT_EQ(log.deleted, (TNames{"clearer"}));
    EXPECT_TRUE(list.IsEmpty());
}

TEST_F(TTaskListTest, AddedTaskRunsThisPassUnlessAddedByTheLast) {
    struct TCase {
        bool adderIsLast;
        TNames firstPass;
    };
    // When the adder is last in the list, "new" waits for the next pass; with "x" still to come,
    // it runs in the same one. The adder and "new" both answer false, so neither runs again.
    for (const TCase& c : {TCase{true, {"x", "adder"}}, TCase{false, {"adder", "x", "new"}}}) {
        SCOPED_TRACE(c.adderIsLast);
        TLog caseLog;
        TTaskList tasks;
        auto adder = [&](TScriptTask*) {
            tasks.Add(new TScriptTask("new", caseLog, [](TScriptTask*) { return false; }));
            return false;
        };
        if (c.adderIsLast) tasks.Add(new TScriptTask("x", caseLog));
        tasks.Add(new TScriptTask("adder", caseLog, adder));
        if (!c.adderIsLast) tasks.Add(new TScriptTask("x", caseLog));
        tasks.RunTasks(0);
        EXPECT_EQ(caseLog.runs, c.firstPass);
        caseLog.runs.clear();
        tasks.RunTasks(0);
        EXPECT_EQ(caseLog.runs, c.adderIsLast ? (TNames{"x", "new"}) : (TNames{"x"}));
    }
}

TEST_F(TTaskListTest, RemoveTwiceInOnePassTakesTheTaskOutOnce) {
    std::unique_ptr<TTask> victim(new TScriptTask("victim", log));
    Add("remover", [&](TScriptTask*) {
        EXPECT_TRUE(list.Remove(victim.get()));
        // The first call takes effect when the pass is over, so the task still counts as present
        // and the answer is true again. After the pass it is false.
        EXPECT_TRUE(list.Remove(victim.get()));
        return false;
    });
    list.Add(victim.get());
    list.RunTasks(0);
    EXPECT_EQ(log.runs, (TNames{"remover"}));
    EXPECT_FALSE(list.Remove(victim.get()));
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(log.deleted, (TNames{"remover"}));
}

TEST_F(TTaskListTest, RemoveOutsidePassAndUnknownTask) {
    TScriptTask stranger("stranger", log);
    EXPECT_FALSE(list.Remove(&stranger));
    TScriptTask* a = Add("a");
    EXPECT_TRUE(list.Remove(a));
    EXPECT_TRUE(list.IsEmpty());
    // Outside a pass the removal is immediate, and the caller now has to delete the task.
    delete a;
}

TEST_F(TTaskListTest, NestedPassIsRefused) {
    Add("outer", [&](TScriptTask*) {
        // This inner call returns without running anything; otherwise "outer" would start itself
        // again and "b" would run twice.
        list.RunTasks(0);
        return false;
    });
    Add("b");
    list.RunTasks(0);
    EXPECT_EQ(log.runs, (TNames{"outer", "b"}));
    EXPECT_EQ(log.deleted, (TNames{"outer"}));
}

}  // namespace
}  // namespace KS50
