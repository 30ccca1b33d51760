/*
 * Checks the keyframed timeline without any file: its type identity, its link to an owner, its
 * time arithmetic, its name search and the rewriting of jump targets. The helpers Key and Timeline
 * build the keyframe lists straight in memory, and nothing is computed until a test calls
 * RecomputeDuration or ResolveJumps. Times are in milliseconds on the keyframes and in seconds in
 * the duration; a key time of -2 stands for the timeline's frame time and -1 for a pause.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "core/anim/T2dAnimation.h"
#include "core/texture/TNullTexture.h"
#include "support/LogCapture.h"

using namespace KS50;

namespace {

T2dKeyFrame Key(int32_t kind, int32_t time, const char* name = "", const char* argument = "") {
    T2dKeyFrame keyFrame;
    keyFrame.kind = kind;
    keyFrame.time = time;
    keyFrame.name = name;
    keyFrame.argument = argument;
    return keyFrame;
}

// The keys go straight into the list, so the duration is not up to date and jump arguments are
// still plain names when this returns.
boost::shared_ptr<TKeyFramedAnimation> Timeline(int32_t frameTime, const std::vector<T2dKeyFrame>& keys) {
    auto timeline = boost::make_shared<TKeyFramedAnimation>("walk", frameTime);
    for (const T2dKeyFrame& key : keys) timeline->GetKeyFrames().push_back(key);
    return timeline;
}

std::vector<std::string> Arguments(const TKeyFramedAnimation& timeline) {
    std::vector<std::string> out;
    for (auto it = timeline.GetKeyFrames().begin(); it != timeline.GetKeyFrames().end(); ++it) {
        out.push_back(it->argument.c_str());
    }
    return out;
}

}  // namespace

TEST(TKeyFramedAnimation, IsAnAnimationAssetBuiltInMemory) {
    auto timeline = boost::make_shared<TKeyFramedAnimation>("walk", 50);
    const TAsset& asset = *timeline;
    EXPECT_STREQ(asset.GetClassName(), "TKeyFramedAnimation");
    EXPECT_EQ(timeline->GetName(), "walk");
    EXPECT_EQ(timeline->GetFrameTime(), 50);
    EXPECT_EQ(timeline->GetDuration(), 0.0f);
    EXPECT_EQ(timeline->GetLoadState(), TAsset::kNotLoaded);
    EXPECT_FALSE(timeline->GetDelegate());

    // Both forms of a class id have to give the same answer, for the class itself and for each of
    // its bases.
    for (TClassIdFn id : {ClassIdOf<TKeyFramedAnimation>(), ClassIdOf<T2dAnimation>(),
                          ClassIdOf<TAnimation>(), ClassIdOf<TAsset>()}) {
        EXPECT_TRUE(asset.IsKindOf(id));
        EXPECT_TRUE(asset.IsKindOf(AsClassIdInt(id)));
    }
    // A texture is an asset too but not a base of the timeline, so sharing a root is not enough.
    EXPECT_FALSE(asset.IsKindOf(ClassIdOf<TTexture>()));
    EXPECT_FALSE(asset.IsKindOf(AsClassIdInt(ClassIdOf<TTexture>())));

    boost::shared_ptr<TAsset> held = timeline;
    EXPECT_EQ(TAsset::GetCast<T2dAnimation>(held), timeline);
    EXPECT_EQ(TAsset::GetCast<TAnimation>(held), timeline);
    EXPECT_FALSE(TAsset::GetCast<TTexture>(held));
    EXPECT_FALSE(timeline->DoLoad());
}

TEST(TKeyFramedAnimation, OwnerIsAWeakReference) {
    auto timeline = boost::make_shared<TKeyFramedAnimation>("walk", 50);
    EXPECT_FALSE(timeline->GetOwner());
    {
        boost::shared_ptr<TAsset> owner = boost::make_shared<TNullTexture>();
        timeline->SetOwner(owner);
        EXPECT_EQ(timeline->GetOwner(), owner);
        // The count is still 1 after SetOwner, so the timeline took no share in the owner. Once
        // the block ends the owner is gone and GetOwner gives null, not a dangling pointer.
        EXPECT_EQ(owner.use_count(), 1);
    }
    EXPECT_FALSE(timeline->GetOwner());
}

TEST(TKeyFramedAnimation, DurationCountsShowAndWaitFramesOnly) {
    using K = T2dKeyFrame;
    // In the first case -2 takes the frame time of 50, the second key its own 100 and the pause
    // nothing, which makes 150 ms. Other negative times count as 0, and so does a negative frame
    // time; neither shortens the sum.
    const struct {
        const char* what;
        int32_t frameTime;
        std::vector<T2dKeyFrame> keys;
        float seconds;
    } cases[] = {
        {"frame time, own time, pause",
         50,
         {Key(K::kShowFrame, -2), Key(K::kShowFrame, 100), Key(K::kShowFrame, -1)},
         0.15f},
        {"wait frames count", 50, {Key(K::kWait, -2), Key(K::kWait, 30)}, 0.08f},
        {"comments with a time do not count",
         50,
         {Key(K::kShowFrame, 100), Key(K::kComment, 500), Key(K::kComment, -2)},
         0.1f},
        {"jumps, switches and Lua take no time",
         50,
         {Key(K::kJump, 400, "", "0"), Key(K::kSwitchTimeline, 400), Key(K::kLua, 400),
          Key(K::kShowFrame, 20)},
         0.02f},
        {"a negative time takes none", 50, {Key(K::kShowFrame, -7), Key(K::kShowFrame, 10)}, 0.01f},
        {"a negative frame time takes none", -30, {Key(K::kShowFrame, -2), Key(K::kShowFrame, 10)}, 0.01f},
        {"empty", 50, {}, 0.0f},
    };
    for (const auto& c : cases) {
        auto timeline = Timeline(c.frameTime, c.keys);
        timeline->RecomputeDuration();
        EXPECT_FLOAT_EQ(timeline->GetDuration(), c.seconds) << c.what;
    }

    auto timeline = Timeline(50, cases[0].keys);
    timeline->RecomputeDuration();
    // No recomputation is asked for after this call: SetFrameTime updates the duration itself. The
    // key at -2 now takes 80, so 80 + 100 gives 180 ms.
    timeline->SetFrameTime(80);
    EXPECT_EQ(timeline->GetFrameTime(), 80);
    EXPECT_FLOAT_EQ(timeline->GetDuration(), 0.18f);
}

TEST(TKeyFramedAnimation, KeyFrameTimeTakesTheDefaultForFrameTimeKeys) {
    using K = T2dKeyFrame;
    auto timeline = Timeline(50, {});
    // A key time of -2 takes the default passed in, and if that is -2 as well, the timeline's 50.
    // A time of the key's own beats the default. The comment gives its 40 ms here although the
    // duration leaves comments out, while jumps, switches and Lua give 0 whatever their time.
    const struct {
        T2dKeyFrame key;
        int32_t defaultTime;
        uint32_t milliseconds;
    } cases[] = {
        {Key(K::kShowFrame, -2, ""), 70, 70},
        {Key(K::kShowFrame, -2), -2, 50},
        {Key(K::kShowFrame, 120), 70, 120},
        {Key(K::kShowFrame, -1), 70, 0},
        {Key(K::kWait, -2), -2, 50},
        {Key(K::kComment, 40), -2, 40},
        {Key(K::kJump, 40, "", "0"), -2, 0},
        {Key(K::kSwitchTimeline, -2), -2, 0},
        {Key(K::kLua, 40), -2, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeline->KeyFrameTime(c.key, c.defaultTime), c.milliseconds)
            << "kind " << c.key.kind << " time " << c.key.time << " default " << c.defaultTime;
    }
}

TEST(TKeyFramedAnimation, FindFrameGivesTheFirstExactMatch) {
    using K = T2dKeyFrame;
    // The name b appears on a jump at index 2 and on a shown frame at index 3. The search takes
    // the first and does not look at the kind.
    auto timeline =
        Timeline(50, {Key(K::kShowFrame, -2, "a"), Key(K::kShowFrame, -2, ""), Key(K::kJump, -2, "b", "0"),
                      Key(K::kShowFrame, -2, "b"), Key(K::kShowFrame, -2, "")});
    EXPECT_EQ(timeline->FindFrame("a"), 0);
    // An empty name is searched for like any other and finds the first keyframe without one.
    EXPECT_EQ(timeline->FindFrame(""), 1);
    EXPECT_EQ(timeline->FindFrame("b"), 2);
    // Upper and lower case differ, and a name must match in full; a miss gives -1.
    EXPECT_EQ(timeline->FindFrame("B"), -1);
    EXPECT_EQ(timeline->FindFrame("ab"), -1);
}

TEST(TKeyFramedAnimation, ResolveJumpsTurnsNamesIntoIndexAndName) {
    using K = T2dKeyFrame;
    LogCapture log;
    // Names become "index;name", so "loop" turns into "1;loop". An unknown name is logged and sent
    // to index 0, with the name kept behind it. A number such as "7" stays as it is. The switch
    // and the comment carry names of real keyframes to show that arguments of other kinds are not
    // touched.
    auto timeline = Timeline(
        50, {Key(K::kShowFrame, -2, "start"), Key(K::kShowFrame, 100, "loop"), Key(K::kJump, -2, "", "start"),
             Key(K::kJump, -2, "", "loop"), Key(K::kJump, -2, "", "nowhere"), Key(K::kJump, -2, "", "7"),
             Key(K::kSwitchTimeline, -2, "", "start"), Key(K::kComment, -2, "", "loop")});
    timeline->ResolveJumps();
    EXPECT_EQ(Arguments(*timeline),
              (std::vector<std::string>{"", "", "0;start", "1;loop", "0;nowhere", "7", "start", "loop"}));
    EXPECT_EQ(log.Get(), std::vector<std::string>{"Frame name not found: nowhere"});
    // ResolveJumps brings the duration up to date as well: 50 ms for the first key and 100 for the
    // second, with nothing from the jumps, the switch or the comment.
    EXPECT_FLOAT_EQ(timeline->GetDuration(), 0.15f);
}
