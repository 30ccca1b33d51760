/*
 * Checks the registry that keeps animations by name and carries their state over from one
 * animation of a name to the next. Making an animation registers it, and any state saved under its
 * name, a paused flag and a progress, is put on its sequencer. An animation that only the registry
 * still holds is stale: looking it up, purging or destroying the registry saves its state in the
 * game state and drops it. Commands by name act on a live animation, while stored commands change
 * the saved state for one that registers later.
 */
#include <cmath>
#include <limits>
#include <string>

#include "AnimationTestKit.h"
#include "support/LogCapture.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

// A show or hide half from a progress, running or paused.
struct HalfCase {
    float progress;
    bool paused;
    // What the call returns: true when it left the animation as it was, false when it set it
    // going.
    bool nothingDone;
    float after;
};

class AnimationRegistryTest : public game_test::AnimationTest {
protected:
    // Bound when the fixture is built, which happens anew for each test. After Destroy the
    // registry has to be fetched again through GetInstance.
    AnimationRegistry& registry = AnimationRegistry::GetInstance();

    // Two keys over a second, registered under name.
    KeyedAnimation::Ptr Named(const std::string& name, const Sequencer::Ptr& sequencer) {
        // The value runs from 0 to 1 over the second, so it equals the progress and the two can be
        // compared with the same number.
        KeyedAnimation::Key keys[2];
        keys[1].time = 1000;
        keys[1].x = 1;
        keys[1].name = "end";
        return MakeKeyedAnimation(keys, 2, sequencer, name.c_str());
    }
    // Started first and paused last, so a paused one still has the progress asked for.
    static Sequencer::Ptr At(float progress, bool paused) {
        Sequencer::Ptr s = Running(1000);
        s->SetProgress(progress);
        if (paused) s->Pause();
        return s;
    }
    static AnimationState Saved(const char* name) {
        // Filled with values that no test saves, so a lookup that writes nothing cannot pass for a
        // real state. In a saved state the first number is 1 for paused and 0 for running, and the
        // second is the progress.
        AnimationState state(99, -1.0f);
        EXPECT_TRUE(GameState::Instance().GetAnimationState(name, state)) << name;
        return state;
    }
    static bool HasSaved(const char* name) {
        AnimationState state;
        return GameState::Instance().GetAnimationState(name, state);
    }
};

}  // namespace

TEST_F(AnimationRegistryTest, AStaleAnimationIsSavedWhenLookedUpAndItsStateGoesToTheNextOfItsName) {
    Named("D", At(0.3f, true));  // held by the registry alone
    EXPECT_EQ(registry.GetEntries().count("D"), 1u);
    // The lookup itself notices that nobody else holds D: it saves paused at 0.3, removes the
    // entry and returns null.
    EXPECT_FALSE(registry.FindAnimation("D", true));
    EXPECT_EQ(registry.GetEntries().count("D"), 0u);
    EXPECT_EQ(Saved("D"), AnimationState(1, 0.3f));

    // Asks to run from 0, but the state saved under the name wins over the sequencer that was
    // passed in.
    KeyedAnimation::Ptr next = Named("D", At(0.0f, false));
    EXPECT_TRUE(next->GetSequencer()->IsPaused());
    EXPECT_FLOAT_EQ(next->GetSequencer()->GetProgress(), 0.3f);
    EXPECT_EQ(registry.FindAnimation("D", false), next);
}

TEST_F(AnimationRegistryTest, ASecondAnimationOfANameTakesOverWhereTheLiveOneStands) {
    KeyedAnimation::Ptr first = Named("D", At(0.4f, false));
    // Asks for paused at 0.9 and gets running at 0.4 from the first one, which is still alive.
    // From here on the name leads to the second.
    KeyedAnimation::Ptr second = Named("D", At(0.9f, true));
    EXPECT_FALSE(second->GetSequencer()->IsPaused());
    EXPECT_FLOAT_EQ(second->GetSequencer()->GetProgress(), 0.4f);
    EXPECT_EQ(registry.FindAnimation("D", true), second);
    EXPECT_EQ(Saved("D"), AnimationState(0, 0.4f));
}

TEST_F(AnimationRegistryTest, CommandsForAnimationsNotLoadedApplyWhenTheyRegister) {
    // No animation L exists yet, so the command goes into the saved state and waits there. When L
    // registers, it overrides the running 0.6 it was made with.
    registry.StoreStateCommand("L", "rewindandpause");
    EXPECT_EQ(Saved("L"), AnimationState(1, 0.0f));
    KeyedAnimation::Ptr later = Named("L", At(0.6f, false));
    EXPECT_TRUE(later->GetSequencer()->IsPaused());
    EXPECT_EQ(later->GetSequencer()->GetProgress(), 0.0f);
}

