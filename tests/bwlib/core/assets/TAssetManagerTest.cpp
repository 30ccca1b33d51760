/*
 * Checks how the asset manager turns names into cache keys, which object a name leads back to, and
 * when an object really dies. Every test builds its own AssetWorld, so no cache entry carries over
 * from one test to the next. The cache does not keep an asset alive, so the tests hold shared
 * pointers themselves and drop them to get dead entries. References given up by the loader or
 * through DeferRelease are dropped in ServiceLoader, on the thread that calls it, which is why
 * destruction counts are compared before and after that call.
 */
#include <gtest/gtest.h>

#include <set>

#include "AssetTestKit.h"
#include "core/assets/TAssetManager.h"

using namespace KS50;
using namespace assets_test;

namespace {

TEST(TAssetManagerTest, LoadAssetLoadsOnTheLoaderAndSharesTheObjectWhileItLives) {
    AssetWorld world({"things/a.tst"});
    EXPECT_EQ(TAssetManager::GetInstance(), &world.Manager());

    boost::shared_ptr<TTestAsset> a = world.Load("things/a.tst", true);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetLoadState(), TAsset::kLoaded);
    EXPECT_TRUE(a->mOnLoaderThread.load());
    EXPECT_EQ(a->mLoadThread.load(), world.Loader().GetLoaderThreadIndex());
    EXPECT_NE(a->mLoadThread.load(), GetCurrentThreadIndex());

    boost::shared_ptr<TAsset> again = world.Manager().LoadAsset("things/a.tst", true, false);
    EXPECT_EQ(again.get(), a.get());
    EXPECT_EQ(a->mLoads.load(), 1);

    const int serial = a->mSerial;
    // Resetting both pointers is not enough: the loader keeps its own reference to a finished
    // asset until ServiceLoader runs, so without that call the old object could still be found.
    a.reset();
    again.reset();
    world.Manager().ServiceLoader();
    boost::shared_ptr<TTestAsset> fresh = world.Load("things/a.tst", false);
    ASSERT_TRUE(fresh);
    // The serial is compared and not the address, since the allocator may place the new object
    // where the old one was.
    EXPECT_NE(fresh->mSerial, serial);
    EXPECT_EQ(fresh->GetLoadState(), TAsset::kNotLoaded);
}

TEST(TAssetManagerTest, TheLastReferenceOfAFinishedAssetDiesOnTheServicingThread) {
    AssetWorld world({"b.tst"});
    Gate entered;
    Gate gate;
    boost::shared_ptr<TTestAsset> b = world.Load("b.tst", false);
    ASSERT_TRUE(b);
    b->mEntered = &entered;
    b->mGate = &gate;
    // The counter is static and shared by all test assets, so only its change from this baseline
    // means anything.
    const int destroyed = TTestAsset::sDestroyed.load();
    b->QueueLoad(false);
    ASSERT_TRUE(entered.Wait());
    // The loader is inside DoLoad here, so once this pointer goes the loader holds the last
    // reference.
    b.reset();
    gate.Open();

    ASSERT_TRUE(WaitUntil([&] { return world.Loader().GetReleaseCount() == 1; }));
    // A release count of 1 means the load is over, yet the object still exists: it waits on the
    // release list for the servicing thread.
    EXPECT_EQ(TTestAsset::sDestroyed.load(), destroyed);
    world.Manager().ServiceLoader();
    EXPECT_EQ(TTestAsset::sDestroyed.load(), destroyed + 1);
    EXPECT_EQ(TTestAsset::sDestroyedOn.load(), GetCurrentThreadIndex());
}

