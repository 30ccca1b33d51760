/*
 * Checks the loader thread: the order in which it takes work, what a waiting caller does
 * meanwhile, and how it treats pausing, the render lock and its own context. Most tests first
 * block the loader inside a gated DoLoad, line up work behind it, and open the gate once a probe
 * shows that the waiter has begun to wait, so the order does not hang on timing. The loader's
 * hooks (renderer query, render lock, context) are static, so each is set before the step that
 * relies on it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "AssetTestKit.h"
#include "core/assets/TLoader.h"
#include "core/foundation/TMutex.h"

using namespace KS50;
using namespace assets_test;

namespace {

// The renderer query doubles as a probe: a waiting caller asks it once per
// round of its polling loop, so it tells when a caller has started waiting.
std::thread::id gMainThread;
std::atomic<bool> gMainPolled{false};
std::atomic<bool> gOtherPolled{false};

// Returning false keeps the wait going; true would end it at once, as a later test shows. The
// calling thread's id picks the flag, so a wait on the test thread and one on a helper thread can
// be told apart.
bool ProbeNotGfxNull() {
    (std::this_thread::get_id() == gMainThread ? gMainPolled : gOtherPolled).store(true);
    return false;
}

class TLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        gMainThread = std::this_thread::get_id();
        // The flags are globals and keep their value from the test before; a stale true would open
        // a gate too early.
        gMainPolled = false;
        gOtherPolled = false;
        TLoader::SetGfxNullQuery(&ProbeNotGfxNull);
    }

    // Queues an asset that blocks the loader in DoLoad until mGate opens.
    boost::shared_ptr<TTestAsset> OccupyLoader() {
        boost::shared_ptr<TTestAsset> blocker = TTestAsset::Make("blocker");
        blocker->mEntered = &mEntered;
        blocker->mGate = &mGate;
        blocker->QueueLoad(false);
        // Once this returns the loader is inside the blocker's DoLoad, so whatever is queued next
        // stays queued until mGate opens.
        EXPECT_TRUE(mEntered.Wait());
        return blocker;
    }

    // Proves nothing is left in the priority slot: the loader takes the slot
    // before the queue, so an asset queued now loads next.
    void DrainWithSentinel(AssetWorld&) {
        boost::shared_ptr<TTestAsset> sentinel = TTestAsset::Make("sentinel");
        sentinel->QueueLoad(false);
        // Any state other than not loaded will do, since it shows that the loader has got past the
        // slot.
        EXPECT_TRUE(WaitUntil([&] { return sentinel->GetLoadState() != TAsset::kNotLoaded; }));
    }

    AssetWorld mWorld;
    Gate mEntered;
    Gate mGate;
};

TEST_F(TLoaderTest, AWaitedAssetJumpsAheadOfThoseQueuedBeforeIt) {
    boost::shared_ptr<TTestAsset> blocker = OccupyLoader();
    boost::shared_ptr<TTestAsset> first = TTestAsset::Make("first");
    boost::shared_ptr<TTestAsset> second = TTestAsset::Make("second");
    boost::shared_ptr<TTestAsset> third = TTestAsset::Make("third");
    first->QueueLoad(false);
    second->QueueLoad(false);
    third->QueueLoad(false);

    // The gate may open only when third is already being waited for. Opened sooner, the loader
    // could take first from the queue and the expected order would fail.
    std::thread opener([this] {
        WaitUntil([] { return gMainPolled.load(); });
        mGate.Open();
    });
    third->Load();
    opener.join();

    EXPECT_EQ(third->GetLoadState(), TAsset::kLoaded);
    ASSERT_TRUE(WaitUntil([&] { return second->GetLoadState() != TAsset::kNotLoaded; }));
    // third was queued last but comes right after the blocker; the others keep their queue order.
    EXPECT_EQ(LoadOrder::Get(), (std::vector<std::string>{"blocker", "third", "first", "second"}));
}

TEST_F(TLoaderTest, AWaitDisplacedFromThePrioritySlotIsStillServed) {
    boost::shared_ptr<TTestAsset> blocker = OccupyLoader();
    boost::shared_ptr<TTestAsset> early = TTestAsset::Make("early");
    boost::shared_ptr<TTestAsset> late = TTestAsset::Make("late");

    std::thread earlyWaiter([&] { early->Load(); });
    // This makes sure early has the priority slot before the main thread asks for late, which then
    // pushes it out. The slot holds one asset, so late loads first and early must be kept for
    // later, or its waiter would never return.
    ASSERT_TRUE(WaitUntil([] { return gOtherPolled.load(); }));
    std::thread opener([this] {
        WaitUntil([] { return gMainPolled.load(); });
        mGate.Open();
    });
    late->Load();
    opener.join();
    earlyWaiter.join();

    EXPECT_EQ(early->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(late->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(LoadOrder::Get(), (std::vector<std::string>{"blocker", "late", "early"}));
}

TEST_F(TLoaderTest, WaitingForALoadedAssetLoadsItAgainAndReportsFailure) {
    boost::shared_ptr<TTestAsset> asset = TTestAsset::Make("again");
    asset->Load();
    EXPECT_EQ(asset->GetLoadState(), TAsset::kLoaded);
    asset->mSucceed = false;
    // Load on a loaded asset is a real reload: DoLoad runs a second time, and its failure replaces
    // the loaded state.
    asset->Load();
    EXPECT_EQ(asset->GetLoadState(), TAsset::kLoadFailed);
    EXPECT_EQ(asset->mLoads.load(), 2);
    EXPECT_TRUE(asset->mOnLoaderThread.load());
}

TEST_F(TLoaderTest, WaitingForTheAssetBeingLoadedDoesNotQueueItAgain) {
    boost::shared_ptr<TTestAsset> asset = OccupyLoader();
    std::thread opener([this] {
        WaitUntil([] { return gMainPolled.load(); });
        mGate.Open();
    });
    // The asset waited for is the one the loader is working on, so this wait joins the running
    // load. The sentinel then gives a wrongly queued second load the time to show up before mLoads
    // is checked.
    asset->Load();
    opener.join();

    EXPECT_EQ(asset->GetLoadState(), TAsset::kLoaded);
    DrainWithSentinel(mWorld);
    EXPECT_EQ(asset->mLoads.load(), 1);
    EXPECT_EQ(mWorld.Loader().GetQueueLength(), 0);
}

TEST_F(TLoaderTest, AWaitFromInsideDoLoadOnTheLoaderThreadDoesNothing) {
    boost::shared_ptr<TTestAsset> inner = TTestAsset::Make("inner");
    boost::shared_ptr<TTestAsset> outer = TTestAsset::Make("outer");
    std::atomic<int> innerState{-1};
    // The state is set by hand so that a change can be seen: Load on the loader thread resets it
    // to not loaded and returns without loading, as a wait there would be a wait for itself. The
    // -1 in innerState would show that mDuring never ran.
    inner->SetLoadState(TAsset::kLoaded);
    outer->mDuring = [&](TTestAsset&) {
        inner->Load();
        innerState = inner->GetLoadState();
    };
    outer->Load();

    EXPECT_EQ(outer->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(innerState.load(), TAsset::kNotLoaded);
    DrainWithSentinel(mWorld);
    EXPECT_EQ(inner->mLoads.load(), 0);
}

TEST_F(TLoaderTest, APausedLoaderRequeuesFinishedAssetsUntilTheNextQueue) {
    boost::shared_ptr<TTestAsset> asset = OccupyLoader();
    // The pause arrives while the asset is inside DoLoad. When that load ends its result is
    // dropped: the asset goes back to the queue as not loaded and not onto the release list.
    mWorld.Loader().SetPaused(true);
    mGate.Open();
    ASSERT_TRUE(WaitUntil([&] { return mWorld.Loader().GetQueueLength() == 1; }));
    EXPECT_EQ(asset->GetLoadState(), TAsset::kNotLoaded);
    EXPECT_EQ(mWorld.Loader().GetReleaseCount(), 0);
    EXPECT_TRUE(mWorld.Loader().IsPaused());

    boost::shared_ptr<TTestAsset> next = TTestAsset::Make("next");
    next->QueueLoad(false);
    // Queueing anything ends the pause, so the asset is loaded from the start again, which makes 2
    // loads in all.
    EXPECT_FALSE(mWorld.Loader().IsPaused());
    ASSERT_TRUE(WaitUntil([&] { return asset->GetLoadState() == TAsset::kLoaded; }));
    EXPECT_EQ(asset->mLoads.load(), 2);
}

TEST_F(TLoaderTest, ReleaseFinishedOnTheLoaderThreadKeepsTheList) {
    boost::shared_ptr<TTestAsset> first = TTestAsset::Make("first");
    first->QueueLoad(false);
    ASSERT_TRUE(WaitUntil([&] { return mWorld.Loader().GetReleaseCount() == 1; }));

    std::atomic<int> before{-1};
    std::atomic<int> after{-1};
    boost::shared_ptr<TTestAsset> second = TTestAsset::Make("second");
    second->mDuring = [&](TTestAsset&) {
        // Only first is on the list at this point, as second is still loading. The count stays 1
        // across ReleaseFinished, grows to 2 when second is done, and falls to 0 when the test
        // thread services the loader.
        before = mWorld.Loader().GetReleaseCount();
        mWorld.Loader().ReleaseFinished();
        after = mWorld.Loader().GetReleaseCount();
    };
    second->QueueLoad(false);
    ASSERT_TRUE(WaitUntil([&] { return mWorld.Loader().GetReleaseCount() == 2; }));
    EXPECT_EQ(before.load(), 1);
    EXPECT_EQ(after.load(), 1);
    mWorld.Manager().ServiceLoader();
    EXPECT_EQ(mWorld.Loader().GetReleaseCount(), 0);
}

TEST_F(TLoaderTest, AWaitingCallerGivesUpTheRenderLockCompletelyAndRetakesIt) {
    TMutex render;
    // The return value is the number of holds given up, so a mutex that is not held and a null
    // pointer both give 0.
    EXPECT_EQ(TLoader::ReleaseRenderLock(&render), 0);
    EXPECT_EQ(TLoader::ReleaseRenderLock(nullptr), 0);
    TLoader::SetRenderLock(&render);
    // Locked twice on purpose: giving up a single hold would leave the mutex taken and the
    // loader's Lock below would time out. Afterwards the waiter must have both holds back.
    render.Lock();
    render.Lock();

    std::atomic<int> countDuring{-1};
    std::atomic<bool> taken{false};
    boost::shared_ptr<TTestAsset> asset = TTestAsset::Make("upload");
    // Taken by the loader, the mutex counts this one hold only: the waiter has
    // none left.
    asset->mDuring = [&](TTestAsset&) {
        if (render.Lock(5000)) {
            taken = true;
            countDuring = render.GetLockCount();
            render.Unlock();
        }
    };
    asset->Load();
    // The lock pointer is static while the mutex is local, so it is cleared before the mutex goes
    // out of scope.
    TLoader::SetRenderLock(nullptr);

    EXPECT_TRUE(taken.load());
    EXPECT_EQ(countDuring.load(), 1);
    EXPECT_EQ(render.GetLockCount(), 2);
    EXPECT_TRUE(render.IsHeldByCurrentThread());
    EXPECT_EQ(render.UnlockAll(), 2);
}

TEST_F(TLoaderTest, WaitingUntilIdleCoversTheQueueAndGivesUpTheRenderLock) {
    EXPECT_TRUE(mWorld.Loader().IsIdle());
    boost::shared_ptr<TTestAsset> blocker = OccupyLoader();
    boost::shared_ptr<TTestAsset> queued = TTestAsset::Make("queued");
    boost::shared_ptr<TTestAsset> upload = TTestAsset::Make("upload");
    TMutex render;
    std::atomic<bool> taken{false};
    upload->mDuring = [&](TTestAsset&) {
        if (!render.Lock(5000)) return;
        taken = true;
        render.Unlock();
    };
    queued->QueueLoad(false);
    upload->QueueLoad(false);
    // A loader that cannot get on: the guard ends the wait, nothing is lost.
    EXPECT_FALSE(mWorld.Loader().IsIdle());
    // A value no run can produce, so the 0 below proves that the call wrote its result even though
    // the wait timed out.
    uint64_t loads = 99;
    EXPECT_FALSE(mWorld.Loader().WaitUntilIdle(20, &loads));
    EXPECT_EQ(loads, 0u);

    TLoader::SetRenderLock(&render);
    render.Lock();
    // The gate opens once the waiter has given up the render lock, so the
    // loads it waited for are the blocker's, the queued one's and the upload's.
    std::thread opener([&] {
        // Held by the test thread, the mutex can be taken here only after WaitUntilIdle has let go
        // of it. Without this step the gate might open too early and the count of 3 would not be
        // certain.
        if (render.Lock(5000)) render.Unlock();
        mGate.Open();
    });
    EXPECT_TRUE(mWorld.Loader().WaitUntilIdle(60000, &loads));
    EXPECT_EQ(loads, 3u);
    opener.join();
    TLoader::SetRenderLock(nullptr);

    EXPECT_TRUE(taken.load());
    EXPECT_EQ(upload->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(LoadOrder::Get(), (std::vector<std::string>{"blocker", "queued", "upload"}));
    EXPECT_TRUE(render.IsHeldByCurrentThread());
    EXPECT_EQ(render.UnlockAll(), 1);
    // Idle already: no wait, no loads.
    EXPECT_TRUE(mWorld.Loader().WaitUntilIdle(20, &loads));
    EXPECT_EQ(loads, 0u);
}

bool GfxNull() { return true; }

TEST_F(TLoaderTest, ARendererThatDrawsNothingEndsTheWaitAtOnce) {
    boost::shared_ptr<TTestAsset> blocker = OccupyLoader();
    TLoader::SetGfxNullQuery(&GfxNull);
    boost::shared_ptr<TTestAsset> asset = TTestAsset::Make("skipped");
    // The wait ends at once, but the request is not lost: the asset stays with the loader and is
    // loaded when the gate opens.
    asset->Load();
    EXPECT_EQ(asset->GetLoadState(), TAsset::kNotLoaded);
    TLoader::SetGfxNullQuery(nullptr);
    mGate.Open();
    EXPECT_TRUE(WaitUntil([&] { return asset->GetLoadState() == TAsset::kLoaded; }));
}

// In both variables -1 stands for a hook that has not run.
std::atomic<int> gContextMadeOn{-1};
std::atomic<int> gContextReleasedOn{-1};

bool MakeContext() {
    gContextMadeOn = GetCurrentThreadIndex();
    return true;
}
bool FailContext() { return false; }
void ReleaseContext() { gContextReleasedOn = GetCurrentThreadIndex(); }

TEST(TLoaderContextTest, TheWorkerContextIsMadeAndReleasedOnTheLoaderThread) {
    gContextMadeOn = -1;
    gContextReleasedOn = -1;
    int loaderIndex = -1;
    {
        AssetWorld world({}, false);
        // The hooks have to be in place before ServiceLoader is called for the first time here.
        // The inner block then ends the world, because the release hook runs while the loader
        // shuts down, and the thread index is copied out before that.
        TLoader::SetContextHooks(&MakeContext, &ReleaseContext);
        world.Manager().ServiceLoader();
        boost::shared_ptr<TTestAsset> asset = TTestAsset::Make("a");
        asset->Load();
        EXPECT_EQ(asset->GetLoadState(), TAsset::kLoaded);
        loaderIndex = world.Loader().GetLoaderThreadIndex();
        EXPECT_TRUE(world.Loader().IsUsable());
    }
    EXPECT_EQ(TLoader::GetInstance(), nullptr);
    EXPECT_NE(loaderIndex, GetCurrentThreadIndex());
    EXPECT_EQ(gContextMadeOn.load(), loaderIndex);
    EXPECT_EQ(gContextReleasedOn.load(), loaderIndex);
}

TEST(TLoaderContextTest, WithoutAWorkerContextWaitingLoadsRunOnTheWaitingThread) {
    LogCapture log;
    gContextReleasedOn = -1;
    AssetWorld world({}, false);
    TLoader::SetContextHooks(&FailContext, &ReleaseContext);
    world.Manager().ServiceLoader();

    boost::shared_ptr<TTestAsset> waited = TTestAsset::Make("waited");
    waited->Load();
    EXPECT_EQ(waited->GetLoadState(), TAsset::kLoaded);
    EXPECT_FALSE(waited->mOnLoaderThread.load());
    EXPECT_EQ(waited->mLoadThread.load(), GetCurrentThreadIndex());
    // The failed context leaves the loader unusable: waiting loads run on the caller's thread,
    // while a load that is only queued is dropped and leaves the queue empty.
    EXPECT_FALSE(world.Loader().IsUsable());

    boost::shared_ptr<TTestAsset> queued = TTestAsset::Make("queued");
    queued->QueueLoad(false);
    EXPECT_EQ(queued->GetLoadState(), TAsset::kNotLoaded);
    EXPECT_EQ(world.Loader().GetQueueLength(), 0);
    queued->mSucceed = false;
    queued->Load();
    EXPECT_EQ(queued->GetLoadState(), TAsset::kLoadFailed);

    // A context that was never made must not be released either.
    EXPECT_EQ(gContextReleasedOn.load(), -1);
    ASSERT_FALSE(log.Get().empty());
    EXPECT_NE(log.Get()[0].find("could not be made"), std::string::npos);
}

}  // namespace
