#include <gtest/gtest.h>

#include <cmath>

#include "bwlib/core/sound/SoundTestKit.h"
#include "core/sound/TSoundSpooler.h"

using namespace KS50;

namespace {

class Spooler : public SoundPlaybackTest {
protected:
    // The sound thread's work for a lone spooler: volume (and fade), then refill.
    std::function<void()> PassFor(TSoundSpooler& spooler, float mix = 1.0f) {
        return [&spooler, mix] {
            spooler.SetVolume(mix);
            spooler.Update();
        };
    }
};

// Silence for the 0.1 s lead-in, then the whole sound from the first buffer;
// the second finds no data, and the spooler finishes once the first has played.
TEST_F(Spooler, ASoundShorterThanTheFirstBufferPlaysWholeAfterTheLeadIn) {
    boost::shared_ptr<TSoundDataSource> source = CreateSoundDataSource("mono_0_5s", false);
    ASSERT_TRUE(source);
    TSoundSpooler spooler(source, boost::shared_ptr<TSound>(), false);
    spooler.Play(true, 0.0f);
    EXPECT_TRUE(spooler.IsDataExhausted());
    EXPECT_FALSE(spooler.IsFinished());

    int finishedAt = -1;
    const std::function<void()> pass = PassFor(spooler);
    for (int ms = 0; ms < 900 && finishedAt < 0; ms += kStepMs) {
        Run(kStepMs, pass);
        if (spooler.IsFinished()) finishedAt = ms + kStepMs;
    }
    EXPECT_GE(finishedAt, 600);
    EXPECT_LE(finishedAt, 700);
    Run(60, pass);

    const int onset = LoopbackSound::Onset(mMix);
    EXPECT_NEAR(onset, 4410, 100);
    // The tone ends half a second later and nothing follows.
    EXPECT_GT(LoopbackSound::Peak(mMix, onset + 21000, onset + 22000), 1000);
    EXPECT_LT(LoopbackSound::Peak(mMix, onset + 22200, MixFrames()), 100);
}

// 500 mono frames (1000 bytes) of a ramp, repeated: the mix is the same ramp,
// sample for sample, across both buffers and their refills.
TEST_F(Spooler, ALoopOfAThousandBytesRepeatsWithoutAGap) {
    auto value = [](uint32_t frame) { return int16_t(2000 + 40 * int(frame % 500)); };
    boost::shared_ptr<TSoundDataSource> source(new PatternSource(500, 1, value));
    TSoundSpooler spooler(source, boost::shared_ptr<TSound>(), true);
    spooler.Play(true, 0.0f);
    Run(2000, PassFor(spooler));
    EXPECT_FALSE(spooler.IsFinished());
    EXPECT_FALSE(spooler.IsDataExhausted());

    const int onset = LoopbackSound::Onset(mMix);
    ASSERT_GT(onset, 0);
    // The mono source reaches each side at one fixed gain.
    std::vector<double> ratios;
    for (int i = 0; i < 500; ++i) ratios.push_back(mMix[size_t(onset + 500 + i) * 2] / double(value(i)));
    std::sort(ratios.begin(), ratios.end());
    const double gain = ratios[250];
    ASSERT_GT(gain, 0.5);
    int worst = 0;
    for (int frame = onset + 64; frame < MixFrames(); ++frame) {
        const double expected = gain * value(uint32_t(frame - onset));
        worst = std::max(worst, int(std::lround(std::abs(mMix[size_t(frame) * 2] - expected))));
    }
    EXPECT_LE(worst, 4) << "over " << (MixFrames() - onset) << " frames";
}

// The fade clocks run on the facade's timer, so the ramps follow the test's clock.
TEST_F(Spooler, FadesFollowTheTimerAndStopEndsTheSound) {
    TSoundSpooler spooler(ConstantSource(5.0, 20000), boost::shared_ptr<TSound>(), false);
    spooler.SetOwnVolume(0.8f);
    spooler.SetVolume(0.5f);
    spooler.Play(true, 2.0f);
    Run(2400, PassFor(spooler, 0.5f));
    const double full = LevelAt(2400);  // own x mix = 0.4
    ASSERT_GT(full, 4000);
    for (int ms : {240, 510, 1020, 1500, 1980}) {
        EXPECT_NEAR(LevelAt(ms) / full, ms / 2000.0, 0.03) << ms << " ms into the fade-in";
    }

    spooler.Stop(0.5f);
    Run(240, PassFor(spooler, 0.5f));
    EXPECT_FALSE(spooler.IsFinished());
    EXPECT_NEAR(LevelAt(2640) / full, 1.0 - 240 / 500.0, 0.03);
    Run(300, PassFor(spooler, 0.5f));
    EXPECT_TRUE(spooler.IsFinished());
    // (OpenAL ramps a stopped voice down over a few samples.)
    EXPECT_LT(LoopbackSound::Peak(mMix, MsToFrame(2885), MixFrames()), 100);
    // Stopping again finds nothing left.
    spooler.Stop(0.0f);
    spooler.Stop(0.0f);
    EXPECT_TRUE(spooler.IsFinished());
}

TEST_F(Spooler, OwnVolumeIsKeptBetweenNoneAndFull) {
    const struct {
        float own;
        double level;
    } cases[] = {{1.5f, 1.0}, {0.5f, 0.5}, {-0.2f, 0.0}};
    double full = 0;
    for (const auto& c : cases) {
        mMix.clear();
        TSoundSpooler spooler(ConstantSource(1.0, 20000), boost::shared_ptr<TSound>(), false);
        spooler.SetOwnVolume(c.own);
        spooler.Play(true, 0.0f);
        Run(300, PassFor(spooler));
        if (full == 0) full = LevelAt(300);
        EXPECT_NEAR(LevelAt(300) / full, c.level, 0.02) << c.own;
    }
}

TEST_F(Spooler, APositionAtTheEndLeavesNothingToRead) {
    for (float seconds : {1.0f, 7.5f}) {
        TSoundSpooler spooler(ConstantSource(1.0, 20000), boost::shared_ptr<TSound>(), false);
        spooler.SetPosition(0.5f);
        EXPECT_FALSE(spooler.IsDataExhausted());
        spooler.SetPosition(seconds);
        EXPECT_TRUE(spooler.IsDataExhausted()) << seconds;
        spooler.Play(false, 0.0f);
        // Nothing was queued: the spooler is done at once.
        EXPECT_TRUE(spooler.IsFinished()) << seconds;
    }
}

// Without refills both buffers play out and the source stops; the next pass
// queues new data and starts it again.
TEST_F(Spooler, ASourceThatRanDryIsStartedAgain) {
    TSoundSpooler spooler(ConstantSource(5.0, 20000), boost::shared_ptr<TSound>(), false);
    spooler.Play(true, 0.0f);
    Run(2100, [] {});
    EXPECT_GT(LevelAt(1200), 10000);
    EXPECT_LT(LevelAt(2100), 100);
    Run(300, PassFor(spooler));
    EXPECT_GT(LevelAt(2400), 10000);
}

TEST_F(Spooler, PausingHoldsThePlaceAndResumingGoesOnFromIt) {
    auto value = [](uint32_t frame) { return int16_t(1000 + frame / 10); };  // rises with time
    boost::shared_ptr<TSoundDataSource> source(new PatternSource(LoopbackSound::kRate * 3, 1, value));
    TSoundSpooler spooler(source, boost::shared_ptr<TSound>(), false);
    spooler.Play(true, 0.0f);
    Run(600, PassFor(spooler));
    const int before = LevelAt(600);
    spooler.SetPaused(true, 0.0f);
    Run(600, PassFor(spooler));
    EXPECT_LT(LevelAt(1200), 100);
    spooler.SetPaused(false, 0.0f);
    Run(30, PassFor(spooler));
    // 30 ms further into the rising sound, not back at its start.
    EXPECT_GT(LevelAt(1230), before);
    EXPECT_LT(LevelAt(1230), before + 150);
}

}  // namespace
