#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bwlib/core/sound/SoundFixtures.h"
#include "core/assets/TAssetManager.h"
#include "core/foundation/TPlatform.h"
#include "core/sound/TOggDataSource.h"
#include "core/sound/TSoundInstance.h"
#include "core/sound/TSoundManager.h"
#include "platform/TPlatformData.h"
#include "support/LogCapture.h"
#include "support/LoopbackSound.h"

// Decoded sound made up by a function of the frame index, for exact checks.
class PatternSource : public KS50::TSoundDataSource {
public:
    using TSampleFn = std::function<int16_t(uint32_t frame)>;
    PatternSource(uint32_t frames, uint32_t channels, TSampleFn sample)
        : mFrames(frames), mChannels(channels), mSample(std::move(sample)) {}

    uint32_t Read(void* destination, uint32_t offset, uint32_t count) override {
        const uint64_t size = GetSize();
        if (offset >= size) return 0;
        const uint32_t n = uint32_t(std::min<uint64_t>(count, size - offset)) & ~1u;
        int16_t* out = static_cast<int16_t*>(destination);
        for (uint32_t i = 0; i < n / 2; ++i) out[i] = mSample((offset / 2 + i) / mChannels);
        return n;
    }
    uint64_t GetSize() override { return uint64_t(mFrames) * mChannels * 2; }
    uint32_t GetSampleRate() override { return LoopbackSound::kRate; }
    uint32_t GetChannels() override { return mChannels; }
    double GetDuration() override { return double(mFrames) / LoopbackSound::kRate; }

private:
    uint32_t mFrames;
    uint32_t mChannels;
    TSampleFn mSample;
};

using TEvents = std::vector<std::pair<KS50::TSoundInstance*, int>>;

// Keeps every notification it hears: the instance and the kind.
class RecordingCallBack : public KS50::TSoundCallBack {
public:
    void OnSoundEvent(const boost::shared_ptr<KS50::TSoundInstance>& instance, int kind) override {
        events.push_back({instance.get(), kind});
    }
    TEvents events;
};

inline boost::shared_ptr<PatternSource> ConstantSource(double seconds, int16_t value) {
    return boost::shared_ptr<PatternSource>(
        new PatternSource(uint32_t(seconds * LoopbackSound::kRate), 1, [value](uint32_t) { return value; }));
}

// A facade whose timer the test drives, an asset manager, the Ogg builder,
// the fixtures in the data folder and a sound manager on the loopback device
// without its thread: tests run the thread's pass and the mix by hand.
class SoundPlaybackTest : public SoundFileTest {
protected:
    static constexpr int kStepMs = 30;
    static constexpr int kStepFrames = LoopbackSound::kRate * kStepMs / 1000;

    void SetUp() override {
        SoundFileTest::SetUp();
        KS50::RegisterOggDataSource();
        for (const char* name : {"mono_0_5s.ogg", "stereo_1_5s.ogg", "stereo_2_5s.ogg", "loop_1000_bytes.ogg",
                                 "not_ogg.ogg"}) {
            PutFixture(name, name);
        }
        KS50::TPlatformData::SetTimeSource(&Now);
        NowUs() = 1000000;
        mPlatform.reset(new KS50::TPlatform(nullptr));  // scans the data folder
        mPlatform->GetTimer();                          // fixes the timer's origin
        mAssets.reset(new KS50::TAssetManager());
        mLog.reset(new LogCapture());
        MakeManager(&LoopbackSound::Open);
    }

    void TearDown() override {
        mManager.reset();
        mAssets.reset();
        mLog.reset();
        mPlatform.reset();
        KS50::TPlatformData::SetTimeSource(nullptr);
        KS50::TOggDataSourceBuilder::SetKeepUncompressed(false);
        SoundFileTest::TearDown();
    }

    void MakeManager(KS50::TSoundDeviceOpener opener) {
        mManager.reset();
        mManager.reset(new KS50::TSoundManager(opener, false));
    }

    static uint64_t& NowUs() {
        static uint64_t now = 0;
        return now;
    }
    static uint64_t Now() { return NowUs(); }
    static void Advance(int ms) { NowUs() += uint64_t(ms) * 1000u; }

    // ms of time in steps of 30: the clock moves, the sound thread's pass
    // runs (or pass, when given), then that much of the mix is rendered and kept.
    void Run(int ms, const std::function<void()>& pass = nullptr) {
        for (int done = 0; done < ms; done += kStepMs) {
            Advance(kStepMs);
            if (pass) {
                pass();
            } else {
                mManager->UpdateInstances();
            }
            const std::vector<int16_t> chunk = LoopbackSound::Render(kStepFrames);
            mMix.insert(mMix.end(), chunk.begin(), chunk.end());
        }
    }
    int MixFrames() const { return int(mMix.size() / 2); }
    int MsToFrame(int ms) const { return ms * LoopbackSound::kRate / 1000; }
    // The level of the last 200 frames rendered before ms (of the mix).
    int LevelAt(int ms) const { return LoopbackSound::Peak(mMix, MsToFrame(ms) - 200, MsToFrame(ms)); }

    std::unique_ptr<KS50::TPlatform> mPlatform;
    std::unique_ptr<KS50::TAssetManager> mAssets;
    std::unique_ptr<KS50::TSoundManager> mManager;
    std::unique_ptr<LogCapture> mLog;
    std::vector<int16_t> mMix;
};
