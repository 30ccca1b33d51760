/*
 * Tests how the sound manager delivers notifications, combines volumes, pauses, stops groups,
 * works without a device and runs beside its own thread. Except in the last test, time is faked
 * and the sound thread's work is done by hand: Run advances the clock in 30 ms steps, calls
 * UpdateInstances and renders that much of the loopback mix, whose level the tests then measure.
 * Notifications take another path, waiting in the manager until the test calls DispatchCallBacks
 * or Tick. The last test switches to real time and real threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "bwlib/core/sound/SoundTestKit.h"
#include "core/foundation/TClock.h"
#include "core/sound/TSound.h"

using namespace KS50;

namespace {

class SoundManager : public SoundPlaybackTest {
protected:
    // Gives an empty pointer when the sound cannot be had. The TSound handle is dropped on return,
    // so the instance has to play on without the caller holding it.
    boost::shared_ptr<TSoundInstance> Play(const char* name, bool loop = false, float fadeIn = 0.0f) {
        boost::shared_ptr<TSound> sound = TSound::Get(name, true);
        return sound ? sound->Play(loop, fadeIn) : boost::shared_ptr<TSoundInstance>();
    }
};

TEST_F(SoundManager, NotificationsAreDeliveredOnEverySecondFrame) {
    boost::shared_ptr<TSoundInstance> instance = Play("stereo_2_5s", true);
    RecordingCallBack callBack;
    std::vector<size_t> delivered;
    for (int frame = 1; frame <= 4; ++frame) {
        // One notification is posted per frame, but delivery comes in pairs: nothing in frame 1,
        // both in frame 2, nothing in frame 3, and two more in frame 4. Posted with time 0, they
        // arrive as kind 0.
        mManager->PostCallBack({instance, &callBack, 0});
        mManager->Tick();
        delivered.push_back(callBack.events.size());
    }
    EXPECT_EQ(delivered, (std::vector<size_t>{0, 2, 2, 4}));
    ASSERT_FALSE(callBack.events.empty());
    EXPECT_EQ(callBack.events[0], std::make_pair(instance.get(), 0));
}

// The end time is read on the instance's clock, which stands still while the
// instance is paused.
TEST_F(SoundManager, AnEndNotificationWaitsForTheInstancesClock) {
    boost::shared_ptr<TSoundInstance> instance = Play("stereo_2_5s", true);
    RecordingCallBack callBack;
    Advance(2800);
    mManager->PostCallBack({instance, &callBack, 3000});
    // The instance's clock starts these steps at 2800 and goes to 2950, stays there through the
    // 500 ms of pause, then reaches 2990 and 3000. Only the last step meets the posted time, and
    // the event arrives as kind 1.
    const struct {
        int advanceMs;
        bool pause;
        size_t delivered;
    } steps[] = {{0, false, 0}, {150, false, 0}, {0, true, 0}, {500, true, 0}, {40, false, 0}, {10, false, 1}};
    for (const auto& step : steps) {
        mManager->SetPaused(step.pause);
        Advance(step.advanceMs);
        // Called directly because Tick delivers only on every second frame, which would blur the
        // exact moment.
        mManager->DispatchCallBacks();
        EXPECT_EQ(callBack.events.size(), step.delivered) << "at clock " << instance->GetClock()->GetTime();
    }
    ASSERT_EQ(callBack.events.size(), 1u);
    EXPECT_EQ(callBack.events[0], std::make_pair(instance.get(), 1));
    EXPECT_EQ(mManager->GetPendingCount(), 0);
}

TEST_F(SoundManager, ADestroyedCallbackHearsNothing) {
    boost::shared_ptr<TSoundInstance> instance = Play("stereo_2_5s", true);
    RecordingCallBack* callBack = new RecordingCallBack();
    RecordingCallBack other;
    instance->SetCallBack(callBack);
    mManager->PostCallBack({instance, callBack, 0});
    mManager->PostCallBack({instance, &other, 0});
    // Destroying the callback must clear the instance's pointer to it and drop its queued entry.
    // The entry for the other callback, on the same instance, must survive.
    delete callBack;
    EXPECT_EQ(instance->GetCallBack(), nullptr);
    mManager->DispatchCallBacks();
    EXPECT_EQ(other.events.size(), 1u);
    EXPECT_EQ(mManager->GetPendingCount(), 0);
}

TEST_F(SoundManager, VolumesAreMasterTimesGroup) {
    EXPECT_EQ(mManager->GetVolume(7), 1.0f);
    mManager->SetMasterVolume(0.5f);
    mManager->SetGroupVolume(2, 0.5f);
    mManager->SetGroupVolume(-1, 0.3f);
    // Group 7 was never set and counts as 1, giving 0.5 * 1. Group 2 gives 0.5 * 0.5 = 0.25. Group
    // -1 gives 0.5 * 0.3 = 0.15 from GetVolume, but GetVolumeUnlocked leaves its 0.3 out and
    // returns 0.5.
    const struct {
        int group;
        float locked;
        float unlocked;
    } cases[] = {{7, 0.5f, 0.5f}, {2, 0.25f, 0.25f}, {-1, 0.15f, 0.5f}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(mManager->GetVolume(c.group), c.locked) << c.group;
        EXPECT_FLOAT_EQ(mManager->GetVolumeUnlocked(c.group), c.unlocked) << c.group;
    }
}

TEST_F(SoundManager, VolumeChangesReachThePlayingInstances) {
    boost::shared_ptr<TSoundInstance> instance = Play("stereo_2_5s?group=3", true);
    Run(600);
    const double full = LevelAt(600);
    // The checks below are ratios to this level, so it has to be well above silence.
    ASSERT_GT(full, 5000);
    mManager->SetGroupVolume(3, 0.5f);
    // 60 ms are two passes of UpdateInstances, and the level is taken from the last 200 frames,
    // after the change has settled. Each halving multiplies: 0.5, 0.25, then 0.125 with the
    // instance's own volume.
    Run(60);
    EXPECT_NEAR(LevelAt(660) / full, 0.5, 0.03);
    mManager->SetMasterVolume(0.5f);
    Run(60);
    EXPECT_NEAR(LevelAt(720) / full, 0.25, 0.03);
    instance->SetVolume(0.5f);
    Run(60);
    EXPECT_NEAR(LevelAt(780) / full, 0.125, 0.03);
}

TEST_F(SoundManager, PausingTwiceNeedsOneResume) {
    boost::shared_ptr<TSoundInstance> a = Play("stereo_2_5s", true);
    boost::shared_ptr<TSoundInstance> b = Play("mono_0_5s?group=2", true);
    Run(300);
    mManager->SetPaused(true);
    // Pauses are not counted, so the single resume below must wake both instances.
    mManager->SetPaused(true);
    EXPECT_TRUE(a->IsPaused() && b->IsPaused());
    Run(300);
    EXPECT_LT(LevelAt(600), 100);
    mManager->SetPaused(false);
    EXPECT_FALSE(a->IsPaused() || b->IsPaused());
    Run(60);
    EXPECT_GT(LevelAt(660), 5000);
    EXPECT_EQ(mManager->GetInstanceCount(), 2);
}

TEST_F(SoundManager, StopAllStopsOneGroupOrEvery) {
    boost::shared_ptr<TSoundInstance> four = Play("stereo_2_5s?group=4", true);
    boost::shared_ptr<TSoundInstance> other = Play("mono_0_5s", true);
    // Without a fade the stop takes effect at once: the instance is finished and out of the count
    // before any UpdateInstances pass. A group of -1 stops every group.
    mManager->StopAll(4);
    EXPECT_TRUE(four->IsStopped());
    EXPECT_TRUE(four->IsFinished());
    EXPECT_FALSE(other->IsStopped());
    EXPECT_EQ(mManager->GetInstanceCount(), 1);
    mManager->StopAll(-1);
    EXPECT_TRUE(other->IsStopped());
    EXPECT_EQ(mManager->GetInstanceCount(), 0);
}

// A sound started while everything is paused begins, from its start and with
// its fade-in, when the manager resumes.
TEST_F(SoundManager, ASoundStartedWhilePausedBeginsOnResume) {
    mManager->SetPaused(true);
    boost::shared_ptr<TSoundInstance> instance = Play("stereo_2_5s", false, 1.0f);
    ASSERT_TRUE(instance);
    EXPECT_TRUE(instance->IsPaused());
    Run(600);
    // An onset of -1 means no sound was found in the mix so far.
    EXPECT_EQ(LoopbackSound::Onset(mMix), -1);
    EXPECT_EQ(instance->GetClock()->GetTime(), 0u);
    EXPECT_EQ(mManager->GetInstanceCount(), 1);

    mManager->SetPaused(false);
    Run(1500);
    EXPECT_NEAR(LoopbackSound::Onset(mMix), MsToFrame(600) + 4410, 100);
    EXPECT_NEAR(instance->GetClock()->GetTime(), 1500u, 1u);
    // The mix includes the 600 ms of paused silence. 1100 ms is thus 500 ms after the resume,
    // halfway through the one-second fade, and 2100 ms is well past it, hence the ratio of 0.5.
    EXPECT_NEAR(LevelAt(1100) / double(LevelAt(2100)), 0.5, 0.05);
}

// No device: one log line, silence, and everything else as with sound.
TEST_F(SoundManager, WithoutADeviceSoundsEndSilentlyOnTime) {
    // The fixture's capture is released first; the new one must be in place before the manager
    // tries to open a device.
    mLog.reset();
    LogCapture log;
    MakeManager(&LoopbackSound::OpenNothing);
    EXPECT_EQ(log.Get(), std::vector<std::string>{"OpenSoundDevice: no sound device could be opened; sound stays silent."});

    boost::shared_ptr<TSoundInstance> once = Play("mono_0_5s");
    boost::shared_ptr<TSoundInstance> looped = Play("loop_1000_bytes", true);
    ASSERT_TRUE(once && looped);
    RecordingCallBack callBack;
    once->SetCallBack(&callBack);
    looped->SetCallBack(&callBack);
    // With no device a single pass drops both instances from the count, though the end of the
    // first is still to be notified.
    mManager->UpdateInstances();
    EXPECT_EQ(mManager->GetInstanceCount(), 0);

    // The sound lasts 500 ms: at 450 nothing may arrive, at 510 its end does. The second dispatch
    // shows that it comes only once, and the looped sound reports no end.
    Advance(450);
    mManager->DispatchCallBacks();
    EXPECT_TRUE(callBack.events.empty());
    Advance(60);
    mManager->DispatchCallBacks();
    mManager->DispatchCallBacks();
    EXPECT_EQ(callBack.events, (TEvents{{once.get(), 1}}));

    mManager->SetPaused(true);
    mManager->SetPaused(false);
    mManager->SetMasterVolume(0.5f);
    // Stopping a sound that has already ended, like the pause and volume calls above, must add no
    // log line.
    once->Stop(0.5f);
    EXPECT_EQ(log.Get().size(), 1u);
}

// The sound thread runs while the main thread plays, stops, pauses, changes
// volumes and attaches and detaches callbacks, and a third thread mixes.
TEST_F(SoundManager, TheSoundThreadRunsBesideTheMainThread) {
    TPlatformData::SetTimeSource(nullptr);
    // Reset separately, because reset(new ...) alone would build the new manager while the old one
    // still exists.
    mManager.reset();
    mManager.reset(new TSoundManager(&LoopbackSound::Open, true));

    std::atomic<bool> done{false};
    std::thread mixer([&done] {
        while (!done.load()) {
            LoopbackSound::Render(4410);
            TPlatform::Sleep(5);
        }
    });

    boost::shared_ptr<TSound> sounds[] = {TSound::Get("mono_0_5s?group=1", true), TSound::Get("stereo_1_5s", true),
                                          TSound::Get("loop_1000_bytes?group=2", true)};
    std::vector<boost::shared_ptr<TSoundInstance>> playing;
    std::unique_ptr<RecordingCallBack> callBacks[2] = {std::make_unique<RecordingCallBack>(),
                                                      std::make_unique<RecordingCallBack>()};
    size_t heard = 0;
    for (int i = 0; i < 120; ++i) {
        boost::shared_ptr<TSoundInstance> instance = sounds[i % 3]->Play(i % 3 == 2, (i % 4) * 0.05f);
        instance->SetCallBack(callBacks[i % 2].get());
        playing.push_back(instance);
        // The index i / 2 is always valid, since playing already holds i + 1 entries. The instance
        // it picks may have ended or been stopped already, which Stop has to accept.
        if (i % 5 == 0) playing[size_t(i) / 2]->Stop(0.1f * (i % 2));
        if (i % 7 == 0) playing[size_t(i) / 3]->SetCallBack(nullptr);
        if (i % 11 == 0) mManager->SetPaused(true);
        if (i % 11 == 3) mManager->SetPaused(false);
        if (i % 13 == 0) {
            // The events are counted before the callback is replaced. Instances may still refer to
            // the old object, so its destruction must detach it while the sound thread is running.
            heard += callBacks[0]->events.size();
            callBacks[0].reset(new RecordingCallBack());
        }
        mManager->SetGroupVolume(i % 3, 0.5f + 0.005f * i);
        playing[size_t(i) / 4]->SetVolume(0.5f);
        if (i % 17 == 0) mManager->StopAll(2);
        mManager->Tick();
        TPlatform::Sleep(5);
    }
    mManager->SetPaused(false);
    // Looped sounds would not end by themselves, so their group is stopped in each pass while the
    // others play out. The limit of 300 passes keeps a stuck instance from hanging the test.
    for (int i = 0; i < 300 && mManager->GetInstanceCount() > 0; ++i) {
        mManager->StopAll(2);
        mManager->Tick();
        TPlatform::Sleep(5);
    }
    heard += callBacks[0]->events.size() + callBacks[1]->events.size();
    EXPECT_EQ(mManager->GetInstanceCount(), 0);
    EXPECT_GT(heard, 0u);

    // The mixer is joined before the manager goes, so nothing renders during its destruction. The
    // checks above are EXPECTs, which do not return early; leaving with the thread unjoined would
    // end the process.
    done.store(true);
    mixer.join();
    mManager.reset();
}

}  // namespace
