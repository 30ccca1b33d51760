#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "core/foundation/TBwSemaphore.h"
#include "core/foundation/TMutex.h"
#include "core/foundation/TThread.h"

namespace KS50 {

class TAsset;

// The background thread that loads assets one at a time, in queue order, with
// one asset that a waiting caller needs moved to the front. Assets it has
// finished with stay on a release list until a thread other than the loader
// empties it, so that their last reference never dies on the loader thread.
//
// Without a usable loader (its worker context could not be made, or the
// thread has ended) nothing is loaded in the background: queued assets stay
// unloaded, and a waiting load runs DoLoad on the waiting thread instead.
class TLoader : public TThread {
public:
    // Makes the worker graphics context current on the loader thread; false
    // when it cannot be made.
    using TCreateContextHook = bool (*)();
    using TReleaseContextHook = void (*)();
    // Whether the renderer draws nothing, so waiting for uploads is pointless.
    using TGfxNullQuery = bool (*)();

    // Registers the instance and starts the thread.
    TLoader();
    ~TLoader() override;

    static TLoader* GetInstance();

    // Queues the asset; with wait, makes it the next one loaded and returns
    // once its state has left kNotLoaded (at once on the loader thread).
    void Queue(const boost::shared_ptr<TAsset>& asset, bool wait);
    // Keeps a reference until the next ReleaseFinished.
    void AddFinished(const boost::shared_ptr<TAsset>& asset);
    // Drops the kept references on the calling thread; does nothing on the
    // loader thread.
    void ReleaseFinished();
    void RequestStop() override;

    // Set before a display change: assets finishing meanwhile are queued
    // again unloaded. The next Queue clears it.
    void SetPaused(bool paused);
    bool IsPaused();

    // -1 until the thread runs.
    int GetLoaderThreadIndex() const { return mLoaderThreadIndex.load(); }
    bool IsLoaderThread() const;
    // False once the thread could not make its context or has ended.
    bool IsUsable() const { return mThreadState.load() != kThreadGone; }
    int GetQueueLength();
    int GetReleaseCount();
    // Nothing queued, nothing being loaded (a paused or unusable loader has
    // nothing it will do).
    bool IsIdle();
    // Until IsIdle, giving up the render lock meanwhile; false when the limit
    // (wall time, a guard against a loader that never empties) ran out first.
    // Runs that step game time by the update wait here, so that a load takes
    // the same number of updates however busy the machine is. loadsDone, when
    // given, gets the loads that finished meanwhile.
    bool WaitUntilIdle(uint32_t limitMs, uint64_t* loadsDone = nullptr);

    // Gives up every hold the calling thread has on the mutex and returns how
    // many there were, for taking it again that often afterwards.
    static int ReleaseRenderLock(TMutex* mutex);

    // Hooks for the graphics side; unset they do nothing and the context
    // "succeeds" at once.
    static void SetContextHooks(TCreateContextHook create, TReleaseContextHook release);
    // The renderer mutex that a waiting caller gives up while it waits.
    static void SetRenderLock(TMutex* mutex);
    static TMutex* GetRenderLock();
    static void SetGfxNullQuery(TGfxNullQuery query);

    // For callers that have no loader to queue to: with wait, loads the asset
    // on the calling thread; without, logs that it stays unloaded.
    static void LoadWithoutLoader(const boost::shared_ptr<TAsset>& asset, bool wait);

protected:
    void Run(const TStopFlag* stop) override;

private:
    enum ThreadState {
        kThreadStarting = 0,
        kThreadRunning = 1,
        kThreadGone = 2,
    };

    // Loads the priority asset or else the front of the queue.
    void LoadOne();
    // The waiting caller's load when the loader cannot do it.
    void LoadHere(const boost::shared_ptr<TAsset>& asset);
    // Moves everything still queued to the release list.
    void AbandonQueue();
    void ServiceWhileWaiting();
    // Wakes the callers waiting for a load: an asset finished, or the thread
    // can no longer load.
    void NotifyWaiters();
    // Until the next NotifyWaiters after the given count, or the guard's end.
    void WaitForLoad(uint64_t seen);
    uint64_t GetLoadCount();

    TMutex mLoadMutex;
    TMutex mQueueMutex;
    TBwSemaphore mSemaphore;
    std::atomic<int> mLoaderThreadIndex{-1};
    std::atomic<int> mThreadState{kThreadStarting};
    // The rest is guarded by mQueueMutex.
    bool mPaused = false;
    boost::shared_ptr<TAsset> mCurrent;
    boost::shared_ptr<TAsset> mPriority;
    std::deque<boost::shared_ptr<TAsset>> mQueue;
    std::vector<boost::shared_ptr<TAsset>> mReleaseList;
    // Waiting callers sleep on mLoadDone until mLoads moves.
    std::mutex mWaitMutex;
    std::condition_variable mLoadDone;
    uint64_t mLoads = 0;
};

}  // namespace KS50
