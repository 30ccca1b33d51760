#include "core/assets/TLoader.h"

#include <algorithm>
#include <chrono>

#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TBwTLS.h"
#include "core/foundation/TPlatform.h"

namespace KS50 {

namespace {

std::atomic<TLoader*> gInstance{nullptr};
std::atomic<TLoader::TCreateContextHook> gCreateContext{nullptr};
std::atomic<TLoader::TReleaseContextHook> gReleaseContext{nullptr};
std::atomic<TMutex*> gRenderLock{nullptr};
std::atomic<TLoader::TGfxNullQuery> gGfxNull{nullptr};

// Set on the loader thread only. Thread indexes can coincide when the main
// thread was never numbered, so they do not tell the loader apart.
thread_local const TLoader* tCurrentLoader = nullptr;

// A waiting caller looks again at least this often (and releases finished
// assets between looks); a finished load wakes it at once.
const int kWaitPollMs = 5;

// The state an asset ends in: kLoaded after a successful DoLoad; otherwise it
// stays kLoaded if it got there meanwhile and is kLoadFailed else.
int ResultState(const TAsset& asset, bool succeeded) {
    if (succeeded || asset.GetLoadState() == TAsset::kLoaded) return TAsset::kLoaded;
    return TAsset::kLoadFailed;
}

// Runs DoLoad unless the asset is loaded already; returns the state to record.
int LoadContents(TAsset& asset) {
    if (asset.GetLoadState() != TAsset::kNotLoaded) return ResultState(asset, false);
    return ResultState(asset, asset.DoLoad());
}

void EraseAll(std::deque<boost::shared_ptr<TAsset>>& queue, const boost::shared_ptr<TAsset>& asset) {
    queue.erase(std::remove(queue.begin(), queue.end(), asset), queue.end());
}

}  // namespace

TLoader::TLoader() {
    gInstance.store(this);
    if (Start() != 0) {
        LogLine("TLoader: the loader thread could not be started");
        mThreadState.store(kThreadGone);
    }
}

TLoader::~TLoader() {
    Join();
    // Everything still held dies here, on the destroying thread. Destructors
    // may hand further assets back to us, hence the loop.
    for (;;) {
        boost::shared_ptr<TAsset> current;
        boost::shared_ptr<TAsset> priority;
        std::deque<boost::shared_ptr<TAsset>> queue;
        std::vector<boost::shared_ptr<TAsset>> released;
        {
            TMutexLocker lock(mQueueMutex);
            current.swap(mCurrent);
            priority.swap(mPriority);
            queue.swap(mQueue);
            released.swap(mReleaseList);
        }
        if (!current && !priority && queue.empty() && released.empty()) break;
    }
    TLoader* self = this;
    gInstance.compare_exchange_strong(self, nullptr);
}

TLoader* TLoader::GetInstance() { return gInstance.load(); }

bool TLoader::IsLoaderThread() const { return tCurrentLoader == this; }

void TLoader::Run(const TStopFlag* stop) {
    tCurrentLoader = this;
    mLoaderThreadIndex.store(GetCurrentThreadIndex());
    if (TCreateContextHook create = gCreateContext.load()) {
        if (!create()) {
            LogLine(
                "TLoader: the loader's graphics context could not be made; assets now load only when a "
                "caller waits for them");
            mThreadState.store(kThreadGone);
            AbandonQueue();
            NotifyWaiters();
            return;
        }
    }
    mThreadState.store(kThreadRunning);
    while (!stop->load()) {
        mSemaphore.Wait();
        if (stop->load()) break;
        TMutexLocker lock(mLoadMutex);
        LoadOne();
    }
    mThreadState.store(kThreadGone);
    AbandonQueue();
    NotifyWaiters();
    if (TReleaseContextHook release = gReleaseContext.load()) release();
}

void TLoader::AbandonQueue() {
    TMutexLocker lock(mQueueMutex);
    if (mPriority) mReleaseList.push_back(std::move(mPriority));
    mPriority.reset();
    for (boost::shared_ptr<TAsset>& asset : mQueue) mReleaseList.push_back(std::move(asset));
    mQueue.clear();
}

void TLoader::LoadOne() {
    boost::shared_ptr<TAsset> asset;
    {
        TMutexLocker lock(mQueueMutex);
        if (mPriority) {
            asset.swap(mPriority);
        } else if (!mQueue.empty()) {
            asset = std::move(mQueue.front());
            mQueue.pop_front();
        } else {
            return;
        }
        mCurrent = asset;
    }

    const int result = LoadContents(*asset);

    // The result is recorded under the lock, together with clearing the
    // current asset, so a caller that found the asset current (and therefore
    // did not queue it again) always sees the state leave kNotLoaded after it.
    // The local reference moves into a list so it is never the last one here.
    {
        TMutexLocker lock(mQueueMutex);
        mCurrent.reset();
        if (mPaused) {
            asset->SetLoadState(TAsset::kNotLoaded);
            mQueue.push_back(std::move(asset));
        } else {
            asset->SetLoadState(result);
            mReleaseList.push_back(std::move(asset));
        }
    }
    NotifyWaiters();
}

void TLoader::NotifyWaiters() {
    {
        std::lock_guard<std::mutex> lock(mWaitMutex);
        ++mLoads;
    }
    mLoadDone.notify_all();
}

uint64_t TLoader::GetLoadCount() {
    std::lock_guard<std::mutex> lock(mWaitMutex);
    return mLoads;
}

void TLoader::WaitForLoad(uint64_t seen) {
    std::unique_lock<std::mutex> lock(mWaitMutex);
    mLoadDone.wait_for(lock, std::chrono::milliseconds(kWaitPollMs), [&] { return mLoads != seen; });
}

void TLoader::Queue(const boost::shared_ptr<TAsset>& asset, bool wait) {
    if (!asset) return;
    if (!wait) {
        {
            TMutexLocker lock(mQueueMutex);
            // Nothing would ever load it; it stays unloaded until someone waits for it.
            if (!IsUsable()) return;
            mPaused = false;
            mQueue.push_back(asset);
        }
        mSemaphore.Signal();
        return;
    }
    if (IsLoaderThread()) return;

    {
        TMutexLocker lock(mQueueMutex);
        mPaused = false;
        if (IsUsable() && asset != mCurrent) {
            // Another caller's asset keeps its place at the front rather than
            // being dropped, or that caller would wait for ever.
            if (mPriority && mPriority != asset) mQueue.push_front(mPriority);
            mPriority = asset;
            EraseAll(mQueue, asset);
        }
    }
    mSemaphore.Signal();

    TMutex* renderLock = gRenderLock.load();
    const int held = ReleaseRenderLock(renderLock);
    while (asset->GetLoadState() == TAsset::kNotLoaded) {
        // Taken before the state is looked at: a load that ends after the
        // look moves the count, and the wait below returns at once.
        const uint64_t seen = GetLoadCount();
        TGfxNullQuery gfxNull = gGfxNull.load();
        if (gfxNull && gfxNull()) break;
        if (!IsUsable()) {
            LoadHere(asset);
            break;
        }
        ServiceWhileWaiting();
        if (asset->GetLoadState() != TAsset::kNotLoaded) break;
        // Woken by the loader's next finished load rather than sitting out
        // the whole poll interval.
        WaitForLoad(seen);
    }
    if (renderLock) renderLock->Relock(held);
}

void TLoader::LoadHere(const boost::shared_ptr<TAsset>& asset) {
    {
        TMutexLocker lock(mQueueMutex);
        if (mPriority == asset) mPriority.reset();
        EraseAll(mQueue, asset);
    }
    TMutexLocker loadLock(mLoadMutex);
    asset->SetLoadState(LoadContents(*asset));
}

void TLoader::ServiceWhileWaiting() {
    TAssetManager* manager = TAssetManager::GetInstance();
    if (manager && manager->GetLoader() == this) {
        manager->ServiceLoader();
    } else {
        ReleaseFinished();
    }
}

void TLoader::AddFinished(const boost::shared_ptr<TAsset>& asset) {
    if (!asset) return;
    TMutexLocker lock(mQueueMutex);
    mReleaseList.push_back(asset);
}

void TLoader::ReleaseFinished() {
    if (IsLoaderThread()) return;
    std::vector<boost::shared_ptr<TAsset>> released;
    {
        TMutexLocker lock(mQueueMutex);
        released.swap(mReleaseList);
    }
    // The references die here, outside the lock: a destructor may queue or
    // defer further assets.
}

void TLoader::RequestStop() {
    TThread::RequestStop();
    mSemaphore.Signal();
}

void TLoader::SetPaused(bool paused) {
    TMutexLocker lock(mQueueMutex);
    mPaused = paused;
}

bool TLoader::IsPaused() {
    TMutexLocker lock(mQueueMutex);
    return mPaused;
}

int TLoader::GetQueueLength() {
    TMutexLocker lock(mQueueMutex);
    return static_cast<int>(mQueue.size());
}

int TLoader::GetReleaseCount() {
    TMutexLocker lock(mQueueMutex);
    return static_cast<int>(mReleaseList.size());
}

bool TLoader::IsIdle() {
    TMutexLocker lock(mQueueMutex);
    if (!IsUsable() || IsLoaderThread()) return true;
    if (mCurrent) return false;
    return mPaused || (!mPriority && mQueue.empty());
}

bool TLoader::WaitUntilIdle(uint32_t limitMs, uint64_t* loadsDone) {
    if (loadsDone) *loadsDone = 0;
    if (IsIdle()) return true;
    // Before the render lock goes: no load that needs it ends uncounted.
    const uint64_t loadsBefore = GetLoadCount();
    TMutex* renderLock = gRenderLock.load();
    const int held = ReleaseRenderLock(renderLock);
    const auto start = std::chrono::steady_clock::now();
    bool idle = false;
    for (;;) {
        const uint64_t seen = GetLoadCount();
        if (IsIdle()) {
            idle = true;
            break;
        }
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(limitMs)) break;
        ServiceWhileWaiting();
        WaitForLoad(seen);
    }
    if (loadsDone) *loadsDone = GetLoadCount() - loadsBefore;
    if (renderLock) renderLock->Relock(held);
    return idle;
}

