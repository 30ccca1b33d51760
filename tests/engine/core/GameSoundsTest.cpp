/*
 * Runs the game's sound layer against an engine manager and checks picking, fades, muting,
 * completion events and script calls. Most tests move a hand-driven clock with Frame and Run, in
 * steps of 30 ms unless told otherwise, so volumes and end times can be computed exactly. A played
 * instance sits in the manager's list until a frame after its end removes it, and its event is
 * delivered from those frames. The last test switches to the real clock and a threaded engine.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/lua/TLuaTable.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameSoundKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

class GameSounds : public game_test::GameSoundTest {
protected:
    ExtendedSoundManager& Manager() { return *ExtendedSoundManager::Instance(); }
};

// Hears the completion event.
struct Completion {
    void OnEnded(const ExtendedSoundInstance::Ptr& instance) {
        ++count;
        last = instance;
    }
    // The handler stores a pointer to this object, so the Completion must still exist whenever the
    // sound can end.
    void Watch(const ExtendedSoundInstance::Ptr& instance) {
        Subscribe(instance->GetCompletionEvent(),
                  new ParametricHandler<Completion, const ExtendedSoundInstance::Ptr&>(this, &Completion::OnEnded));
    }
    int count = 0;
    ExtendedSoundInstance::Ptr last;
};

}  // namespace

TEST_F(GameSounds, VariantsArePickedEvenlyAndUnknownNamesPlayNothing) {
    MakeManager();
    std::map<std::string, int> picks;
    // Three variants over 600 plays give 200 expected picks each. The spread of such a draw is
    // about 11.5, so a tolerance of 45 is nearly four times that, and the fixed seed in
    // MakeManager makes the outcome repeatable.
    for (int i = 0; i < 600; ++i) {
        ExtendedSoundInstance::Ptr played = PlaySoundFromDatabase("click", false, 1.0f, 0, 0);
        ASSERT_TRUE(played);
        ++picks[played->GetSound()->GetName().c_str()];
        played->Stop();
    }
    ASSERT_EQ(picks.size(), 3u);
    for (const auto& pick : picks) EXPECT_NEAR(pick.second, 200, 45) << pick.first;
    EXPECT_EQ(picks.count("sfx/click1.ogg?group=0"), 1u);

    EXPECT_FALSE(PlaySoundFromDatabase("missing", false, 1.0f, 0, 0));
    EXPECT_FALSE(PlaySoundFromDatabase("nothing", false, 1.0f, 0, 0));
    // A name can be known and still play nothing, so HasSound does not promise that
    // PlaySoundFromDatabase returns an instance.
    EXPECT_TRUE(Manager().HasSound("nothing"));
    EXPECT_FALSE(Manager().HasSound("Click"));
}

TEST_F(GameSounds, AFadeInRisesLinearlyOnTheCurrentClock) {
    MakeManager();
    ExtendedSoundInstance::Ptr played = PlaySoundFromDatabase("hum", true, 1.0f, 988, 100);
    ASSERT_TRUE(played);
    EXPECT_EQ(played->GetTag(), 988u);
    EXPECT_FLOAT_EQ(played->GetAppliedVolume(), 0.0f);
    // Frames of 30 ms against a 100 ms fade give 0.3, 0.6 and 0.9. The fourth would be 1.2 and is
    // held at 1. The 0.85 below scales all of them.
    const float expected[] = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    for (float share : expected) {
        Frame();
        EXPECT_NEAR(played->GetAppliedVolume(), 0.85f * share, 1e-5f);
    }
}

TEST_F(GameSounds, AFadeOutTurnsAFadeInRoundAndEndsTheSound) {
    MakeManager();
    ExtendedSoundInstance::Ptr played = PlaySoundFromDatabase("hum", true, 1.0f, 0, 1000);
    // Twenty frames of 20 ms reach 400 of 1000 ms, so the fade-in stands at 0.4 when it is
    // interrupted.
    for (int i = 0; i < 20; ++i) Frame(20);
    EXPECT_NEAR(played->GetAppliedVolume(), 0.85f * 0.4f, 1e-4f);

    // The fade-out starts from the 0.4 reached, not from full volume, and falls at one full volume
    // per 1000 ms. After 210 ms that leaves 0.4 - 0.21 = 0.19.
    played->FadeOut(1000);
    Run(210);
    EXPECT_NEAR(played->GetAppliedVolume(), 0.85f * 0.19f, 1e-3f);
    played->FadeOut(100);  // ignored while fading out
    Run(210);
    EXPECT_FLOAT_EQ(played->GetAppliedVolume(), 0.0f);
    // At 420 ms the volume has already reached zero, 400 ms after the fade-out began, yet the
    // instance is still running. Silence alone does not end it; it has ended by 1020 ms.
    EXPECT_FALSE(played->HasEnded());
    Run(600);
    EXPECT_TRUE(played->HasEnded());
    EXPECT_TRUE(Manager().GetInstances().empty());
}

TEST_F(GameSounds, MutedSoundsPlaySilentlyAndFireTheirEventOnceOnTime) {
    MakeManager();
    Manager().SetMuted(true);
    EXPECT_FLOAT_EQ(engine->GetVolumeUnlocked(-1), 0.0f);
    ExtendedSoundInstance::Ptr played = PlaySoundFromDatabase("medal", false, 1.0f, 0, 0);
    ASSERT_TRUE(played && played->GetEngineInstance());
    Completion completion;
    completion.Watch(played);
    Frame();
    EXPECT_FLOAT_EQ(played->GetAppliedVolume(), 0.0f);
    // With the first frame this makes 450 ms, still before the end, and the next 90 ms bring it to
    // 540. A muted sound thus keeps its normal length, so whatever waits for its event is not
    // released early.
    Run(420);
    EXPECT_FALSE(played->HasEnded());
    Run(90);
    EXPECT_TRUE(played->HasEnded());
    EXPECT_EQ(completion.count, 1);
    EXPECT_EQ(completion.last, played);
    Run(90);
    EXPECT_EQ(completion.count, 1);
    EXPECT_TRUE(Manager().GetInstances().empty());
}

// The event may drop the last reference to the instance it is fired with.
TEST_F(GameSounds, ASubscriberMayDropTheLastReference) {
    MakeManager();
    struct Dropper {
        void OnEnded(const ExtendedSoundInstance::Ptr& instance) {
            // Dropping the subscriber's reference before reading the argument shows that the one
            // firing the event must hold the instance for the whole call.
            kept.reset();
            volume = instance->GetVolume();
        }
        ExtendedSoundInstance::Ptr kept;
        float volume = -1.0f;
    } dropper;
    dropper.kept = PlaySoundFromDatabase("medal", false, 0.5f, 0, 0);
    Subscribe(dropper.kept->GetCompletionEvent(),
              new ParametricHandler<Dropper, const ExtendedSoundInstance::Ptr&>(&dropper, &Dropper::OnEnded));
    Run(600);
    EXPECT_FALSE(dropper.kept);
    EXPECT_FLOAT_EQ(dropper.volume, 0.5f);
}

TEST_F(GameSounds, StartsPastTheEndVolumesAndAMissingManager) {
    ExtendedSound::Ptr sound = ExtendedSound::Create("sfx/click1.ogg", false, svtActionSounds);
    // The value matters further down, where a start offset of 500 lands exactly on the end.
    EXPECT_EQ(sound->GetDurationMs(), 500u);
    // Without the manager a sound plays nothing.
    ExtendedSoundInstance::Ptr silent = sound->Play(false, 1.0f, 0, 0, 0);
    // Play on a sound hands back an instance that has already ended, whereas the lookup by name
    // returns null, so callers of the two need different checks.
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->HasEnded());
    EXPECT_FALSE(PlaySoundFromDatabase("click", false, 1.0f, 0, 0));

    MakeManager();
    // Starting at the end yields an ended instance that stays listed until the next frame. Its
    // completion event does not fire, so nothing may wait for it.
    ExtendedSoundInstance::Ptr late = sound->Play(false, 1.0f, 0, 0, 500);
    EXPECT_TRUE(late->HasEnded());
    Completion completion;
    completion.Watch(late);
    EXPECT_EQ(Manager().GetInstances().size(), 1u);
    Frame();
    EXPECT_TRUE(Manager().GetInstances().empty());
    EXPECT_EQ(completion.count, 0);

    ExtendedSoundInstance::Ptr played = sound->Play(false, 0.5f, 0, 0, 100);
    EXPECT_TRUE(sound->IsPlayedBy(*played));
    EXPECT_FALSE(ExtendedSound::Create("sfx/click2.ogg", false, svtActionSounds)->IsPlayedBy(*played));
    // The two sounds differ in their second argument and still count as the same, while a
    // different file does not.
    EXPECT_TRUE(sound->IsSameSound(*ExtendedSound::Create("sfx/click1.ogg", true, svtActionSounds)));
    EXPECT_NEAR(played->GetAppliedVolume(), 0.425f, 1e-6f);
    // Setting 0.5 again must leave 0.5 * 0.85 = 0.425. A volume multiplied onto the old one would
    // give 0.2125.
    played->SetVolume(0.5f);
    EXPECT_NEAR(played->GetAppliedVolume(), 0.425f, 1e-6f);
    played->SetVolume(1.0f);
    EXPECT_NEAR(played->GetAppliedVolume(), 0.85f, 1e-6f);
    // The group volume replaces the earlier 0.85 instead of multiplying it, so an instance at 1.0
    // goes to 0.5 at once, without a frame in between.
    Manager().SetGroupVolume(svtActionSounds, 0.5f);
    EXPECT_NEAR(played->GetAppliedVolume(), 0.5f, 1e-6f);
    played->Stop();
    EXPECT_TRUE(played->HasEnded());
}

TEST_F(GameSounds, MissingFilesAndNamesDefinedTwiceAreFatal) {
    EXPECT_EQ(FatalMessageOf([] { ExtendedSound::Create("sfx/none.ogg", false, svtRewards); }),
              "Unable to open sound file 'sfx/none.ogg?group=5'");
    EXPECT_EQ(FatalMessageOf([] { MakeExtendedSound("music/none.ogg", 1, 1); }),
              "Unable to open sound file 'music/none.ogg?group=1'");

    script->DoLuaString("twice = { door = { 'sfx/click1.ogg' } }");
    std::unique_ptr<KS50::TLuaTable> table(script->GetGlobalTable("twice"));
    SoundDatabase database;
    // The first load succeeds. Loading the same table into the same database under another group
    // is fatal, so names must be unique across groups.
    database.Load(*table, svtActionSounds);
    EXPECT_TRUE(database.Contains("door"));
    EXPECT_EQ(FatalMessageOf([&] { database.Load(*table, svtRewards); }),
              "Name 'door' used more than once for single sound database");
}

TEST_F(GameSounds, PlayFromDatabaseReadsMissingArgumentsAsNothing) {
    MakeManager();
    // The missing volume is read as 0, so the sound does start and is listed, but cannot be heard.
    script->DoLuaString("play_from_database('hum', true)");
    ASSERT_EQ(Manager().GetInstances().size(), 1u);
    ExtendedSoundInstance::Ptr quiet = Manager().GetInstances().back();
    EXPECT_FLOAT_EQ(quiet->GetVolume(), 0.0f);
    EXPECT_FLOAT_EQ(quiet->GetAppliedVolume(), 0.0f);
    EXPECT_FALSE(quiet->HasEnded());

    // A negative tag and a negative fade time both count as 0. Taken as unsigned they would become
    // huge, and the sound would hardly ever rise.
    script->DoLuaString("play_from_database('hum', false, 1, -3, -5)");
    ASSERT_EQ(Manager().GetInstances().size(), 2u);
    ExtendedSoundInstance::Ptr played = Manager().GetInstances().back();
    EXPECT_EQ(played->GetTag(), 0u);
    EXPECT_NEAR(played->GetAppliedVolume(), 0.85f, 1e-6f);  // no fade-in
    script->DoLuaString("play_from_database()");
    EXPECT_EQ(Manager().GetInstances().size(), 2u);
}

// Volumes and fades from the main thread while the engine's sound thread
// refills and mixes.
TEST_F(GameSounds, FadingSoundsBesideTheSoundThread) {
    KS50::TPlatformData::SetTimeSource(nullptr);
    // The old manager is destroyed before the new one is built. A single reset with the new object
    // would construct it while the old one still existed.
    engine.reset();
    engine.reset(new KS50::TSoundManager(&LoopbackSound::Open, true));
    MakeManager();
    std::vector<ExtendedSoundInstance::Ptr> playing;
    for (int i = 0; i < 4; ++i) playing.push_back(PlaySoundFromDatabase(i % 2 ? "hum" : "intro", true, 1.0f, 0, 200));
    for (int pass = 0; pass < 20; ++pass) {
        // Each pass renders 10 ms of sound and then sleeps 10 ms, which keeps the loopback roughly
        // level with the real clock.
        LoopbackSound::Render(LoopbackSound::kRate * 10 / 1000);
        Manager().RefreshInstances();
        engine->Tick();
        if (pass == 10) playing[0]->FadeOut(50);
        KS50::TPlatform::Sleep(10);
    }
    // Even indexes play intro, odd ones hum. Instance 0 was given a 50 ms fade-out at pass 10 and
    // has about 90 ms of sleeps to finish it, which leaves instance 2 as the one intro still
    // counted.
    EXPECT_EQ(Manager().GetDuckingCount(), 1);
    for (const ExtendedSoundInstance::Ptr& instance : playing) instance->Stop();
    EXPECT_EQ(Manager().GetDuckingCount(), 0);
}
