#include "core/foundation/TTaskList.h"

#include <algorithm>

#include "core/foundation/LogLine.h"

namespace KS50 {

namespace {

bool Contains(const std::list<TTask*>& list, const TTask* task) {
    return std::find(list.begin(), list.end(), task) != list.end();
}

bool EraseFirst(std::list<TTask*>& list, const TTask* task) {
    auto it = std::find(list.begin(), list.end(), task);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

TTaskList::~TTaskList() { Clear(); }

void TTaskList::Add(TTask* task) {
    if (!task) {
        LogLine("TTaskList::Add called with a null task");
        return;
    }
    mTasks.push_back(task);
}

bool TTaskList::Remove(TTask* task) {
    if (!Contains(mTasks, task)) return false;
    if (mRunning) {
        mRemoved.push_back(task);
    } else {
        EraseFirst(mTasks, task);
    }
    return true;
}

void TTaskList::RunTasks(int phase) {
    if (mRunning) {
        // A nested pass would erase entries the outer walk still stands on.
        LogLine("TTaskList::RunTasks called while the list is already running; ignored");
        return;
    }
    mRunning = true;
    // Only the entry of a finishing task is erased during the pass, so the
    // remembered successor stays valid; appended tasks are reached through it.
    for (auto it = mTasks.begin(); it != mTasks.end();) {
        auto next = std::next(it);
        TTask* task = *it;
        if ((mRemoved.empty() || !Contains(mRemoved, task)) && task->Ready(phase) && !task->Run()) {
            mTasks.erase(it);
            EraseFirst(mPendingDeletes, task);
            // The address may be reused by a task created later in this pass;
            // a stale removal entry must not take that one out.
            mRemoved.remove(task);
            delete task;
        }
        it = next;
    }
    mRunning = false;

    if (!mRemoved.empty()) {
        std::list<TTask*> removed;
        removed.swap(mRemoved);
        for (TTask* task : removed) Remove(task);
    }
    if (!mPendingDeletes.empty()) {
        std::list<TTask*> doomed;
        doomed.swap(mPendingDeletes);
        for (TTask* task : doomed) delete task;
    }
}

void TTaskList::Clear() {
    if (mRunning) {
        // Tasks already removed in this pass belong to their callers again;
        // skipping them also keeps a second Clear from queueing a task twice.
        for (TTask* task : mTasks) {
            if (Contains(mRemoved, task)) continue;
            mRemoved.push_back(task);
            mPendingDeletes.push_back(task);
        }
        return;
    }
    std::list<TTask*> tasks;
    std::list<TTask*> removed;
    std::list<TTask*> doomed;
    tasks.swap(mTasks);
    removed.swap(mRemoved);
    doomed.swap(mPendingDeletes);
    for (TTask* task : tasks) {
        if (!Contains(removed, task)) delete task;
    }
    for (TTask* task : doomed) delete task;
}

}  // namespace KS50