int TLoader::ReleaseRenderLock(TMutex* mutex) { return mutex ? mutex->UnlockAll() : 0; }

void TLoader::SetContextHooks(TCreateContextHook create, TReleaseContextHook release) {
    gCreateContext.store(create);
    gReleaseContext.store(release);
}

void TLoader::SetRenderLock(TMutex* mutex) { gRenderLock.store(mutex); }

TMutex* TLoader::GetRenderLock() { return gRenderLock.load(); }

void TLoader::SetGfxNullQuery(TGfxNullQuery query) { gGfxNull.store(query); }

void TLoader::LoadWithoutLoader(const boost::shared_ptr<TAsset>& asset, bool wait) {
    if (!asset) return;
    if (!wait) {
        LogLine(
            str::sprintf("TLoader: no loader is running; a queued %s stays unloaded until it is loaded "
                         "with waiting",
                         asset->GetClassName()));
        return;
    }
    // Waiting callers on several threads must not load the same asset at once.
    // A draw may load a texture while it holds the render lock, and a texture
    // takes the render lock as it uploads: always the render lock first.
    TMutexLocker renderLock(gRenderLock.load());
    static TMutex* const loadMutex = new TMutex();
    TMutexLocker lock(loadMutex);
    asset->SetLoadState(LoadContents(*asset));
}

}  // namespace KS50
