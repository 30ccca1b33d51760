#pragma once

#include <list>

#include "core/foundation/TTask.h"

namespace KS50 {

// Owns its tasks and runs them once per pass. Tasks may add, remove or clear
// tasks, themselves included, while a pass is running: removals and deletions
// requested during a pass are applied after it. Main thread only.
class TTaskList {
public:
    TTaskList() = default;
    ~TTaskList();
    TTaskList(const TTaskList&) = delete;
    TTaskList& operator=(const TTaskList&) = delete;

    // Takes ownership; a task added during a pass may still run in that pass.
    void Add(TTask* task);
    // Hands the task back to the caller without deleting it; false when it is not listed.
    bool Remove(TTask* task);
    void RunTasks(int phase);
    // Deletes every task (after the pass when called from inside one).
    void Clear();

    bool IsRunning() const { return mRunning; }
    bool IsEmpty() const { return mTasks.empty(); }

private:
    bool mRunning = false;
    std::list<TTask*> mTasks;
    std::list<TTask*> mRemoved;
    std::list<TTask*> mPendingDeletes;
};

}  // namespace KS50
