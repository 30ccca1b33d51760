/*
 * Checks how keyed animations are built from Lua tables, key arrays, spline points and small
 * builders, and what they then report. Many tests loop over a list of cases: a Lua chunk becomes a
 * table, a reader turns it into keys together with a sequencer, and the times, totals, curve terms
 * and values are compared with literals. Rejected input ends in a fatal error, which
 * FatalMessageOf hands back as text for an exact comparison. Named animations can be found in the
 * one AnimationRegistry instance and unnamed ones stay out of it, so tests that expect an empty
 * registry need earlier entries to be gone.
 */
#include <cmath>
#include <string>
#include <vector>

#include "AnimationTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TVec2;
using KS50::TVec3;

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class KeyedAnimationTest : public game_test::AnimationTest {};

// Collects the key times in key order, so that one vector comparison checks the number of keys as
// well as each time, with no indexing past a short list.
std::vector<uint32_t> TimesOf(const KeyedAnimation& animation) {
    std::vector<uint32_t> times;
    for (const KeyedAnimation::Key& key : animation.GetKeys()) times.push_back(key.time);
    return times;
}

// Does the same for the x values, which hold the frame number in extended animations and the plain
// value elsewhere.
std::vector<float> XsOf(const KeyedAnimation& animation) {
    std::vector<float> xs;
    for (const KeyedAnimation::Key& key : animation.GetKeys()) xs.push_back(key.x);
    return xs;
}

}  // namespace

TEST_F(KeyedAnimationTest, TypesComeFromTheirStrings) {
    const struct {
        const char* name;
        AnimationType::Type type;
    } cases[] = {{"animation", AnimationType::atAnimation},       {"animation_extended", AnimationType::atAnimationExtended},
                 {"position", AnimationType::atPosition},         {"rotation", AnimationType::atRotation},
                 {"scale", AnimationType::atScale},               {"transparency", AnimationType::atTransparency},
                 {"tint", AnimationType::atTint},                 {"texture", AnimationType::atTexture}};
    for (const auto& c : cases) EXPECT_EQ(AnimationTypeFromString(c.name), c.type) << c.name;
    // Names are matched with their case: "position" is a type, while "Position" is fatal and is
    // quoted back as it was written.
    EXPECT_EQ(FatalMessageOf([] { AnimationTypeFromString("Position"); }), "Unknown animation Position");
}

