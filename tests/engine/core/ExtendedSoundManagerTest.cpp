/*
 * Drives the sound manager through its singleton and checks which music track plays, how loud it
 * is, and how voice-overs lower it. The fixture builds a manager and runs one frame; a test then
 * makes a call, lets game time pass with Run (milliseconds) or Frame, and reads back the current
 * instance, its applied volume or the music factor. Much of what is tested shows only after time
 * has passed, so the order of calls and the lengths of the runs are part of each test. The last
 * tests cover taking the manager down and building it from broken sound scripts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <lua.hpp>

#include "engine/core/GameSoundKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

class SoundManager : public game_test::GameSoundTest {
protected:
    void SetUp() override {
        GameSoundTest::SetUp();
        MakeManager();
        Frame();
    }
    // Dereferences the singleton, so it must not be used once Destroy() has run.
    ExtendedSoundManager& Manager() { return *ExtendedSoundManager::Instance(); }
    ExtendedSoundInstance::Ptr Music() { return Manager().GetMusicInstance(); }
    // A missing instance reads as "(none)", so the pauses between tracks can be compared like
    // track names.
    std::string Track() { return Music() ? Music()->GetSound()->GetName().c_str() : "(none)"; }
};

}  // namespace

TEST_F(SoundManager, AOneTrackPackagePausesBetweenPlaysAndTheFirstOfOneNameIsKept) {
    Manager().SetMusicPackage("menu");
    EXPECT_EQ(std::string(Manager().GetCurrentPackageName().c_str()), "menu");
    // The pause ends between 4800 and 5100 ms: still silence here, the track after 300 more.
    Run(4800);
    EXPECT_EQ(Track(), "(none)");
    Run(300);
    EXPECT_EQ(Track(), "music/theme.ogg?group=1");
    const ExtendedSoundInstance::Ptr first = Music();
    Run(1560);
    EXPECT_TRUE(first->HasEnded());
    EXPECT_EQ(Track(), "(none)");
    // The pause is counted afresh from the end of the track, so the same two runs fit again.
    Run(4800);
    EXPECT_EQ(Track(), "(none)");
    Run(300);
    EXPECT_EQ(Track(), "music/theme.ogg?group=1");
    // The same track name, but each play has an instance of its own.
    EXPECT_NE(Music(), first);
}

TEST_F(SoundManager, ThreeTracksNeverRepeatAndTwoTakeTurns) {
    Manager().SetMusicPackage("chapter");
    Frame();
    std::vector<std::string> played{Track()};
    for (int i = 0; i < 40; ++i) {
        // One millisecond of fade is over by the next frame, which also brings in the next track.
        Manager().StopMusic(1);
        Frame();
        played.push_back(Track());
        EXPECT_NE(played[played.size() - 2], played.back());
    }
    // Taking turns between a and b would pass the check above, so each of the three must also turn
    // up among the 41 names.
    for (const char* track : {"music/a.ogg?group=1", "music/b.ogg?group=1", "music/c.ogg?group=1"}) {
        EXPECT_NE(std::find(played.begin(), played.end(), track), played.end()) << track;
    }

}

// The package already playing, again: the other of two tracks cross-fades in.
TEST_F(SoundManager, TheSamePackageAgainCrossFadesToTheOtherOfTwoTracks) {
    Manager().SetMusicPackage("duo");
    Frame();
    const ExtendedSoundInstance::Ptr old = Music();
    EXPECT_EQ(Track(), "music/a.ogg?group=1");
    Run(300);
    Manager().SetMusicPackage("duo");
    // The switch needs no frame: the new instance is current as soon as the call returns.
    EXPECT_EQ(Track(), "music/b.ogg?group=1");
    Run(990);
    // 990 ms is about half of a two-second fade, so both tracks stand near 0.85 * 0.5 = 0.425.
    EXPECT_NEAR(Music()->GetAppliedVolume(), 0.85f * 0.5f, 0.02f);
    EXPECT_NEAR(old->GetAppliedVolume(), 0.85f * 0.5f, 0.02f);
    Run(1050);
    // 990 + 1050 = 2040 ms, just past the end of the fade.
    EXPECT_TRUE(old->HasEnded());
}

TEST_F(SoundManager, APickedTrackThatIsPlayingGoesOnAndPeriodesAreClamped) {
    Manager().SetMusicPackage("quiet");  // a periode of -20 reads as 0
    Frame();
    const ExtendedSoundInstance::Ptr playing = Music();
    ASSERT_TRUE(playing);
    Manager().SetMusicPackage("menu");
    // The pick for "menu" is the track already playing, so the instance is kept and not started
    // over.
    EXPECT_EQ(Music(), playing);
    Frame();
    EXPECT_NEAR(playing->GetAppliedVolume(), 0.85f, 1e-6f);

    // Unknown: nothing changes and nothing is printed.
    TPlatformTestEnv::Log().clear();
    Manager().SetMusicPackage("nowhere");
    EXPECT_EQ(std::string(Manager().GetCurrentPackageName().c_str()), "menu");
    EXPECT_EQ(Music(), playing);
    EXPECT_TRUE(TPlatformTestEnv::Log().empty());
}

TEST_F(SoundManager, SuspendingTheMusicFadesItOutAndResumingPicksAgain) {
    Manager().SetMusicPackage("chapter");
    Frame();
    const ExtendedSoundInstance::Ptr first = Music();
    Run(300);
    Manager().SuspendMusic(true);
    Run(990);
    EXPECT_NEAR(first->GetAppliedVolume(), 0.85f * 0.5f, 0.02f);
    Manager().SuspendMusic(false);
    // Resuming does not turn the fading instance round; another one is started beside it.
    ASSERT_NE(Music(), first);
    Frame();
    // 0.85 * 0.015 is about 0.013, and the tolerance of 0.01 still rules out silence: the new
    // track has just begun to fade in.
    EXPECT_NEAR(Music()->GetAppliedVolume(), 0.85f * 0.015f, 0.01f);

    // One track: it comes back only after the fading one has gone and the pause has passed.
    Manager().SetMusicPackage("quiet");
    Run(2100);
    const ExtendedSoundInstance::Ptr theme = Music();
    ASSERT_TRUE(theme);
    Run(300);
    Manager().SuspendMusic(true);
    Manager().SuspendMusic(false);
    // With a single track there is no other to pick, so the fading instance stays the current one.
    EXPECT_EQ(Music(), theme);
    Run(1230);
    EXPECT_TRUE(theme->HasEnded());
    // One frame is enough, since the pause of "quiet" is 0.
    Frame();
    ASSERT_TRUE(Music());
    EXPECT_NE(Music(), theme);
}

TEST_F(SoundManager, GroupVolumesReachTheEngineOnlyWhenTheyChange) {
    for (int group = 0; group < svtGroupCount; ++group) EXPECT_FLOAT_EQ(engine->GetVolumeUnlocked(group), 0.85f);
    // Set behind the manager's back: a call with the 0.85 it already holds must leave this 0.3
    // alone, and 0.5 must get through.
    engine->SetGroupVolume(svtRewards, 0.3f);
    Manager().SetGroupVolume(svtRewards, 0.85f);
    EXPECT_FLOAT_EQ(engine->GetVolumeUnlocked(svtRewards), 0.3f);
    Manager().SetGroupVolume(svtRewards, 0.5f);
    EXPECT_FLOAT_EQ(engine->GetVolumeUnlocked(svtRewards), 0.5f);
    EXPECT_FLOAT_EQ(Manager().GetVolume(svtRewards), 0.5f);
}

TEST_F(SoundManager, DuckingMovesAQuarterPerSecond) {
    Manager().CountDuckingSound(true);
    Run(2010);
    // 1 - 2.01 * 0.25 = 0.4975.
    EXPECT_NEAR(Manager().GetMusicFactor(), 0.5f, 0.01f);
    EXPECT_NEAR(Manager().GetVolume(svtMusic), 0.85f * Manager().GetMusicFactor(), 1e-6f);
    Manager().CountDuckingSound(false);
    Run(1500);
    // Back up at the same rate: about 0.5 + 1.5 * 0.25 = 0.875. The next 600 ms would pass 1,
    // where the factor stops.
    EXPECT_NEAR(Manager().GetMusicFactor(), 0.875f, 0.01f);
    Run(600);
    EXPECT_FLOAT_EQ(Manager().GetMusicFactor(), 1.0f);
}

// However a voice-over ends, the music comes back.
TEST_F(SoundManager, AVoiceOverDucksTheMusicUntilItEnds) {
    ExtendedSoundInstance::Ptr voice = PlaySoundFromDatabase("intro", true, 1.0f, 0, 0);
    EXPECT_EQ(Manager().GetDuckingCount(), 1);
    EXPECT_FALSE(PlaySoundFromDatabase("medal", false, 1.0f, 0, 0) == nullptr);
    // "medal" plays but is no voice-over, so the count stays.
    EXPECT_EQ(Manager().GetDuckingCount(), 1);
    Run(3300);
    // 3.3 s at a quarter per second would lead to 0.175; the factor stops at 0.25.
    EXPECT_FLOAT_EQ(Manager().GetMusicFactor(), 0.25f);
    voice->Stop();
    // A second Stop must not take the voice off the count again.
    voice->Stop();
    EXPECT_EQ(Manager().GetDuckingCount(), 0);
    Run(3060);
    EXPECT_FLOAT_EQ(Manager().GetMusicFactor(), 1.0f);

    voice = PlaySoundFromDatabase("intro", true, 1.0f, 0, 0);
    voice->FadeOut(100);
    Run(90);
    // At 90 of the 100 ms the voice is still fading and still counts.
    EXPECT_EQ(Manager().GetDuckingCount(), 1);
    Run(60);
    EXPECT_TRUE(voice->HasEnded());
    EXPECT_EQ(Manager().GetDuckingCount(), 0);

    // Played with false, it runs out by itself, the third way to end.
    voice = PlaySoundFromDatabase("intro", false, 1.0f, 0, 0);
    Run(540);
    EXPECT_TRUE(voice->HasEnded());
    EXPECT_EQ(Manager().GetDuckingCount(), 0);
}

TEST_F(SoundManager, DestroyUnbindsStopsAndLeavesTheTaskList) {
    KS50::TTask* task = &Manager();
    ASSERT_TRUE(platform->RemoveTask(task));  // listed; handed back
    platform->AddTask(task);
    ExtendedSoundInstance::Ptr hum = PlaySoundFromDatabase("hum", true, 1.0f, 0, 0);
    // The task pointer was taken earlier because Manager() has nothing to dereference after this.
    ExtendedSoundManager::Destroy();
    EXPECT_FALSE(ExtendedSoundManager::Instance());
    EXPECT_TRUE(hum->HasEnded());
    EXPECT_FALSE(platform->RemoveTask(task));
    lua_getglobal(script->GetRootState(), "play_from_database");
    EXPECT_TRUE(lua_isnil(script->GetRootState(), -1));
    lua_pop(script->GetRootState(), 1);
}

TEST_F(SoundManager, BrokenConfigurations) {
    // Without a result table there is nothing to play.
    Put("scripts/common_sounds.lua", "return 5");
    MakeManager();
    EXPECT_FALSE(Manager().HasSound("click"));
    EXPECT_FALSE(PlaySoundFromDatabase("click", false, 1.0f, 0, 0));

    Put("scripts/common_sounds.lua", "return { music_lists = { { name = 'a' }, 5 } }");
    EXPECT_EQ(FatalMessageOf([] { ExtendedSoundManager::Create(); }), "Empty entry within table found");
    Put("scripts/common_sounds.lua",
        "return { action_sounds = { door = { 'sfx/click1.ogg' } }, voiceovers = { door = { 'vo/intro.ogg' } } }");
    // Names are shared between the tables: one 'door' in each of two is already a duplicate.
    EXPECT_EQ(FatalMessageOf([] { ExtendedSoundManager::Create(); }),
              "Name 'door' used more than once for single sound database");
}