TEST_F(AnimationRegistryTest, StoredCommandsChangeTheSavedState) {
    // Resume and pause change only the flag, rewind only the progress, and the two remaining known
    // commands set both. A word that is no command, such as jump, leaves the state as it was.
    const struct {
        const char* command;
        AnimationState before;
        AnimationState after;
    } cases[] = {
        {"resume", {1, 0.7f}, {0, 0.7f}},         {"pause", {0, 0.7f}, {1, 0.7f}},
        {"rewind", {1, 0.7f}, {1, 0.0f}},         {"rewindandpause", {0, 0.7f}, {1, 0.0f}},
        {"restart", {1, 0.7f}, {0, 0.0f}},        {"jump", {1, 0.7f}, {1, 0.7f}},
    };
    for (const auto& c : cases) {
        // Each case writes its own starting state over what the case before it left.
        GameState::Instance().SetAnimationState("A", c.before.first, c.before.second);
        registry.StoreStateCommand("A", c.command);
        EXPECT_EQ(Saved("A"), c.after) << c.command;
    }
    // Any command makes an entry, from (running, 0).
    registry.StoreStateCommand("fresh", "jump");
    EXPECT_EQ(Saved("fresh"), AnimationState(0, 0.0f));
}

TEST_F(AnimationRegistryTest, ANamelessOrUndefinedAnimationIsNeverFound) {
    // Both are held in locals, so the empty registry is due to their names and not to their being
    // stale.
    KeyedAnimation::Ptr undefined = Named("undefined", At(0, false));
    KeyedAnimation::Ptr nameless = Named("", At(0, false));
    EXPECT_TRUE(registry.GetEntries().empty());
    EXPECT_FALSE(registry.FindAnimation("undefined", true));
    // With false a missing name is a fatal error, with true it gives null.
    EXPECT_EQ(FatalMessageOf([&] { registry.FindAnimation("undefined", false); }),
              "Can not locate animation with name undefined");
    EXPECT_EQ(FatalMessageOf([&] { registry.FindAnimation("Missing", false); }),
              "Can not locate animation with name Missing");
}

TEST_F(AnimationRegistryTest, PurgeSavesAndDropsOnlyTheStale) {
    KeyedAnimation::Ptr live = Named("live", At(0.5f, false));
    // The returned pointer is dropped at the end of the statement, which leaves the registry as
    // the only holder and makes the animation stale.
    Named("stale1", At(0.25f, true));
    Named("stale2", At(0.75f, false));
    registry.PurgeStale();
    EXPECT_EQ(registry.GetEntries().size(), 1u);
    EXPECT_EQ(registry.FindAnimation("live", true), live);
    EXPECT_EQ(Saved("stale1"), AnimationState(1, 0.25f));
    EXPECT_EQ(Saved("stale2"), AnimationState(0, 0.75f));
    EXPECT_FALSE(HasSaved("live"));
}

TEST_F(AnimationRegistryTest, FlaggedSavesOnlyTheFlaggedAndAllSavesEvery) {
    KeyedAnimation::Ptr flagged = Named("flagged", At(0.5f, true));
    KeyedAnimation::Ptr plain = Named("plain", At(0.25f, false));
    // The flag alone decides here: both animations are live, and the plain one is saved only by
    // the call for all states.
    flagged->SetSaveState(true);
    registry.SaveFlaggedStates();
    EXPECT_EQ(Saved("flagged"), AnimationState(1, 0.5f));
    EXPECT_FALSE(HasSaved("plain"));
    registry.SaveAllStates();
    EXPECT_EQ(Saved("plain"), AnimationState(0, 0.25f));
}

TEST_F(AnimationRegistryTest, DestroySavesTheStaleAndDropsTheLiveUnsaved) {
    KeyedAnimation::Ptr live = Named("live", At(0.5f, false));
    Named("stale", At(0.25f, true));
    AnimationRegistry::Destroy();
    EXPECT_EQ(Saved("stale"), AnimationState(1, 0.25f));
    EXPECT_FALSE(HasSaved("live"));
    // The registry has let go of its reference, yet the animation lives on through this local.
    EXPECT_EQ(live.use_count(), 1);
    // A fresh registry after it.
    EXPECT_TRUE(AnimationRegistry::GetInstance().GetEntries().empty());
}

TEST_F(AnimationRegistryTest, CommandsByNameReachLiveAnimationsOnly) {
    KeyedAnimation::Ptr a = Named("a", At(0.5f, true));
    EXPECT_TRUE(registry.ResumeAnimation("a"));
    EXPECT_FALSE(a->GetSequencer()->IsPaused());
    EXPECT_TRUE(registry.PauseAnimation("a"));
    EXPECT_TRUE(a->GetSequencer()->IsPaused());
    EXPECT_TRUE(registry.SeekAnimation("a", 0.25f));
    EXPECT_FLOAT_EQ(a->GetSequencer()->GetProgress(), 0.25f);
    EXPECT_TRUE(registry.SeekAnimationToKey("a", "end"));
    EXPECT_EQ(a->GetSequencer()->GetProgress(), 1.0f);
    // The seek before this left the progress at 1, so the 0 below shows that starting also
    // rewinds.
    EXPECT_TRUE(registry.StartAnimation("a"));
    EXPECT_FALSE(a->GetSequencer()->IsPaused());
    EXPECT_EQ(a->GetSequencer()->GetProgress(), 0.0f);
    registry.SetAnimationUsed("a", false);
    EXPECT_FALSE(a->IsUsed());

    // Nothing is registered as b, and each command reports that by returning false instead of
    // raising an error.
    for (bool result : {registry.StartAnimation("b"), registry.PauseAnimation("b"), registry.ResumeAnimation("b"),
                        registry.SeekAnimation("b", 0.5f), registry.SeekAnimationToKey("b", "end")}) {
        EXPECT_FALSE(result);
    }
    registry.SetAnimationUsed("b", false);
    EXPECT_TRUE(registry.GetEntries().count("a"));
}

