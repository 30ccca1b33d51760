/*
 * Plays keyed animations on a driven clock and checks the values they show, the keys they enter
 * and what entering a key sets off. A Lua chunk becomes a table and then an animation over a
 * sequencer, which supplies the progress. Each frame moves the clock first and then updates the
 * animations; an update takes the progress, sets the value and enters the key reached. Sounds are
 * read back from the sound manager's list and key events through a listener. Named animations also
 * go into the global registry, which is why the fixture destroys it after each test.
 */
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/lua/TLuaTable.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/ProgressKit.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/KeyedAnimation.h"

using namespace lantern_works;
using KS50::TVec3;

namespace {

// The play times and key times used here are multiples of 25, so frames land right on the keys. It
// also stays under the 30 ms that a sequencer counts at most for one update.
constexpr uint32_t kFrameMs = 25;
const std::string kHum = "sfx/hum.ogg?group=0";
const std::string kMedal = "sfx/click2.ogg?group=5";

// Collects what the key event hands out.
struct KeyListener {
    // The key is recorded before the callback runs, and the callback runs inside the event. A test
    // can therefore look at the state exactly as it is when the event is raised.
    void OnKey(const KeyedAnimationEventArg& arg) {
        keys.push_back(std::string(arg.animationName.c_str()) + "/" + arg.keyName.c_str());
        if (onKey) onKey();
    }
    // The handler keeps a bare pointer to this listener, so the listener must outlive the events.
    // The fixture's member does, as it outlasts the animations local to a test.
    void Watch(KeyedAnimation& animation) {
        Subscribe(animation.GetKeyEvent(),
                  new ParametricHandler<KeyListener, const KeyedAnimationEventArg&>(this, &KeyListener::OnKey));
    }
    std::vector<std::string> keys;
    std::function<void()> onKey;
};

// Playback with the window script, the game state and a game sound manager
// without a device.
class AnimationPlaybackTest : public game_test::ProgressTest {
protected:
    // The sound manager and the game state must stand before an animation is made: construction
    // can already start a sound, and registering a name looks up its saved state.
    void SetUp() override {
        game_test::ProgressTest::SetUp();
        MakeManager();
        GameState::Create(0);
    }
    // Destroying the registry saves the animations that it alone still holds into the game state,
    // so it goes before the base is torn down. It also keeps names from reaching the next test.
    void TearDown() override {
        AnimationRegistry::Destroy();
        game_test::ProgressTest::TearDown();
    }

    // Each call overwrites the global t. The caller owns the returned table object.
    std::unique_ptr<KS50::TLuaTable> Table(const std::string& chunk) {
        script->DoLuaString(("t = " + chunk).c_str());
        return std::unique_ptr<KS50::TLuaTable>(script->GetGlobalTable("t"));
    }
    // The table is a temporary that goes away as this returns, so an animation has to take all it
    // needs from it during the call.
    KeyedAnimation::Ptr FromTable(const std::string& chunk, const Sequencer::Ptr& s, EffectList* effects = nullptr) {
        return MakeKeyedAnimationFromTable(*Table(chunk), s, effects);
    }
    // Started at once, so that frames move it. Tests that place the progress by hand use
    // MakeBasicSequencer directly and leave out the start.
    static Sequencer::Ptr Running(uint32_t duration, uint32_t pause = 0, bool oneShot = true) {
        Sequencer::Ptr s = MakeBasicSequencer(duration, pause, oneShot, true);
        s->Start();
        return s;
    }
    // Frames of kFrameMs over ms, each updating the animations; the sounds
    // they start go to played.
    void Play(uint32_t ms, std::initializer_list<KeyedAnimation*> animations) {
        // A time that is no multiple of the frame is rounded up to a whole frame. Sounds are
        // gathered in every frame because one that ends would be gone from the list by the end of
        // the run.
        for (uint32_t done = 0; done < ms; done += kFrameMs) {
            Frame(kFrameMs);
            for (KeyedAnimation* animation : animations) animation->Update();
            for (const std::string& name : NewSounds()) played.push_back(name);
        }
    }
    // The sounds started since the last call, in order. Ended ones leave the
    // manager's list as frames pass.
    std::vector<std::string> NewSounds() {
        std::vector<std::string> names;
        for (const ExtendedSoundInstance::Ptr& instance : ExtendedSoundManager::Instance()->GetInstances()) {
            // The set holds shared pointers and not bare addresses. An ended instance thus stays
            // allocated, and a new one cannot get its address and be taken for one already seen.
            if (seen.insert(instance).second) names.push_back(instance->GetSound()->GetName().c_str());
        }
        return names;
    }

    std::set<ExtendedSoundInstance::Ptr> seen;
    std::vector<std::string> played;
    KeyListener listener;
};

}  // namespace

