/*
 * Plays TSound assets into a captured mix and checks which asset a name resolves to, how a failed
 * load shows, when a callback hears the end and when an instance is killed or cut off. Tests that
 * need files under their own names put the fixtures in place before InitFileSystem(). Run() then
 * moves playback on and extends the mix, and the tests call DispatchCallBacks() themselves to
 * collect end events. Levels, peaks and the onset are read back from the mix, so their positions
 * depend on the time run so far.
 */
#include <gtest/gtest.h>

#include "bwlib/core/sound/SoundTestKit.h"
#include "core/assets/TLoader.h"
#include "core/sound/TMemDataSource.h"
#include "core/sound/TSound.h"

using namespace KS50;

namespace {

class Sounds : public SoundPlaybackTest {};

TEST_F(Sounds, OptionsMakeAssetsOfTheirOwnForOneFile) {
    PutFixture("mono_0_5s.ogg", "click.ogg");
    PutFixture("stereo_2_5s.ogg", "theme.ogg");
    InitFileSystem();

    // The option text is part of the asset's identity: one file asked for under two names gives
    // two assets, while the same full name gives the same asset again. Both pointers are held so
    // that the comparisons are between live objects.
    boost::shared_ptr<TSound> grouped = TSound::Get("click.ogg?group=3,inmemory", true);
    boost::shared_ptr<TSound> plain = TSound::Get("click.ogg", true);
    ASSERT_TRUE(grouped && plain);
    EXPECT_NE(grouped, plain);
    EXPECT_EQ(grouped, TSound::Get("click.ogg?group=3,inmemory", true));
    EXPECT_EQ(grouped->GetGroup(), 3);
    EXPECT_TRUE(grouped->IsInMemory());
    EXPECT_TRUE(dynamic_cast<TMemDataSource*>(grouped->GetDataSource().get()));
    EXPECT_EQ(plain->GetGroup(), 0);
    EXPECT_FALSE(plain->IsInMemory());
    EXPECT_TRUE(dynamic_cast<TOggDataSource*>(plain->GetDataSource().get()));
    EXPECT_EQ(std::string(grouped->GetFileName().c_str()), "click.ogg");

    // The extension may be left out; the asset is known by the whole name only.
    boost::shared_ptr<TSound> theme = TSound::Get("theme?group=1", true);
    ASSERT_TRUE(theme);
    EXPECT_EQ(std::string(theme->GetFileName().c_str()), "theme.ogg");
    EXPECT_EQ(theme->GetGroup(), 1);
    EXPECT_NEAR(theme->GetDuration(), 2.5f, 0.001f);
    EXPECT_EQ(mAssets->FindAsset("theme?group=1"), theme);
    EXPECT_FALSE(mAssets->FindAsset("theme.ogg"));

    // Neither an empty name nor a name without a file yields a sound, and neither writes to the
    // log, which is checked after both.
    EXPECT_FALSE(TSound::Get("", true));
    EXPECT_FALSE(TSound::Get("missing?group=2", true));
    EXPECT_TRUE(mLog->Get().empty());
}

TEST_F(Sounds, TheAssetManagerLoadsOggAndSpxNamesAsSounds) {
    RegisterSoundCreators();
    PutFixture("mono_0_5s.ogg", "sfx/door.ogg");
    PutFixture("mono_0_5s.ogg", "voice.spx");
    InitFileSystem();
    mAssets->ServiceLoader();

    // Queued for the loader.
    boost::shared_ptr<TSound> door = TAsset::GetCast<TSound>(mAssets->LoadAsset("sfx/door", false, false));
    boost::shared_ptr<TSound> voice = TAsset::GetCast<TSound>(mAssets->LoadAsset("voice.spx", false, false));
    ASSERT_TRUE(door && voice);
    // Waits up to about a second (500 x 2 ms) for the second request to leave kNotLoaded. The
    // check on door right after it relies on the earlier request having been served by then.
    for (int i = 0; i < 500 && voice->GetLoadState() == TAsset::kNotLoaded; ++i) TPlatformData::Sleep(2);
    EXPECT_EQ(door->GetLoadState(), TAsset::kLoaded);
    EXPECT_EQ(std::string(door->GetFileName().c_str()), "sfx/door.ogg");
    // No data source reads this extension: the sound fails to load, once.
    EXPECT_FALSE(voice->Play(false));
    EXPECT_EQ(voice->GetDuration(), 0.0f);
    // Play() and GetDuration() both ran after the failure, yet the log holds a single line, so
    // neither tried to load the file again.
    EXPECT_EQ(mLog->Get(), std::vector<std::string>{"TSound Loader: No valid sound file found: voice.spx"});
    // The creators were registered through a static interface rather than on mAssets, so both are
    // cleared here to keep them out of later tests.
    TAssetManager::RegisterCreator("ogg", nullptr);
    TAssetManager::RegisterCreator("spx", nullptr);
}

TEST_F(Sounds, ASoundThatIsNotOggFailsOnceAndNeverPlays) {
    PutFixture("not_ogg.ogg", "bad.ogg");
    InitFileSystem();
    mAssets->ServiceLoader();
    boost::shared_ptr<TSound> bad = TSound::Get("bad", true);
    ASSERT_TRUE(bad);
    // Three attempts leave one pair of messages in the log: the failed state is remembered and the
    // file is not opened again.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(bad->Play(false)) << i;
    EXPECT_EQ(bad->GetLoadState(), TAsset::kLoadFailed);
    EXPECT_EQ(mLog->Get(), (std::vector<std::string>{"OGG file could not be opened",
                                                     "TSound Loader: No valid sound file found: bad.ogg"}));
    EXPECT_EQ(mManager->GetInstanceCount(), 0);
}

TEST_F(Sounds, ACallbackSetAfterTheLastReadStillHearsTheEnd) {
    boost::shared_ptr<TSound> sound = TSound::Get("mono_0_5s", true);
    boost::shared_ptr<TSoundInstance> instance = sound->Play(false);
    ASSERT_TRUE(instance);
    ASSERT_TRUE(instance->IsDataExhausted());  // all of it went into the first buffer
    RecordingCallBack callBack;
    instance->SetCallBack(&callBack);
    EXPECT_EQ(instance->GetCallBack(), &callBack);

    // The clip lasts half a second: no event at 450 ms, one by 540 ms, and no second one after 300
    // ms more.
    Run(450);
    mManager->DispatchCallBacks();
    EXPECT_TRUE(callBack.events.empty());
    Run(90);
    mManager->DispatchCallBacks();
    EXPECT_EQ(callBack.events, (TEvents{{instance.get(), 1}}));
    Run(300);
    mManager->DispatchCallBacks();
    EXPECT_EQ(callBack.events.size(), 1u);
    EXPECT_EQ(mManager->GetInstanceCount(), 0);
}

TEST_F(Sounds, ACallbackHearsTheEndOfAStreamOnce) {
    boost::shared_ptr<TSoundInstance> instance = TSound::Get("stereo_1_5s", true)->Play(false);
    ASSERT_TRUE(instance);
    RecordingCallBack callBack;
    instance->SetCallBack(&callBack);
    for (int ms = 0; ms < 2100; ms += kStepMs) {
        Run(kStepMs);
        if (ms % 60 == 0) mManager->DispatchCallBacks();
        // ms is the time before this step, so an event may first show up in the step that begins
        // at 1440 ms, just short of the stream's 1.5 s.
        if (ms < 1440) {
            EXPECT_TRUE(callBack.events.empty()) << ms;
        }
    }
    EXPECT_EQ(callBack.events, (TEvents{{instance.get(), 1}}));
    const int onset = LoopbackSound::Onset(mMix);
    EXPECT_NEAR(onset, 4410, 100);
    // 1.5 s at 44100 frames a second is 66150 frames: still loud just before that point, silent
    // shortly after it.
    EXPECT_GT(LoopbackSound::Peak(mMix, onset + 65000, onset + 66000), 1000);
    EXPECT_LT(LoopbackSound::Peak(mMix, onset + 66400, MixFrames()), 100);
}

// A one-shot sound outside group 0 whose asset nobody holds is killed once its
// data has been read; group 0 sounds play to their end, and loops keep their
// sound alive.
TEST_F(Sounds, WithWarnOnDeadSoundAnUnheldSoundIsKilled) {
    // Set before MakeManager() so that the new manager starts with the setting in place.
    TPlatform::SetConfig("warnondeadsound", "1");
    MakeManager(&LoopbackSound::Open);
    const struct {
        const char* name;
        bool loop;
        bool killed;
    } cases[] = {
        {"mono_0_5s?group=3", false, true},
        {"mono_0_5s", false, false},
        // Any group but 0, the one next to it and below it too.
        {"mono_0_5s?group=1", false, true},
        {"mono_0_5s?group=-1", false, true},
        {"loop_1000_bytes?group=3", true, false},
    };
    for (const auto& c : cases) {
        LogCapture::Clear();
        // The pointer from Get() is a temporary that is gone after this statement. The test keeps
        // only the instance, which is what leaves the asset without an outside owner.
        boost::shared_ptr<TSoundInstance> instance = TSound::Get(c.name, true)->Play(c.loop);
        ASSERT_TRUE(instance) << c.name;
        // One step is enough for the kill, because the half-second clip is read whole into the
        // first buffer.
        Run(kStepMs);
        EXPECT_EQ(instance->IsStopped(), c.killed) << c.name;
        EXPECT_EQ(mManager->GetInstanceCount(), c.killed ? 0 : 1) << c.name;
        if (c.killed) {
            const std::string line = str::sprintf("TSoundInstance[%p:mono_0_5s.ogg]::IsDonePlaying() notices no "
                                                  "owner - calls Kill.",
                                                  static_cast<void*>(instance.get()))
                                         .c_str();
            EXPECT_EQ(mLog->Get(), std::vector<std::string>{line});
            continue;
        }
        // 900 ms outlasts the clip, so the one-shot leaves the manager by itself. IsStopped()
        // stays false because a natural end is not a stop.
        Run(900);
        EXPECT_EQ(mManager->GetInstanceCount(), c.loop ? 1 : 0) << c.name;
        EXPECT_FALSE(instance->IsStopped()) << c.name;
        EXPECT_TRUE(mLog->Get().empty()) << c.name;
        instance->Stop(0.0f);
        Run(kStepMs);
    }
}

TEST_F(Sounds, PausingAStoppedInstanceThatFadesOutCutsItOff) {
    boost::shared_ptr<TSoundInstance> instance = TSound::Get("stereo_2_5s", true)->Play(false);
    Run(600);
    instance->Stop(1.0f);
    Run(300);
    EXPECT_GT(LevelAt(900), 2000);
    // Only 300 ms of the one-second fade have passed. Pausing drops the rest, and the instance
    // counts as finished before any further Run().
    instance->SetPaused(true);
    EXPECT_TRUE(instance->IsFinished());
    Run(60);
    // The window opens 5 ms after the pause at 900 ms, leaving room for the voice to ramp down.
    EXPECT_LT(LoopbackSound::Peak(mMix, MsToFrame(905), MixFrames()), 100);
    instance->SetPaused(false);  // stopped is final
    Run(60);
    EXPECT_LT(LevelAt(1020), 100);
}

}  // namespace