// Reading key tables and extended tables: times, totals, segment curves and
// the value they give at a progress.
TEST_F(KeyedAnimationTest, ReadsKeyAndExtendedTables) {
    const struct Case {
        const char* title;
        const char* chunk;
        bool extended;
        // For a key table these are the times as written, cut to whole milliseconds. An extended
        // entry gives two keys, the second 1 ms before the entry's end, which leaves the end
        // itself free for the next entry: 10 frames at 30 fps last 333 ms, so the keys lie at 0
        // and 332.
        std::vector<uint32_t> times;
        // Key tables end at their last key unless duration_override is larger. Extended tables end
        // where the last entry ends, 1 ms after its last key: entries of 100 ms each give 0, 99,
        // 100, 199 and a total of 200.
        uint32_t total;
        int segment;  // key whose segment is checked; -1 none
        // Start velocity and acceleration along the segment, with the segment's own time running
        // from 0 to 1. The distance covered at s is u*s + a*s*s/2, so u + a/2 must equal the
        // segment length for the curve to meet the next key. With length 100 and init_velocity
        // 150, a is 2*(100-150) = -100, and at s = 0.5 the distance is 75 - 12.5 = 62.5. With
        // acceleration 40 alone, u is 100 - 40/2 = 80.
        float u, a;
        // Progress is a share of the total time and not of the last key's time. With an override
        // of 2000 ms, 0.5 is already 1000 ms, where the last key of 100 is reached and then held.
        float progress;  // -1: no value check
        float x;
    } cases[] = {
        {"total is the last key, not the sequencer", "{ {time=0, x=0}, {time=1000, x=100} }", false, {0, 1000},
         1000, 0, 0, 0, 0.5f, 50},
        {"duration override holds the last key", "{ duration_override=2000, {time=0, x=0}, {time=1000, x=100} }",
         false, {0, 1000}, 2000, -1, 0, 0, 0.5f, 100},
        {"duration override, second half", "{ duration_override=2000, {time=0, x=0}, {time=1000, x=100} }", false,
         {0, 1000}, 2000, -1, 0, 0, 0.75f, 100},
        {"acc_curve 100 starts at rest", "{ {time=0, x=0, acc_curve=100}, {time=1000, x=100} }", false, {0, 1000},
         1000, 0, 0, 200, 0.5f, 25},
        {"acc_curve 0 is linear", "{ {time=0, x=0, acc_curve=0}, {time=1000, x=100} }", false, {0, 1000}, 1000, 0,
         100, 0, 0.25f, 25},
        {"acc_curve ignores the other fields", "{ {time=0, acc_curve=50, acceleration=7}, {time=1000, x=60, y=80} }",
         false, {0, 1000}, 1000, 0, 50, 100, -1, 0},
        {"init_velocity above the length decelerates", "{ {time=0, x=0, init_velocity=150}, {time=1000, x=100} }",
         false, {0, 1000}, 1000, 0, 150, -100, 0.5f, 62.5f},
        {"acceleration 0 with init_velocity", "{ {time=0, acceleration=0, init_velocity=5}, {time=1000, x=100} }",
         false, {0, 1000}, 1000, 0, 5, 190, -1, 0},
        {"acceleration alone sets the velocity", "{ {time=0, acceleration=40}, {time=1000, x=100} }", false,
         {0, 1000}, 1000, 0, 80, 40, -1, 0},
        {"the last key's curve fields go nowhere", "{ {time=0}, {time=10, x=3, acc_curve=100} }", false, {0, 10}, 10,
         1, 0, 0, -1, 0},
        {"equal times are accepted", "{ {time=0}, {time=500}, {time=500}, {time=1000} }", false,
         {0, 500, 500, 1000}, 1000, -1, 0, 0, -1, 0},
        {"a fraction of a millisecond is dropped", "{ {time=0.9}, {time=10.7, x=1} }", false, {0, 10}, 10, -1, 0, 0,
         -1, 0},
        {"no keys hold 0", "{ }", false, {}, 0, -1, 0, 0, 0.5f, 0},
        {"extended forward run at 30 fps", "{ {frame_start=0, frame_end=9} }", true, {0, 332}, 333, -1, 0, 0, 0.5f,
         4.5f},
        {"extended backward run", "{ {frame_start=9, frame_end=0} }", true, {0, 265}, 266, -1, 0, 0, 1.0f, 0},
        {"extended entries follow each other",
         "{ {frame_start=0, frame_end=4, duration=100}, {frame_start=10, local_framerate=10} }", true,
         {0, 99, 100, 199}, 200, -1, 0, 0, 0.5f, 10},
        {"a single frame lasts one frame", "{ {frame_start=3} }", true, {0, 32}, 33, -1, 0, 0, 0.0f, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        std::unique_ptr<KS50::TLuaTable> table = Table(c.chunk);
        // Both readers get the same 2000 ms sequencer, which differs from the expected totals of
        // nearly all cases, so a total taken from the sequencer instead of the keys would show up.
        KeyedAnimation::Ptr animation = c.extended
                                            ? MakeExtendedAnimation(*table, Idle(2000), "animation_extended", nullptr)
                                            : MakeKeyedAnimationFromTable(*table, Idle(2000), nullptr);
        EXPECT_EQ(TimesOf(*animation), c.times);
        EXPECT_EQ(animation->GetTotalTime(), c.total);
        if (c.segment >= 0) {
            // The index is a key's place in the list, and the key describes the way to its
            // successor. The last key has no successor, so its u and a stay 0 even when its
            // acc_curve is set.
            const KeyedAnimation::Key& key = animation->GetKeys()[static_cast<size_t>(c.segment)];
            EXPECT_FLOAT_EQ(key.u, c.u);
            EXPECT_FLOAT_EQ(key.a, c.a);
        }
        if (c.progress >= 0) {
            EXPECT_NEAR(ValueAt(*animation, c.progress).x, c.x, 1e-3);
        }
    }
}

// One backward entry with a name, sound and actions shows which of its fields reach the keys. They
// all belong to the first of the two keys, so that passing the end of the entry does not repeat
// them.
TEST_F(KeyedAnimationTest, ExtendedEntriesCarryFramesAndTheirKeyData) {
    KeyedAnimation::Ptr animation = MakeExtendedAnimation(
        *Table("{ animation_name='door', start_used=false, "
               "  {frame_start=9, frame_end=0, name='open', sound='creak', action_pause={'a'}, action_run={'x=1'},"
               "   action_seek={ {animation_name='b', key='k'} } } }"),
        Idle(1000), "animation_extended", nullptr, 30);
    const std::vector<KeyedAnimation::Key>& keys = animation->GetKeys();
    // Stops the test here when the count is wrong, since the lines below index both keys.
    ASSERT_EQ(keys.size(), 2u);
    // x runs from frame_start to frame_end; y is span / frames; z the lowest frame.
    EXPECT_EQ(XsOf(*animation), (std::vector<float>{9, 0}));
    // The span from 9 to 0 is 9, and a backward entry of that span counts 8 frames, which is also
    // why it lasts 8 * 1000 / 30 = 266 ms when no duration is given.
    EXPECT_FLOAT_EQ(keys[0].y, 9.0f / 8.0f);
    EXPECT_FLOAT_EQ(keys[1].z, 0.0f);
    EXPECT_EQ(keys[0].name, "open");
    EXPECT_EQ(keys[0].sound, "creak");
    EXPECT_EQ(keys[0].pauseList, (std::vector<KS50::str>{"a"}));
    ASSERT_EQ(keys[0].seekList.size(), 1u);
    // The seek entry names a key and gives no progress, so it is marked as a seek by key.
    EXPECT_TRUE(keys[0].seekList[0].byKey);
    // The entry's own run list is not read, and the second key carries nothing.
    EXPECT_TRUE(keys[0].runList.empty());
    EXPECT_EQ(keys[1].name, "");
    EXPECT_EQ(animation->GetName(), "door");
    // start_used=false in the table makes the animation begin unused; without that field it begins
    // used, as the key table test below expects.
    EXPECT_FALSE(animation->IsUsed());
    EXPECT_EQ(animation->GetDefaultFramerate(), 30.0f);
}

// Fills each list of the first key with different strings, so that a list read into the wrong
// field fails. The second key is there to give the first one a segment to measure.
TEST_F(KeyedAnimationTest, KeyTablesReadEveryField) {
    KeyedAnimation::Ptr animation = FromTable(
        "{ animation_name='walk', "
        "  {time=0, x=1, y=2, z=3, sound='step', name='begin', action_pause={'p1','p2'}, action_resume={'r'},"
        "   action_play={'pl'}, action_use={'u'}, action_unuse={'n'}, action_run={'a=1', 'b=2'},"
        "   action_seek={ {animation_name='s', progress=0.25}, {animation_name='t', key='mid', progress=-3} } },"
        "  {time=100, x=4, y=6, z=3} }",
        Idle(100));
    const KeyedAnimation::Key& key = animation->GetKeys()[0];
    EXPECT_EQ(key.sound, "step");
    EXPECT_EQ(key.name, "begin");
    EXPECT_EQ(key.pauseList, (std::vector<KS50::str>{"p1", "p2"}));
    EXPECT_EQ(key.resumeList, (std::vector<KS50::str>{"r"}));
    EXPECT_EQ(key.playList, (std::vector<KS50::str>{"pl"}));
    EXPECT_EQ(key.useList, (std::vector<KS50::str>{"u"}));
    EXPECT_EQ(key.unuseList, (std::vector<KS50::str>{"n"}));
    EXPECT_EQ(key.runList, (std::vector<KS50::str>{"a=1", "b=2"}));
    ASSERT_EQ(key.seekList.size(), 2u);
    EXPECT_FALSE(key.seekList[0].byKey);
    EXPECT_EQ(key.seekList[0].animationName, "s");
    EXPECT_FLOAT_EQ(key.seekList[0].progress, 0.25f);
    // This entry has both key and progress. The key wins, so the progress of -3 does not turn it
    // into a seek by progress.
    EXPECT_TRUE(key.seekList[1].byKey);
    EXPECT_EQ(key.seekList[1].keyName, "mid");
    // The delta and its length towards the next key.
    EXPECT_FLOAT_EQ(key.dx, 3.0f);
    EXPECT_FLOAT_EQ(key.dy, 4.0f);
    EXPECT_FLOAT_EQ(key.dz, 0.0f);
    // Straight distance between the two keys: (1,2,3) to (4,6,3) differs by (3,4,0), and the root
    // of 9 + 16 is 5. The curve terms are measured against this length.
    EXPECT_FLOAT_EQ(key.length, 5.0f);
    EXPECT_EQ(animation->GetName(), "walk");
    EXPECT_TRUE(animation->IsUsed());
    EXPECT_TRUE(animation->HasActions());
    EXPECT_EQ(AnimationRegistry::GetInstance().FindAnimation("walk", true), animation);
}

// Use and unuse lists, sounds and names leave HasActions false, although they are read into the
// key like the others.
TEST_F(KeyedAnimationTest, OnlyPausesResumesPlaysSeeksAndRunsCountAsActions) {
    const struct {
        const char* key;
        bool actions;
    } cases[] = {{"{time=0}", false},
                 {"{time=0, action_use={'a'}, action_unuse={'b'}, sound='s', name='n'}", false},
                 {"{time=0, action_pause={'a'}}", true},
                 {"{time=0, action_resume={'a'}}", true},
                 {"{time=0, action_play={'a'}}", true},
                 {"{time=0, action_run={'a=1'}}", true},
                 {"{time=0, action_seek={ {animation_name='a', progress=0} }}", true}};
    for (const auto& c : cases) {
        // The tested key is placed second, after a bare key at the same time, so the answer has to
        // take in later keys and not just the first.
        EXPECT_EQ(FromTable(std::string("{ {time=0}, ") + c.key + " }", Idle(10))->HasActions(), c.actions) << c.key;
    }
}

// Messages are compared whole, including their number format. Negative integers appear as unsigned
// 32-bit values: time=-5 prints as 2^32 - 5 = 4294967291. A missing frame_start is reported just
// like -1, as 4294967295. Key numbers in the order error count from 0, so keys 1 and 2 are the
// second and third. In Lua, 0/0 gives NaN and 1/0 infinity, which is how the non-finite values get
// into the chunks.
TEST_F(KeyedAnimationTest, EveryReaderErrorIsFatalWithItsMessage) {
    const struct {
        const char* chunk;
        bool extended;
        const char* message;
    } cases[] = {
        {"{ {time=-5} }", false, "Animation key can not have negative time 4294967291"},
        {"{ {time=0}, 7 }", false, "Animation table contains malformed entry"},
        {"{ {time=0, acceleration=1, init_velocity=1}, {time=10} }", false,
         "Animation table contains malformed entry - both values set 'acceleration' and 'init_velocity'"},
        {"{ {time=0}, {time=500}, {time=400} }", false,
         "Times of animation keys 1 2 do not form increasing sequence 500 > 400"},
        {"{ duration_override=999, {time=0}, {time=1000} }", false,
         "Table element 'duration_override' can not be smaller than 1000.000000."},
        {"{ {time=0, action_seek={ {progress=0.5} } } }", false,
         "Please specify animation name in seek action"},
        {"{ {time=0, action_seek={ {animation_name='a'} } } }", false,
         "Please specify seek position. Use \"progress\" or \"key\""},
        {"{ {time=0, action_seek={ 'a' } } }", false, "Animation table contains malformed entry"},
        // Key values are checked as item positions are; the message names the
        // animation, else its set.
        {"{ name='hud_rg_caseslot04', type='scale', {time=0, x=0/0, y=1.2} }", false,
         "Table element 'x' of item 'hud_rg_caseslot04' must be a finite number."},
        {"{ animation_name='Spin', {time=0}, {time=10, y=-1/0} }", false,
         "Table element 'y' of item 'Spin' must be a finite number."},
        {"{ {time=0, z=1/0} }", false, "Table element 'z' of item 'undefined' must be a finite number."},
        {"{ {time=0, acceleration=0/0}, {time=10} }", false,
         "Table element 'acceleration' of item 'undefined' must be a finite number."},
        {"{ {time=0, init_velocity=1/0}, {time=10} }", false,
         "Table element 'init_velocity' of item 'undefined' must be a finite number."},
        {"{ {time=0, acc_curve=0/0}, {time=10} }", false,
         "Table element 'acc_curve' of item 'undefined' must be a finite number."},
        {"{ {frame_end=3} }", true,
         "Animation frame_start must be presented and can not have negative value 4294967295"},
        {"{ {frame_start=-2} }", true,
         "Animation frame_start must be presented and can not have negative value 4294967294"},
        {"{ {frame_start=2, frame_end=-1} }", true,
         "Animation frame_end can not have negative value 4294967295"},
        {"{ {frame_start=2}, 'x' }", true, "Animation table contains malformed entry"},
        {"{ {frame_start=2, action_seek={ {animation_name='a'} }} }", true,
         "Please specify seek position. Use \"progress\" or \"key\""},
    };
    for (const auto& c : cases) {
        // The table is built outside the lambda, so the captured message can only come from the
        // reader and not from parsing the chunk.
        std::unique_ptr<KS50::TLuaTable> table = Table(c.chunk);
        const std::string message = FatalMessageOf([&] {
            if (c.extended) {
                MakeExtendedAnimation(*table, Idle(10), "animation_extended", nullptr);
            } else {
                MakeKeyedAnimationFromTable(*table, Idle(10), nullptr);
            }
        });
        EXPECT_EQ(message, c.message) << c.chunk;
    }
    // The table is empty on purpose: no entry can raise an error of its own, which leaves the
    // unsupported type as the only thing to report.
    EXPECT_EQ(FatalMessageOf([&] { MakeExtendedAnimation(*Table("{ }"), Idle(10), "position", nullptr); }),
              "Type position not implemented");
}

// Runs each builder once and compares its keys, frame count and total time. The frame builders get
// a length of 600 ms along with a sequencer of 100 ms, and their keys follow the length. A hold or
// fade of 0 drops its key instead of leaving two keys at one time: no hold gives 0 and 200, no
// fade gives 0 and 300.
TEST_F(KeyedAnimationTest, BuildersMakeTheirKeys) {
    const Sequencer::Ptr s = Idle(100);
    const struct Case {
        const char* title;
        KeyedAnimation::Ptr animation;
        std::vector<uint32_t> times;
        std::vector<float> xs;
        // Only the two frame builders set this; for the others it stays 0. A constant frame
        // reports its frame number, 7 here, although both of its keys show the same frame.
        uint32_t frames;
    } cases[] = {
        {"ramp", MakeRampAnimation(400), {0, 400}, {0, 1}, 0},
        {"hold and fade", MakeHoldFadeAnimation(300, 200), {0, 300, 500}, {1, 1, 0}, 0},
        {"no hold", MakeHoldFadeAnimation(0, 200), {0, 200}, {1, 0}, 0},
        {"no fade", MakeHoldFadeAnimation(300, 0), {0, 300}, {1, 1}, 0},
        {"frame run", MakeFrameRunAnimation(TVec2(5, 6), 12, 600, s), {0, 600}, {0, 12}, 12},
        {"constant frame", MakeConstantFrameAnimation(TVec2(5, 6), 7, 600, s), {0, 600}, {7, 7}, 7},
        {"linear", MakeLinearAnimation(TVec3(1, 2, 3), TVec3(4, 5, 6), s), {0, 10}, {1, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(TimesOf(*c.animation), c.times);
        EXPECT_EQ(XsOf(*c.animation), c.xs);
        EXPECT_EQ(c.animation->GetFrameCount(), c.frames);
        // Reads the last expected time, so a case added here needs at least one key.
        EXPECT_EQ(c.animation->GetTotalTime(), c.times.back());
        EXPECT_EQ(c.animation->GetName(), "");
    }
    // The ramp and the fade run on sequencers of their own, at once.
    EXPECT_FALSE(cases[0].animation->GetSequencer()->IsPaused());
    EXPECT_EQ(cases[1].animation->GetSequencer()->GetDuration(), 500u);
    EXPECT_EQ(cases[4].animation->GetPivot().x, 5.0f);
    EXPECT_EQ(cases[5].animation->GetPivot().y, 6.0f);
    EXPECT_EQ(cases[6].animation->GetKeys()[1].z, 6.0f);
    // Builder results have an empty name, and an empty name is not registered. This holds only if
    // the registry was already empty when the test began.
    EXPECT_TRUE(AnimationRegistry::GetInstance().GetEntries().empty());
}

TEST_F(KeyedAnimationTest, KeyListsAreCopiedWithOrWithoutAPivotAndRegisteredByName) {
    KeyedAnimation::Key keys[2];
    keys[0].x = 2;
    keys[0].pauseList.push_back("other");
    keys[1].time = 50;
    keys[1].x = 4;
    KeyedAnimation::Ptr plain = MakeKeyedAnimation(keys, 2, Idle(50), "plain");
    KeyedAnimation::Ptr pivoted = MakeKeyedAnimationWithPivot(keys, 2, TVec2(3, 4), 9, Idle(50), "pivoted");
    // Changes the caller's array after both animations were made. Each must still have one entry
    // in its pause list, which proves that the keys and their lists were copied and not
    // referenced.
    keys[0].pauseList.clear();
    for (const KeyedAnimation::Ptr& animation : {plain, pivoted}) {
        EXPECT_EQ(TimesOf(*animation), (std::vector<uint32_t>{0, 50}));
        EXPECT_EQ(animation->GetKeys()[0].pauseList.size(), 1u);
        // The value is already that of the first key right after creation, before anything has
        // advanced the animation.
        EXPECT_EQ(animation->GetValueX(), 2.0f);
        EXPECT_EQ(AnimationRegistry::GetInstance().FindAnimation(animation->GetName(), true), animation);
    }
    // Without a pivot the animation reports pivot 0 and frame count 0; the other maker stores the
    // two values it is given.
    EXPECT_EQ(plain->GetPivot().x, 0.0f);
    EXPECT_EQ(plain->GetFrameCount(), 0u);
    EXPECT_EQ(pivoted->GetPivot().y, 4.0f);
    EXPECT_EQ(pivoted->GetFrameCount(), 9u);
    pivoted->SetPivot(-7, 8);
    EXPECT_EQ(pivoted->GetPivot().x, -7.0f);
    // No keys: the value holds (0, 0, 0).
    EXPECT_EQ(MakeKeyedAnimation(keys, 0, Idle(50), "")->GetValue().x, 0.0f);
}

// Samples a uniform cubic B-spline with 4 steps per segment. Points before the first and after the
// last repeat the end points, which makes 3 + 1 = 4 segments for 3 points, and 4 * 4 steps plus a
// closing key give 17 keys. The closing key falls on the sequencer's 160 ms.
TEST_F(KeyedAnimationTest, SplinesSampleTheControlPoints) {
    const std::vector<TVec3> points = {TVec3(0, 0, 0), TVec3(60, 0, 0), TVec3(120, 60, 0)};
    KeyedAnimation::Ptr spline = MakeSplineAnimation(points, 4, Idle(160));
    // A null result would crash the accesses below, so the test stops here in that case.
    ASSERT_TRUE(spline);
    ASSERT_EQ(spline->GetKeys().size(), 17u);
    EXPECT_EQ(spline->GetKeys().back().time, 160u);
    EXPECT_EQ(spline->GetTotalTime(), 160u);
    // The first segment holds the first point; the last sample nears (P1 + 5 P2) / 6.
    for (size_t k = 0; k <= 4; ++k) EXPECT_FLOAT_EQ(spline->GetKeys()[k].x, 0.0f) << k;
    // Key 12 opens the last segment, where the weights are 1, 4 and 1 sixths of the three points:
    // (0 + 240 + 120) / 6 = 60.
    EXPECT_NEAR(spline->GetKeys()[12].x, (0 + 4 * 60.0f + 120.0f) / 6, 1e-3);
    EXPECT_GT(spline->GetKeys()[15].x, 100.0f);
    EXPECT_LT(spline->GetKeys()[15].x, (60.0f + 5 * 120.0f) / 6);
    // The closing key is the last control point itself, with y = 60. The curve alone would end at
    // (0 + 5 * 60) / 6 = 50 and never reach it.
    EXPECT_FLOAT_EQ(spline->GetKeys()[16].y, 60.0f);
    EXPECT_EQ(spline->GetName(), "");
    // With no points there is nothing to sample, and the result is null rather than an animation
    // without keys.
    EXPECT_FALSE(MakeSplineAnimation({}, 4, Idle(10)));
    // Indexes outside the list are clamped: -3 gives the first point and 9 the last, which is what
    // repeats the end points for the spline.
    EXPECT_EQ(GetControlPoint(points, -3).x, 0.0f);
    EXPECT_EQ(GetControlPoint(points, 9).x, 120.0f);
}

// "undefined" is only a placeholder for the name, the same one that error messages show. Looking
// it up must find nothing, or unnamed animations would share one registry entry.
TEST_F(KeyedAnimationTest, AnUnnamedDefinitionIsUndefinedAndNotRegistered) {
    KeyedAnimation::Ptr animation = FromTable("{ {time=0}, {time=10} }", Idle(10));
    EXPECT_EQ(animation->GetName(), "undefined");
    EXPECT_FALSE(AnimationRegistry::GetInstance().FindAnimation("undefined", true));
    EXPECT_TRUE(AnimationRegistry::GetInstance().GetEntries().empty());
}

// An extended entry of no frames, or at a rate that is no rate, still gives
// finite values and keys in time order.
TEST_F(KeyedAnimationTest, ExtendedEntriesWithoutFramesOrRateStayFiniteAndOrdered) {
    const struct {
        const char* chunk;
        float defaultRate;
        // A second entry starts where the first one ends: one frame at 30 fps is 33 ms, giving 0,
        // 32, 33, 65. A default rate of 0 or below acts like 30. Negative durations count as 0, so
        // all keys land on 0. Times stop at 4294967295, the largest 32-bit value: an entry of 1e12
        // ms ends there, its last key is 1 ms earlier, and the next entry has no room left to
        // advance.
        std::vector<uint32_t> times;
    } cases[] = {
        // One step backwards: one frame, at the default rate.
        {"{ {frame_start=5, frame_end=4} }", 30, {0, 32}},
        {"{ {frame_start=5, frame_end=4}, {frame_start=4, frame_end=3} }", 30, {0, 32, 33, 65}},
        {"{ {frame_start=0, frame_end=9} }", 0, {0, 332}},
        {"{ {frame_start=0, frame_end=9} }", -30, {0, 332}},
        {"{ {frame_start=0, frame_end=9, local_framerate=0, duration=50} }", 30, {0, 49}},
        {"{ {frame_start=0, frame_end=9, local_framerate=-30, duration=50} }", 30, {0, 49}},
        {"{ {frame_start=0, frame_end=9, duration=-50}, {frame_start=1, duration=0} }", 30, {0, 0, 0, 0}},
        {"{ {frame_start=0, duration=1e12}, {frame_start=1} }", 30, {0, 4294967294u, 4294967295u, 4294967295u}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.chunk);
        KeyedAnimation::Ptr animation =
            MakeExtendedAnimation(*Table(c.chunk), Idle(1000), "animation_extended", nullptr, c.defaultRate);
        EXPECT_EQ(TimesOf(*animation), c.times);
        for (const KeyedAnimation::Key& key : animation->GetKeys()) {
            // y is a span divided by a frame count, so a count of 0 would show up here as infinity
            // or NaN.
            EXPECT_TRUE(std::isfinite(key.y));
        }
        // Takes both ends, a point inside and one just before the end, since keys that share a
        // time form segments of zero length, where dividing by the duration would give NaN.
        for (float progress : {0.0f, 0.3f, 0.999f, 1.0f}) {
            const TVec3 value = ValueAt(*animation, progress);
            EXPECT_TRUE(std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z)) << progress;
        }
    }
}