TEST_F(AnimationPlaybackTest, ValuesBetweenKeys) {
    // An acc_curve of 100 makes the way grow with the square of the time: at half time 0.5 * 0.5 =
    // 0.25 of the way is done, 25 going up from 0 and 75 going down from 100. With a curve or an
    // initial velocity the end value is still met exactly.
    const struct {
        const char* chunk;
        float progress;
        float x;
    } cases[] = {
        {"{ {time=0, x=0}, {time=1000, x=100} }", 0.25f, 25},
        {"{ {time=0, x=0, acc_curve=100}, {time=1000, x=100} }", 0.5f, 25},
        {"{ {time=0, x=0, acc_curve=100}, {time=1000, x=100} }", 1.0f, 100},
        {"{ {time=0, x=0, init_velocity=150}, {time=1000, x=100} }", 1.0f, 100},
        {"{ {time=0, x=100, acc_curve=100}, {time=1000, x=0} }", 0.5f, 75},
        // No length to move along: the key's value holds.
        {"{ {time=0, x=5, acceleration=3}, {time=1000, x=5} }", 0.5f, 5},
        // Before the first key its value shows.
        {"{ {time=500, x=7}, {time=1000, x=9} }", 0.25f, 7},
    };
    for (const auto& c : cases) {
        // The sequencer is as long as the last key's time, so progress 0.25 stands for 250 ms. In
        // the last case that is before the first key at 500.
        KeyedAnimation::Ptr animation = FromTable(c.chunk, MakeBasicSequencer(1000, 0, true, true));
        animation->GetSequencer()->SetProgress(c.progress);
        animation->Update();
        EXPECT_NEAR(animation->GetValueX(), c.x, 1e-3) << c.chunk << " at " << c.progress;
    }
}

TEST_F(AnimationPlaybackTest, AOneShotEntersItsLastKeyOnceAndHoldsIt) {
    KeyedAnimation::Ptr animation =
        FromTable("{ animation_name='once', {time=0, x=0}, {time=1000, x=100, name='end', sound='medal'} }",
                  Running(1000));
    listener.Watch(*animation);
    // The result is thrown away: the call marks the sounds started so far as seen, so that played
    // holds only those from the run.
    NewSounds();
    // 40 frames reach the end and 20 more follow it. Those must neither enter the last key again
    // nor move the value.
    Play(1500, {animation.get()});
    EXPECT_EQ(animation->GetSequencer()->GetProgress(), 1.0f);
    EXPECT_EQ(animation->GetValueX(), 100.0f);
    EXPECT_EQ(listener.keys, (std::vector<std::string>{"once/end"}));
    EXPECT_EQ(played, (std::vector<std::string>{kMedal}));
    EXPECT_EQ(animation->GetCurrentKey(), 1);
}

TEST_F(AnimationPlaybackTest, EachLoopEntersEveryKeyOnce) {
    KeyedAnimation::Ptr animation = FromTable(
        "{ duration_override=1000, {time=0, sound='hum', name='a'}, {time=500, sound='medal', name='b'} }",
        Running(1000, 0, false));
    // Subscribing comes after construction, so the first entry of key a is heard as a sound but
    // missing from the recorded keys.
    listener.Watch(*animation);
    // Construction entered the first key.
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{kHum}));
    // Stops one frame short of 3000 ms, where a fourth pass would begin. The entries fall at 500,
    // 1000, 1500, 2000 and 2500 ms, which gives b, a, b, a, b. The name "undefined" stands in for
    // the one the table lacks.
    Play(2975, {animation.get()});
    EXPECT_EQ(played, (std::vector<std::string>{kMedal, kHum, kMedal, kHum, kMedal}));
    EXPECT_EQ(listener.keys, (std::vector<std::string>{"undefined/b", "undefined/a", "undefined/b", "undefined/a",
                                                       "undefined/b"}));
}

TEST_F(AnimationPlaybackTest, OnlyTheLastKeyReachedInAnUpdateIsEntered) {
    KeyedAnimation::Ptr animation =
        FromTable("{ {time=0, name='k0'}, {time=100, name='k1'}, {time=200, name='k2'}, {time=300, name='k3'} }",
                  MakeBasicSequencer(300, 0, true, true));
    listener.Watch(*animation);
    // 50 ms lies between k0 and k1, so the first update enters nothing new. The jump to 250 ms
    // then passes both k1 and k2, and k1 is skipped without an event.
    animation->GetSequencer()->SetProgress(50.0f / 300);
    animation->Update();
    animation->GetSequencer()->SetProgress(250.0f / 300);
    animation->Update();
    EXPECT_EQ(listener.keys, (std::vector<std::string>{"undefined/k2"}));
    EXPECT_EQ(animation->GetCurrentKey(), 2);
}

