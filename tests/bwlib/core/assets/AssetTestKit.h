/*
 * Gives asset tests a manager with a loader, an asset kind that records what happens to it, and
 * the means to hold and watch the loader's thread. AssetWorld registers TTestAsset for its file
 * extensions and takes that back at the end. A load then runs TTestAsset's DoLoad, which notes the
 * thread and the order, opens one gate and can wait at another, so that a test can stop a load
 * halfway. LoadOrder and the asset's counters are shared by the whole process; AssetWorld clears
 * just the first, so tests on the counters have to compare with an earlier value.
 */
#pragma once

#include <atomic>
#include <boost/make_shared.hpp>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/assets/TAsset.h"
#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TBwTLS.h"
#include "support/HangGuard.h"
#include "support/LogCapture.h"

namespace assets_test {

using ::LogCapture;

// The main thread takes index 0 before anything else is numbered, as the
// engine's start-up does; the loader then gets an index of its own.
inline const bool kMainThreadNumbered = (KS50::AssignThreadIndex(), true);

// Polls until the condition holds, however long the loader's thread takes; false once the hang
// guard has run out (the test then fails saying so).
template <class F>
bool WaitUntil(F condition) {
    return WaitUntilOrHang(condition, "the loader's step");
}

// A one-shot latch.
class Gate {
public:
    void Open() {
        std::lock_guard<std::mutex> lock(mMutex);
        mOpen = true;
        mChanged.notify_all();
    }
    bool Wait() {
        const THangGuard guard("the gate's opening");
        std::unique_lock<std::mutex> lock(mMutex);
        // The condition is checked before waiting, so a gate opened earlier lets the caller
        // through at once, and a false wake-up does not. When the limit runs out the test is
        // marked as failed and the caller goes on, so a gate that stays shut does not block a
        // thread for good.
        if (mChanged.wait_for(lock, HangGuardLimit(), [this] { return mOpen; })) return true;
        ADD_FAILURE() << guard.Says();
        return false;
    }
    bool IsOpen() {
        std::lock_guard<std::mutex> lock(mMutex);
        return mOpen;
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mOpen = false;
};

// Names in the order their DoLoad ran, from any thread.
class LoadOrder {
public:
    static void Add(const std::string& name) {
        std::lock_guard<std::mutex> lock(Mutex());
        List().push_back(name);
    }
    // Returns a copy made under the lock, so the caller can look at it while loads are still
    // adding names.
    static std::vector<std::string> Get() {
        std::lock_guard<std::mutex> lock(Mutex());
        return List();
    }
    static void Clear() {
        std::lock_guard<std::mutex> lock(Mutex());
        List().clear();
    }

private:
    // Made on first use, so the list and its lock exist whichever thread or start-up code comes
    // first.
    static std::mutex& Mutex() {
        static std::mutex mutex;
        return mutex;
    }
    static std::vector<std::string>& List() {
        static std::vector<std::string> list;
        return list;
    }
};

// The asset kind of these tests. Its hooks are set before it is queued.
class TTestAsset : public KS50::TAsset {
public:
    KS50_CLASS_ID

    explicit TTestAsset(const KS50::str& name) : mName(name.c_str()), mSerial(++sSerials) {}
    ~TTestAsset() override {
        // The thread is stored before the count goes up: a test that waits for the count then
        // finds the thread of that destruction already there.
        sDestroyedOn.store(KS50::GetCurrentThreadIndex());
        ++sDestroyed;
    }

    const char* GetClassName() const override { return "TTestAsset"; }
    bool IsKindOf(KS50::TClassIdFn id) const override {
        return id == KS50::ClassIdOf<TTestAsset>() || TAsset::IsKindOf(id);
    }
    bool IsKindOf(KS50::TClassIdInt id) const override {
        return id == KS50::AsClassIdInt(KS50::ClassIdOf<TTestAsset>()) || TAsset::IsKindOf(id);
    }

