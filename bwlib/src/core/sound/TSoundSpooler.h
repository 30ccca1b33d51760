#pragma once

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <deque>
#include <memory>

#include "core/foundation/TMutex.h"

namespace KS50 {

class TClock;
class TSound;
class TSoundCallBack;
class TSoundDataSource;
class TSoundInstance;

// One timed volume ramp on a clock of its own, started when it is made. Real
// time: pausing the sound does not hold it.
class TSoundFade {
public:
    TSoundFade(float duration, float startValue, float endValue, bool stopAtEnd, bool pauseAtEnd);

    // The value now; running turns false once the duration has passed.
    float GetValue(bool& running);
    bool StopsAtEnd() const { return mStopAtEnd; }
    bool PausesAtEnd() const { return mPauseAtEnd; }

private:
    boost::shared_ptr<TClock> mClock;
    float mDuration;
    float mStartValue;
    float mEndValue;
    bool mStopAtEnd;
    bool mPauseAtEnd;
};

// Plays one instance through one OpenAL source fed from two 64 KiB buffers,
// refilled in turn from a queue of data sources, and carries its volume
// arithmetic and fades. Used by the main thread and the sound thread; every
// operation takes the spooler's mutex first, OpenAL work the OpenAL mutex
// inside it, and filling the scratch-buffer mutex inside that.
class TSoundSpooler {
public:
    struct TSDSQueueEntry {
        boost::shared_ptr<TSound> sound;
        boost::shared_ptr<TSoundDataSource> source;
    };

    // Bytes in each OpenAL buffer, and in the scratch buffer they are made in.
    static constexpr uint32_t kBufferBytes = 65536;

    // Idle: no source or buffers until Play.
    TSoundSpooler(const boost::shared_ptr<TSoundDataSource>& source, const boost::shared_ptr<TSound>& sound,
                  bool loop);
    virtual ~TSoundSpooler();
    TSoundSpooler(const TSoundSpooler&) = delete;
    TSoundSpooler& operator=(const TSoundSpooler&) = delete;

    void SetInstance(const boost::weak_ptr<TSoundInstance>& instance);

    // Nothing when already playing. Without a device the spooler stays idle
    // and counts as finished (and, unless it loops, as out of data).
    void Play(bool rewind, float fadeIn);
    // With a fade the sound plays on until the fade has run down.
    void Stop(float fadeOut);
    void SetPaused(bool paused, float fade);
    // The master x group volume; also advances the running fade.
    void SetVolume(float mixVolume);
    // Clamped to 0..1.
    void SetOwnVolume(float volume);
    void SetPosition(float seconds);
    // Refills the stream (sound thread); true while sound is still queued.
    bool Update();
    float GetTotalDuration();

    bool IsFinished();
    bool IsDataExhausted();
    TSoundCallBack* GetCallBack();
    void SetCallBack(TSoundCallBack* callBack);
    TMutex& GetMutex() { return mMutex; }

private:
    void Fill(bool initial);
    void UnqueueProcessed();
    // Up to count bytes of the queue at the current position into
    // destination (zero-filled first); returns the bytes obtained.
    uint32_t ReadData(uint8_t* destination, uint32_t count);
    void DeleteALObjects();

    std::deque<TSDSQueueEntry> mQueue;
    uint32_t mPosition = 0;
    TSoundCallBack* mCallBack = nullptr;
    boost::weak_ptr<TSoundInstance> mInstance;
    TMutex mMutex;
    float mOwnVolume = 1.0f;
    float mMixVolume = 1.0f;
    std::unique_ptr<TSoundFade> mFade;
    bool mLoop;
    bool mPlaying = false;
    bool mFinished = false;
    bool mDataExhausted = false;
    bool mPaused = false;
    int mBufferFree[2] = {1, 1};
    // OpenAL names; -1 when not made.
    int64_t mBuffers[2] = {-1, -1};
    int64_t mSource = -1;
};

}  // namespace KS50