TEST_F(AnimationRegistryTest, TheShowHalfPlaysTheFirstHalf) {
    // The animation shows from 0 to 0.5 and hides from 0.5 to 1, so both halves mirror each other
    // about the middle. Hiding at 0.8 turns round to 1 - 0.8 = 0.2, which looks the same and goes
    // on towards shown. A paused 0.5 is the shown state, with nothing left to do.
    const HalfCase cases[] = {
        {0.5f, true, true, 0.5f},    // already shown
        {0.8f, false, false, 0.2f},  // hiding: turns round
        {0.3f, false, false, 0.0f},  // showing: from the start
        {0.8f, true, false, 0.0f},   // paused past the middle
    };
    for (const auto& c : cases) {
        KeyedAnimation::Ptr a = Named("show", At(c.progress, c.paused));
        EXPECT_EQ(registry.PatternHalfAnimShow("show"), c.nothingDone) << c.progress;
        // The sequencer counts whole milliseconds: 1 - 0.8 lands on 199.
        EXPECT_NEAR(a->GetSequencer()->GetProgress(), c.after, 2e-3) << c.progress;
        // An animation that was acted on ends up running; the one left alone stays paused.
        EXPECT_EQ(a->GetSequencer()->IsPaused(), c.nothingDone) << c.progress;
        // No update is made here, so the call itself has to bring the value in line with the new
        // progress.
        EXPECT_NEAR(a->GetValueX(), c.after, 2e-3);
    }
    // A name that is not registered counts as nothing done.
    EXPECT_TRUE(registry.PatternHalfAnimShow("absent"));
}

TEST_F(AnimationRegistryTest, TheHideHalfPlaysTheSecondHalf) {
    // Showing at 0.3 turns round to 1 - 0.3 = 0.7, and the other cases that act go on from the
    // middle. Paused close to the start, as at 0.05, counts as never shown and is left alone,
    // whereas paused at 0.2 does not.
    const HalfCase cases[] = {
        {0.05f, true, true, 0.05f},  // never shown
        {1.0f, false, true, 1.0f},   // finished
        {0.5f, true, false, 0.5f},   // shown: on from the middle
        {0.3f, false, false, 0.7f},  // still showing: turns round
        {0.6f, false, false, 0.5f},  // already hiding
        {0.2f, true, false, 0.5f},   // paused before the middle
    };
    for (const auto& c : cases) {
        KeyedAnimation::Ptr a = Named("hide", At(c.progress, c.paused));
        EXPECT_EQ(registry.PatternHalfAnimHide("hide"), c.nothingDone) << c.progress;
        EXPECT_NEAR(a->GetSequencer()->GetProgress(), c.after, 2e-3) << c.progress;
        // The flag is checked only after an action, because the cases left alone differ: one is
        // paused and the other, at the end, is not.
        if (!c.nothingDone) {
            EXPECT_FALSE(a->GetSequencer()->IsPaused()) << c.progress;
        }
    }
    EXPECT_TRUE(registry.PatternHalfAnimHide("absent"));
}

TEST_F(AnimationRegistryTest, ASavedProgressThatIsNoNumberRestoresAsZero) {
    // The flag is sound even though the progress is not a number, so it is still restored and only
    // the progress becomes 0. Otherwise the bad number would pass on into the value at the next
    // update.
    GameState::Instance().SetAnimationState("N", 1, std::numeric_limits<float>::quiet_NaN());
    KeyedAnimation::Ptr a = Named("N", At(0.5f, false));
    EXPECT_TRUE(a->GetSequencer()->IsPaused());
    EXPECT_EQ(a->GetSequencer()->GetProgress(), 0.0f);
    a->Update();
    EXPECT_EQ(a->GetValueX(), 0.0f);
}

TEST_F(AnimationRegistryTest, AStatementWithoutAWindowScriptIsLoggedAndSkipped) {
    LogCapture log;
    // This fixture has no window script. The call returns true all the same, so only the log tells
    // that the statement did not run.
    EXPECT_TRUE(registry.RunScript("x = 1"));
    EXPECT_EQ(log.Count("AnimationRegistry: no window script to run \"x = 1\""), 1);
}
