#pragma once

#include "engine/visualitem/Sequencer.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

// The sequencer. An update advances by the clock time since the previous
// one, at most 30 ms, times the speed. A looping sequencer counts a loop each
// time elapsed passes duration + pause and reads progress 1 during the pause;
// with a loop limit it turns one-shot once that many loops are done. A
// one-shot run ends when elapsed reaches the duration: it pauses there (or
// at 0 with rewind) and fires its end event.
class BasicSequencer : public Sequencer {
public:
    void SetSpeed(float speed) override { mSpeed = speed; }
    void Pause() override { mPaused = true; }
    // Continues from where it stood; paused time is never counted.
    void Resume() override;
    bool IsPaused() const override { return mPaused; }
    // One-shot only: to the end, paused, without events.
    void SkipToEnd() override;
    void SetProgress(float progress) override;
    // From 0, running, at speed 1, and updated at once.
    void Start() override;
    void Update() override;
    // Fatal for a type that has no clock.
    void SetClock(ClockStack::ClockType type) override;
    float GetProgress() const override;
    uint32_t GetElapsed() const override;
    uint32_t GetLoopCount() const override { return mLoopCount; }
    void SetLoopCount(uint32_t count) override { mLoopCount = count; }
    bool IsFinished() const override;
    bool IsOneShot() const override { return mOneShot; }
    // A limit other than 0 makes the sequencer loop.
    void SetLoopLimit(uint32_t limit) override;
    uint32_t GetDuration() const override { return mDuration; }
    bool GetOneShot() const { return mOneShot; }

private:
    friend boost::shared_ptr<Sequencer> MakeBasicSequencer(uint32_t, uint32_t, bool, bool);
    friend boost::shared_ptr<Sequencer> MakeBasicSequencerFromTable(KS50::TLuaTable&, uint32_t);

    BasicSequencer(uint32_t duration, uint32_t pauseBetweenLoops, bool oneShot, bool paused,
                   const boost::shared_ptr<PausableClock>& clock, uint32_t lastReading);
    void End();

    uint32_t mDuration;
    uint32_t mPauseBetweenLoops;
    bool mOneShot;
    bool mRewind = false;
    bool mPaused;
    float mSpeed = 1.0f;
    boost::shared_ptr<PausableClock> mClock;
    // Wider than a reading: a looping period may pass 2^32 ms.
    uint64_t mElapsed = 0;
    uint32_t mLoopCount = 0;
    uint32_t mLastReading;
    uint32_t mLoopLimit = 0;
};

// Bound to the clock stack's current clock, reading it from now.
boost::shared_ptr<Sequencer> MakeBasicSequencer(uint32_t duration, uint32_t pauseBetweenLoops, bool oneShot,
                                                bool paused);
// From the keys "animation_duration", "numbered_loop", "time_between_animations"
// (milliseconds and a count, 0 when absent), "one_shot" and "rewind". A
// negative duration or pause is fatal.
boost::shared_ptr<Sequencer> MakeBasicSequencerFromTable(KS50::TLuaTable& table, uint32_t lastReading);

}  // namespace lantern_works