    // The records are complete before mEntered opens, so a test that waited for it can read them
    // while this load still stands at mGate. mDuring runs after the gate, and mSucceed is read
    // last, so either can be used to change the outcome of a load already under way.
    bool DoLoad() override {
        mLoadThread.store(KS50::GetCurrentThreadIndex());
        KS50::TLoader* loader = KS50::TLoader::GetInstance();
        // There may be no loader at all, which counts as not being on its thread.
        mOnLoaderThread.store(loader && loader->IsLoaderThread());
        LoadOrder::Add(mName);
        ++mLoads;
        if (mEntered) mEntered->Open();
        if (mGate) mGate->Wait();
        if (mDuring) mDuring(*this);
        return mSucceed;
    }
    void Unload() override { ++mUnloads; }
    void Reload() override { ++mReloads; }

    static boost::shared_ptr<KS50::TAsset> Create(const KS50::str& name) {
        return boost::make_shared<TTestAsset>(name);
    }
    static boost::shared_ptr<TTestAsset> Make(const char* name) {
        return boost::make_shared<TTestAsset>(name);
    }

    const std::string mName;
    // Numbers the objects in the order they were made, so a test can tell a reloaded asset from a
    // new one of the same name.
    const int mSerial;
    std::atomic<int> mLoads{0};
    std::atomic<int> mUnloads{0};
    std::atomic<int> mReloads{0};
    std::atomic<int> mLoadThread{-1};
    std::atomic<bool> mOnLoaderThread{false};
    // The gates are borrowed: the test owns them and must keep them until the load has passed.
    // Null means no signal and no wait.
    Gate* mEntered = nullptr;
    Gate* mGate = nullptr;
    std::function<void(TTestAsset&)> mDuring;
    bool mSucceed = true;

    static inline std::atomic<int> sSerials{0};
    static inline std::atomic<int> sDestroyed{0};
    static inline std::atomic<int> sDestroyedOn{-1};
};

// A manager with a running loader, the test kind registered for "tst" and
// "png", and memory files for the names given.
class AssetWorld {
public:
    explicit AssetWorld(std::vector<std::string> files = {}, bool startLoader = true)
        : mFiles(std::move(files)) {
        LoadOrder::Clear();
        // The creators in place before are kept, so that the destructor can put them back.
        mPreviousTst = KS50::TAssetManager::RegisterCreator("tst", &TTestAsset::Create);
        mPreviousPng = KS50::TAssetManager::RegisterCreator("png", &TTestAsset::Create);
        for (const std::string& file : mFiles)
            KS50::AddMemoryFile(file.c_str(), kContents, sizeof(kContents));
        mManager = new KS50::TAssetManager();
        // With startLoader false the test has to call ServiceLoader itself when it wants the
        // loader.
        if (startLoader) mManager->ServiceLoader();
    }
    ~AssetWorld() {
        // The manager goes first, while its files and creators are still registered. The loader's
        // hooks are static, so they are reset after it; one set by a test would otherwise reach
        // the next.
        delete mManager;
        for (const std::string& file : mFiles) KS50::AddMemoryFile(file.c_str(), nullptr, 0);
        KS50::TAssetManager::RegisterCreator("tst", mPreviousTst);
        KS50::TAssetManager::RegisterCreator("png", mPreviousPng);
        KS50::TLoader::SetContextHooks(nullptr, nullptr);
        KS50::TLoader::SetRenderLock(nullptr);
        KS50::TLoader::SetGfxNullQuery(nullptr);
    }

    KS50::TAssetManager& Manager() { return *mManager; }
    KS50::TLoader& Loader() { return *mManager->GetLoader(); }
    // Null when the manager gives no asset or one of another kind.
    boost::shared_ptr<TTestAsset> Load(const char* name, bool loadNow) {
        return KS50::TAsset::GetCast<TTestAsset>(mManager->LoadAsset(name, loadNow, false));
    }

private:
    // Static, so the bytes outlive every world that hands them out. The registered size is 2,
    // since it includes the terminating zero.
    static constexpr char kContents[] = "x";
    std::vector<std::string> mFiles;
    KS50::TAssetManager::TAssetCreator mPreviousTst = nullptr;
    KS50::TAssetManager::TAssetCreator mPreviousPng = nullptr;
    KS50::TAssetManager* mManager = nullptr;
};

}  // namespace assets_test
