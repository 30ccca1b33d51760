/*
 * Checks the asset base class by itself: editing the option list in a name, the kind tests behind
 * GetCast, and loading when no asset manager exists. The option functions work on plain strings
 * and need no setup. The loading tests build no AssetWorld, so a waiting Load has no loader thread
 * to hand its work to and runs on the calling thread.
 */
#include <gtest/gtest.h>

#include "AssetTestKit.h"
#include "core/assets/TAsset.h"

using namespace KS50;
using namespace assets_test;

namespace {

// A sibling of TTestAsset that shares only the TAsset base, so a cast between the two must give
// null. Both IsKindOf overloads ask the base when their own id does not match, and they have to
// agree.
class TOtherAsset : public TAsset {
public:
    KS50_CLASS_ID
    bool IsKindOf(TClassIdFn id) const override {
        return id == ClassIdOf<TOtherAsset>() || TAsset::IsKindOf(id);
    }
    bool IsKindOf(TClassIdInt id) const override {
        return id == AsClassIdInt(ClassIdOf<TOtherAsset>()) || TAsset::IsKindOf(id);
    }
};

struct OptionCase {
    const char* name;
    const char* options;
    const char* added;
    const char* removed;
};

// Both functions split at ',' and '?', drop empty and repeated tokens and sort the rest. "?b,a"
// plus "a,c" becomes "?a,b,c"; taking away "a,c" leaves "?b". When no token is left the '?' goes
// too, and an empty change still tidies "?a,a," into "?a".
TEST(TAssetTest, OptionsAreSortedUniqueTokensSplitAtCommaAndQuestionMark) {
    const OptionCase cases[] = {
        {"images/bg?b,a", "a,c", "images/bg?a,b,c", "images/bg?b"},
        {"images/bg?b,a", "b,a", "images/bg?a,b", "images/bg"},
        {"images/bg", "", "images/bg", "images/bg"},
        {"images/bg", "z,,y", "images/bg?y,z", "images/bg"},
        {"images/bg?a?c", "b?a", "images/bg?a,b,c", "images/bg?c"},
        {"images/bg?a,a,", "", "images/bg?a", "images/bg?a"},
        {"images/bg.png?alpha", "mask=x", "images/bg.png?alpha,mask=x", "images/bg.png?alpha"},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.options);
        EXPECT_STREQ(TAsset::AddOptions(c.name, c.options).c_str(), c.added);
        EXPECT_STREQ(TAsset::RemoveOptions(c.name, c.options).c_str(), c.removed);
    }
    EXPECT_STREQ(TAsset::StripOptions("a/b.png?x,y<part").c_str(), "a/b.png");
    EXPECT_STREQ(TAsset::StripOptions("a/b.png").c_str(), "a/b.png");
}

TEST(TAssetTest, ClassIdentityAndCastFollowTheKindHierarchy) {
    TAsset base;
    EXPECT_STREQ(base.GetClassName(), "TAsset");
    EXPECT_TRUE(base.IsKindOf(ClassIdOf<TAsset>()));
    EXPECT_TRUE(base.IsKindOf(AsClassIdInt(ClassIdOf<TAsset>())));
    EXPECT_FALSE(base.IsKindOf(ClassIdOf<TTestAsset>()));
    EXPECT_EQ(base.GetLoadState(), TAsset::kNotLoaded);
    EXPECT_FALSE(base.DoLoad());

    boost::shared_ptr<TAsset> asset = TTestAsset::Make("a");
    EXPECT_TRUE(asset->IsKindOf(AsClassIdInt(ClassIdOf<TTestAsset>())));
    EXPECT_TRUE(asset->IsKindOf(ClassIdOf<TAsset>()));
    boost::shared_ptr<TTestAsset> cast = TAsset::GetCast<TTestAsset>(asset);
    ASSERT_TRUE(cast);
    // The cast shares ownership with the original pointer, so the count is 2: asset and cast.
    EXPECT_EQ(cast.use_count(), 2);
    EXPECT_TRUE(TAsset::GetCast<TAsset>(asset));
    EXPECT_FALSE(TAsset::GetCast<TOtherAsset>(asset));
    EXPECT_FALSE(TAsset::GetCast<TTestAsset>(boost::shared_ptr<TAsset>()));
}

TEST(TAssetTest, WithoutAManagerAWaitingLoadRunsHereAndAQueuedOneStaysUnloaded) {
    LogCapture log;
    // A manager left alive by another test would change the path taken below, so its absence is
    // asserted first.
    ASSERT_EQ(TAssetManager::GetInstance(), nullptr);
    boost::shared_ptr<TTestAsset> asset = TTestAsset::Make("solo");
    asset->QueueLoad(false);
    EXPECT_EQ(asset->GetLoadState(), TAsset::kNotLoaded);
    EXPECT_EQ(asset->mLoads.load(), 0);
    ASSERT_EQ(log.Get().size(), 1u);

    // A failed load is not final: the second Load runs DoLoad again and can still succeed, hence 2
    // loads.
    asset->mSucceed = false;
    asset->Load();
    EXPECT_EQ(asset->GetLoadState(), TAsset::kLoadFailed);
    asset->mSucceed = true;
    asset->Load();
    EXPECT_EQ(asset->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(asset->mLoads.load(), 2);
    EXPECT_EQ(asset->mLoadThread.load(), GetCurrentThreadIndex());
}

TEST(TAssetTest, LoadingAnAssetNoSharedPointerHoldsIsLoggedNotThrown) {
    LogCapture log;
    // This object lives on the stack, so no shared pointer to it can be handed on. Load gives up
    // before DoLoad, and the log line names the class.
    TTestAsset loose("loose");
    loose.Load();
    EXPECT_EQ(loose.mLoads.load(), 0);
    EXPECT_EQ(loose.GetLoadState(), TAsset::kNotLoaded);
    ASSERT_EQ(log.Get().size(), 1u);
    EXPECT_NE(log.Get()[0].find("TTestAsset"), std::string::npos);
}

}  // namespace