TEST(TAssetManagerTest, OptionNamesAreCachedUnderTheWholeAndTheStrippedName) {
    AssetWorld world({"images/bg.png"});
    boost::shared_ptr<TTestAsset> bg = world.Load("images/bg?alpha", false);
    ASSERT_TRUE(bg);
    // The extension found on disk goes in front of the options, but the cache keys are the names
    // as asked for: "images/bg?alpha" and "images/bg", two entries and none for the file name.
    EXPECT_EQ(bg->mName, "images/bg.png?alpha");
    EXPECT_EQ(world.Manager().FindAsset("images/bg?alpha"), bg);
    EXPECT_EQ(world.Manager().FindAsset("images/bg"), bg);
    EXPECT_FALSE(world.Manager().FindAsset("images/bg.png"));
    EXPECT_EQ(world.Manager().GetCacheSize(), 2);
    EXPECT_EQ(world.Manager().LoadAsset("images/bg", false, false), bg);
    EXPECT_EQ(world.Manager().LoadAsset("images/bg?alpha", false, false), bg);
    EXPECT_EQ(bg->mLoads.load(), 0);
}

// With aliases on, a name is stored whole, then cut at '?', then cut at its extension.
// "sheet.tst[2]" does not end in an extension, and the dot of "data.v2/bg" belongs to a folder, so
// neither gives a further key.
TEST(TAssetManagerTest, RegisterAssetAliasesDropOptionsThenTheExtension) {
    struct Case {
        const char* name;
        bool aliases;
        std::set<std::string> keys;
    };
    const Case cases[] = {
        {"pics/x.tst?y", true, {"pics/x.tst?y", "pics/x.tst", "pics/x"}},
        {"pics/x.tst?y", false, {"pics/x.tst?y"}},
        {"plain", true, {"plain"}},
        {"sheet.tst[2]", true, {"sheet.tst[2]"}},
        {"sheet.tst[2]?a", true, {"sheet.tst[2]?a", "sheet.tst[2]"}},
        {"data.v2/bg", true, {"data.v2/bg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AssetWorld world({}, false);
        boost::shared_ptr<TAsset> asset = TTestAsset::Make("x");
        world.Manager().RegisterAsset(c.name, asset, c.aliases);
        // The size check catches surplus keys, which the lookups below would miss.
        EXPECT_EQ(world.Manager().GetCacheSize(), static_cast<int>(c.keys.size()));
        for (const std::string& key : c.keys) EXPECT_EQ(world.Manager().FindAsset(key.c_str()), asset) << key;
    }

    AssetWorld world({}, false);
    boost::shared_ptr<TAsset> first = TTestAsset::Make("first");
    boost::shared_ptr<TAsset> second = TTestAsset::Make("second");
    world.Manager().RegisterAsset("n", first, false);
    world.Manager().RegisterAsset("n", second, false);
    EXPECT_EQ(world.Manager().FindAsset("n"), second);
    world.Manager().UnregisterAsset("n");
    EXPECT_FALSE(world.Manager().FindAsset("n"));
    EXPECT_EQ(world.Manager().GetCacheSize(), 0);
}

TEST(TAssetManagerTest, MissingFilesAreLoggedUnlessQuietAndUnknownExtensionsGiveNothing) {
    AssetWorld world({"notes.txt", "up.tst", "m.mesh", "pic.jpg"});
    LogCapture log;
    EXPECT_FALSE(world.Manager().LoadAsset("missing/thing", true, true));
    // These four calls leave the quiet argument false and still log nothing. "pic?alpha" gives
    // null although pic.jpg is there, while a png was found for the same option in an earlier
    // test.
    EXPECT_FALSE(world.Manager().LoadAsset("notes.txt", true, false));
    EXPECT_FALSE(world.Manager().LoadAsset("up.TST", true, false));
    EXPECT_FALSE(world.Manager().LoadAsset("m", true, false));
    EXPECT_FALSE(world.Manager().LoadAsset("pic?alpha", true, false));
    EXPECT_TRUE(log.Get().empty());
    EXPECT_EQ(world.Manager().GetCacheSize(), 0);

    EXPECT_FALSE(world.Manager().LoadAsset("missing/thing?a", true, false));
    ASSERT_EQ(log.Get().size(), 1u);
    EXPECT_EQ(
        log.Get()[0],
        "TAssetManager::LoadAsset: Failed to find assetName missing/thing?a with any standard extension "
        "(jpg/jp2/png/anm/xml/ogg/mod/p3d/dae)");
}

TEST(TAssetManagerTest, ReloadAndUnloadReachEachLiveAssetOnceAndDropDeadEntries) {
    AssetWorld world({}, false);
    boost::shared_ptr<TTestAsset> live = TTestAsset::Make("live");
    boost::shared_ptr<TTestAsset> dead = TTestAsset::Make("dead");
    // Three keys lead to this one object ("live.tst?x", "live.tst", "live"), so with "dead" the
    // cache holds 4 entries. ReloadAll must still reach the object once, and it leaves the dead
    // entry in place; UnloadAll removes it, giving 3.
    world.Manager().RegisterAsset("live.tst?x", live, true);
    world.Manager().RegisterAsset("dead", dead, false);
    dead.reset();

    world.Manager().ReloadAll();
    EXPECT_EQ(live->mReloads.load(), 1);
    EXPECT_EQ(world.Manager().GetCacheSize(), 4);
    world.Manager().UnloadAll();
    EXPECT_EQ(live->mUnloads.load(), 1);
    EXPECT_EQ(world.Manager().GetCacheSize(), 3);
}

TEST(TAssetManagerTest, DeferredReleaseWaitsForTheNextService) {
    AssetWorld world;
    boost::shared_ptr<TTestAsset> asset = TTestAsset::Make("deferred");
    world.Manager().DeferRelease(asset);
    // A null pointer is accepted and adds nothing to the destruction count below.
    world.Manager().DeferRelease(boost::shared_ptr<TAsset>());
    const int destroyed = TTestAsset::sDestroyed.load();
    asset.reset();
    EXPECT_EQ(TTestAsset::sDestroyed.load(), destroyed);
    world.Manager().ServiceLoader();
    EXPECT_EQ(TTestAsset::sDestroyed.load(), destroyed + 1);
}

class TBoxAsset : public TTestAsset {
public:
    using TTestAsset::TTestAsset;
    boost::shared_ptr<TAsset> FindSubAsset(const str& subName) override {
        // The sub name arrives with its leading '<'. Other names give null, which LoadAsset passes
        // on to the caller.
        return subName == "<lid" ? mLid : boost::shared_ptr<TAsset>();
    }
    boost::shared_ptr<TAsset> mLid = TTestAsset::Make("lid");

    // The test holds the container, as the owner of a part would.
    static boost::shared_ptr<TAsset> Create(const str& name) {
        sLastBox = boost::make_shared<TBoxAsset>(name);
        return sLastBox;
    }
    static inline boost::shared_ptr<TBoxAsset> sLastBox;
};

TEST(TAssetManagerTest, ASubAssetNameGivesThePartEachTime) {
    AssetWorld world({"box.ctr"}, false);
    // The creator table is static and outlives this world, so the previous creator is kept and put
    // back at the end.
    TAssetManager::TAssetCreator previous = TAssetManager::RegisterCreator("ctr", &TBoxAsset::Create);
    boost::shared_ptr<TAsset> lid = world.Manager().LoadAsset("box.ctr<lid", false, false);
    ASSERT_TRUE(lid);
    EXPECT_EQ(TAsset::GetCast<TTestAsset>(lid)->mName, "lid");
    EXPECT_EQ(world.Manager().LoadAsset("box.ctr<lid", false, false), lid);
    // The full name is a key for the container, not for the part, so each LoadAsset asks the box
    // for its lid again.
    EXPECT_EQ(world.Manager().FindAsset("box.ctr<lid"), TBoxAsset::sLastBox);
    EXPECT_FALSE(world.Manager().LoadAsset("box.ctr<hinge", false, false));
    TAssetManager::RegisterCreator("ctr", previous);
    TBoxAsset::sLastBox.reset();
}

}  // namespace