TEST_F(AnimationPlaybackTest, AnUnusedAnimationNeitherAdvancesNorChanges) {
    KeyedAnimation::Ptr animation = FromTable("{ {time=0, x=0}, {time=1000, x=100} }", Running(1000));
    Play(200, {animation.get()});
    EXPECT_NEAR(animation->GetValueX(), 20, 1e-3);
    // An unused animation does not update its sequencer either, so the elapsed time stays at 200
    // through the 300 ms that follow.
    animation->SetUsed(false);
    Play(300, {animation.get()});
    EXPECT_NEAR(animation->GetValueX(), 20, 1e-3);
    EXPECT_EQ(animation->GetSequencer()->GetElapsed(), 200u);
    animation->SetUsed(true);
    // The sequencer counts at most 30 ms of what passed while it was not updated.
    Play(100, {animation.get()});
    // The first of the four frames counts 30 ms in place of the 325 that have passed, and the
    // other three count 25 each: 200 + 30 + 75 = 305. On the way from 0 to 100 over a second that
    // is 30.5.
    EXPECT_EQ(animation->GetSequencer()->GetElapsed(), 305u);
    EXPECT_NEAR(animation->GetValueX(), 30.5f, 1e-3);
}

TEST_F(AnimationPlaybackTest, SeekingToAKeyMovesTheSequencerOnly) {
    KeyedAnimation::Ptr animation = FromTable(
        "{ {time=0, x=0}, {time=750, x=75, name='mid'}, {time=1000, x=100, name='mid'} }",
        MakeBasicSequencer(1000, 0, true, true));
    // An unknown key leaves the progress alone and raises no error.
    animation->SeekToKey("nothing");
    EXPECT_EQ(animation->GetSequencer()->GetProgress(), 0.0f);
    // Two keys share the name and the first one wins: 750 / 1000 = 0.75. The value stays at 0
    // until the next update works it out.
    animation->SeekToKey("mid");
    EXPECT_FLOAT_EQ(animation->GetSequencer()->GetProgress(), 0.75f);
    EXPECT_EQ(animation->GetValueX(), 0.0f);
    animation->Update();
    EXPECT_FLOAT_EQ(animation->GetValueX(), 75.0f);

    // With every key at time 0 there is no time to divide: it seeks 0.
    KeyedAnimation::Ptr single = FromTable("{ {time=0, name='only'} }", MakeBasicSequencer(1000, 0, true, true));
    // Moved off 0 first, so that the 0 expected below can only come from the seek.
    single->GetSequencer()->SetProgress(0.5f);
    single->SeekToKey("only");
    EXPECT_EQ(single->GetSequencer()->GetProgress(), 0.0f);
}

TEST_F(AnimationPlaybackTest, SilentUpdatesFireNothingAndTheKeyStaysEntered) {
    KeyedAnimation::Ptr animation =
        FromTable("{ {time=0}, {time=500, sound='medal', name='k', action_run={'ran = 1'}}, {time=1000} }",
                  Running(1000));
    listener.Watch(*animation);
    NewSounds();
    // Past the key at 500 ms, so the silent update enters it and makes it current without its
    // sound, statement or event.
    animation->GetSequencer()->SetProgress(0.6f);
    animation->Update(true);
    EXPECT_EQ(animation->GetCurrentKey(), 1);
    // These are ordinary updates, from 0.6 to 0.7. The key is current already, so it is not
    // entered a second time and nothing is made up for.
    Play(100, {animation.get()});
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(listener.keys.empty());
    EXPECT_EQ(script->GetGlobalNumber("ran"), 0);
}

