#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdint>
#include <string>
#include <vector>

#include "bwlib/core/render/RenderTestKit.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TTextureTracker.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TSurfaceTexture.h"

using namespace KS50;

namespace {

const int32_t kMiB = 1024 * 1024;

// A loaded surface texture whose storage is width x height pixels.
boost::shared_ptr<TTexture> Surface(int width, int height) {
    const boost::shared_ptr<TSurfaceTexture> texture = boost::make_shared<TSurfaceTexture>();
    texture->SetLoadState(TAsset::kLoaded);
    texture->GetStorage()->mStorageWidth = uint32_t(width);
    texture->GetStorage()->mStorageHeight = uint32_t(height);
    return texture;
}

// Keeps "virtualvram" as the test found it.
class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        mSavedBudget = TPlatform::GetConfig("virtualvram");
        tracker->Reset();
    }
    void TearDown() override {
        TPlatform::SetConfig("virtualvram", mSavedBudget);
        tracker->BeginFrame();
        tracker->Reset();
    }
    void BeginFrame(const std::string& budget) {
        TPlatform::SetConfig("virtualvram", budget.c_str());
        tracker->BeginFrame();
    }

    TTextureTracker* tracker = TTextureTracker::GetInstance();

private:
    str mSavedBudget;
};

struct Frame {
    std::string budget;  // "virtualvram"; empty: unset
    std::vector<int> touches;
    int32_t total;
    int tracked;  // entries left in the list
};

struct TrackerCase {
    const char* name;
    std::vector<Frame> frames;
};

TEST_F(TrackerTest, CountsWhatAnLruMemoryOfTheBudgetWouldLoad) {
    // 0, 1, 2: plain 2 MiB textures; 3, 4: members of one 2 MiB page (5);
    // 6: a texture without an image of its own.
    const boost::shared_ptr<TTexture> page = Surface(1024, 512);
    const std::vector<boost::shared_ptr<TTexture>> textures = {
        Surface(1024, 512),
        Surface(512, 1024),
        Surface(2048, 256),
        TProxyTexture::Create("member-a", TRect(0, 0, 100, 100), page, false),
        TProxyTexture::Create("member-b", TRect(100, 0, 300, 50), page, false),
        page,
        render_test::FakeTexture::Make("plain", 512, 512),
    };
    const std::string k4 = "4194304";
    const TrackerCase cases[] = {
        {"no budget counts every touch and keeps nothing", {{"", {0, 0, 1}, 6 * kMiB, 0}}},
        {"two within the budget count once", {{k4, {0, 1, 0, 1, 0, 1}, 4 * kMiB, 2}, {k4, {1, 0}, 0, 2}}},
        {"three in rotation count every time", {{k4, {0, 1, 2, 0, 1, 2}, 12 * kMiB, 2}}},
        // 0 is used again before 2 arrives, so 1 is the one to go.
        {"the least recently used goes first", {{k4, {0, 1, 0, 2, 0, 1}, 8 * kMiB, 2}}},
        {"atlas members count their page once", {{k4, {3, 4, 3, 5, 4}, 2 * kMiB, 1}}},
        {"a budget change starts again",
         {{k4, {0, 1}, 4 * kMiB, 2}, {"8388608", {0, 1}, 4 * kMiB, 2}, {"8388608", {1, 0}, 0, 2}}},
        {"a texture that fits nowhere passes through", {{"1000000", {0, 0}, 4 * kMiB, 0}}},
        {"textures without an image count nothing", {{k4, {6, 6}, 0, 1}}},
    };
    for (const TrackerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A budget nobody uses, so every case starts with an empty list.
        BeginFrame("1");
        for (size_t f = 0; f < c.frames.size(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            const Frame& frame = c.frames[f];
            BeginFrame(frame.budget);
            for (int index : frame.touches) tracker->Touch(textures[size_t(index)]);
            EXPECT_EQ(tracker->GetFrameTotal(), frame.total);
            EXPECT_EQ(tracker->GetTrackedCount(), frame.tracked);
            EXPECT_LE(tracker->GetTrackedBytes(), std::max(tracker->GetBudget(), 0));
        }
    }
}

TEST_F(TrackerTest, EmptyPointerIsNoTouchAndFrameStartsAtZero) {
    BeginFrame("4194304");
    tracker->Touch(boost::shared_ptr<TTexture>());
    EXPECT_EQ(tracker->GetTrackedCount(), 0);
    tracker->Touch(Surface(256, 256));
    EXPECT_EQ(tracker->GetFrameTotal(), 256 * 256 * 4);
    tracker->BeginFrame();
    EXPECT_EQ(tracker->GetFrameTotal(), 0);
    EXPECT_EQ(tracker->GetTrackedCount(), 1);
}

// Entries are weak: the tracker keeps no texture alive, and a texture made
// after another died is never taken for it.
TEST_F(TrackerTest, DeadTexturesKeepTheirEntryWithoutBeingKeptAlive) {
    BeginFrame("8388608");
    boost::shared_ptr<TTexture> first = Surface(1024, 512);
    const boost::weak_ptr<TTexture> watch = first;
    tracker->Touch(first);
    first.reset();
    EXPECT_TRUE(watch.expired());

    tracker->Touch(Surface(1024, 512));
    EXPECT_EQ(tracker->GetFrameTotal(), 4 * kMiB);
    EXPECT_EQ(tracker->GetTrackedCount(), 2);
}

// With no budget every touch counts; a busy frame saturates instead of
// running past the 32-bit total.
TEST_F(TrackerTest, FrameTotalSaturates) {
    BeginFrame("");
    const boost::shared_ptr<TTexture> big = Surface(2048, 2048);
    for (int i = 0; i < 200; ++i) tracker->Touch(big);
    EXPECT_EQ(tracker->GetFrameTotal(), INT32_MAX);
}

}  // namespace