// One entered key: its sound, its effect, the commands in the order pause,
// resume, play, use, unuse, the statements, the seeks, then its event.
TEST_F(AnimationPlaybackTest, AnEnteredKeyRunsItsSideEffectsInOrder) {
    // X, W and Z are kept in locals because the commands find only animations that someone besides
    // the registry holds. Play is not given them, so their progress changes through the commands
    // alone.
    KeyedAnimation::Ptr x = FromTable("{ animation_name='X', {time=0}, {time=1000} }", Running(1000));
    KeyedAnimation::Ptr w = FromTable("{ animation_name='W', {time=0}, {time=1000} }", Running(1000));
    KeyedAnimation::Ptr z = FromTable("{ animation_name='Z', {time=0}, {time=1000} }", Running(1000));
    // Away from both 0 and 0.5, so that the 0.5 seen in the event must come from the seek, made
    // after the start.
    w->GetSequencer()->SetProgress(0.9f);
    std::vector<std::string> order;
    EffectList effects;
    // Each list of commands also names an animation that does not exist. Such a name has to be
    // passed over without stopping the commands after it.
    KeyedAnimation::Ptr main = FromTable(
        "{ animation_name='main', {time=0}, {time=100, sound='medal', name='hit',"
        "  particle_effect={script='x = 1', duration=1000},"
        "  action_pause={'X', 'absent'}, action_resume={'X', 'absent'}, action_play={'W', 'absent'},"
        "  action_use={'Z', 'absent'}, action_unuse={'Z', 'absent'},"
        "  action_run={'order = (order or \"\") .. \"run1;\"', 'order = order .. \"run2;\"'},"
        "  action_seek={ {animation_name='W', progress=0.5}, {animation_name='absent', key='k'},"
        "                {animation_name='X', key='nothing'} } } }",
        Running(100), &effects);
    listener.Watch(*main);
    // The event comes last, so everything the key does before it can be checked from inside the
    // callback.
    listener.onKey = [&] {
        order.push_back("event");
        EXPECT_EQ(NewSounds(), (std::vector<std::string>{kMedal}));
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects.front(), main->GetKeys()[1].effect);
        EXPECT_FALSE(effects.front()->GetSequencer()->IsPaused());  // started
        EXPECT_FALSE(x->GetSequencer()->IsPaused());                // paused, then resumed
        EXPECT_FLOAT_EQ(w->GetSequencer()->GetProgress(), 0.5f);  // started, then sought
        EXPECT_FALSE(w->GetSequencer()->IsPaused());
        EXPECT_FALSE(z->IsUsed());                                  // used, then unused
        EXPECT_EQ(script->GetGlobalString("order"), "run1;run2;");
    };
    NewSounds();
    Play(100, {main.get()});
    EXPECT_EQ(listener.keys, (std::vector<std::string>{"main/hit"}));
    // Shows that the callback ran, and only once; otherwise its checks could pass by never being
    // made.
    EXPECT_EQ(order, (std::vector<std::string>{"event"}));
    EXPECT_FALSE(AnimationRegistry::GetInstance().FindAnimation("absent", true));
}

TEST_F(AnimationPlaybackTest, AStopKeyRaisesTheStopFlagAfterItsEvent) {
    KeyedAnimation::Key keys[2];
    keys[1].time = 100;
    keys[1].name = "last";
    keys[1].stop = true;
    KeyedAnimation::Ptr animation = MakeKeyedAnimation(keys, 2, Running(100), "stopper");
    listener.Watch(*animation);
    // Begins as true, so the test also fails if the callback never runs.
    bool stoppedAtEvent = true;
    listener.onKey = [&] { stoppedAtEvent = animation->IsStopped(); };
    Play(100, {animation.get()});
    EXPECT_EQ(listener.keys, (std::vector<std::string>{"stopper/last"}));
    EXPECT_FALSE(stoppedAtEvent);
    EXPECT_TRUE(animation->IsStopped());
}

TEST_F(AnimationPlaybackTest, ConstructionEntersAKeyAtTimeZero) {
    KeyedAnimation::Ptr other = FromTable("{ animation_name='other', {time=0}, {time=1000} }", Running(1000));
    NewSounds();
    // Both keys that matter lie at time 0 in meaning only for the first: it is entered while the
    // animation is being built, so its sound, pause and statement take effect before any update.
    const char* const definition =
        "{ {time=0, x=3, sound='hum', action_pause={'other'}, action_run={'built = 1'},"
        "   particle_effect={script='x = 1', duration=100}}, {time=100} }";
    EffectList effects;
    KeyedAnimation::Ptr animation = FromTable(definition, Running(100), &effects);
    // The effect only goes to an owner's list.
    EXPECT_EQ(effects.size(), 1u);
    // Built without a list, the key still gets its effect, but the owner's list above stays at
    // one.
    EXPECT_TRUE(FromTable(definition, Running(100))->GetKeys()[0].effect);
    EXPECT_EQ(effects.size(), 1u);
    EXPECT_EQ(animation->GetValueX(), 3.0f);
    EXPECT_EQ(animation->GetCurrentKey(), 0);
    // One hum for each of the two animations built from the definition.
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{kHum, kHum}));
    EXPECT_TRUE(other->GetSequencer()->IsPaused());
    EXPECT_EQ(script->GetGlobalNumber("built"), 1);
}

TEST_F(AnimationPlaybackTest, AnimationsSharingASequencerAdvanceItOncePerFrame) {
    const Sequencer::Ptr shared = Running(1000);
    KeyedAnimation::Ptr a = FromTable("{ {time=0, x=0}, {time=1000, x=100} }", shared);
    KeyedAnimation::Ptr b = FromTable("{ {time=0, x=0}, {time=1000, x=10} }", shared);
    // 20 frames with two updates each. A sequencer that moved on every update would stand at 1000
    // and not at 500.
    Play(500, {a.get(), b.get()});
    EXPECT_EQ(shared->GetElapsed(), 500u);
    EXPECT_NEAR(a->GetValueX(), 50, 1e-3);
    EXPECT_NEAR(b->GetValueX(), 5, 1e-3);
}
