#pragma once

#include <atomic>
#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>
#include <cstdint>
#include <memory>

#include "core/foundation/str.h"

namespace KS50 {

class TClock;
class TSound;
class TSoundInstance;
class TSoundSpooler;

// What an instance's owner implements to hear of it. Notifications arrive on
// the main thread, from the sound manager's frame tick.
class TSoundCallBack {
public:
    // Detaches this callback from every instance and pending notification.
    virtual ~TSoundCallBack();
    // kind 0: a further queued source has started; 1: the instance has ended.
    virtual void OnSoundEvent(const boost::shared_ptr<TSoundInstance>& instance, int kind) = 0;
    virtual void OnSourceChanged(const boost::shared_ptr<TSoundInstance>& instance) { OnSoundEvent(instance, 0); }
    virtual void OnSoundEnded(const boost::shared_ptr<TSoundInstance>& instance) { OnSoundEvent(instance, 1); }
};

// One playback of a sound through a spooler of its own, with its own volume,
// pause state and clock (the time played, standing still while paused).
// Always held by a shared pointer; the sound manager holds one while it plays.
class TSoundInstance : public boost::enable_shared_from_this<TSoundInstance> {
public:
    // Idle until Start; the spooler knows its instance.
    static boost::shared_ptr<TSoundInstance> Create(const boost::shared_ptr<TSound>& sound, bool loop);
    virtual ~TSoundInstance();
    TSoundInstance(const TSoundInstance&) = delete;
    TSoundInstance& operator=(const TSoundInstance&) = delete;

    // Plays from the beginning; while the manager is paused the start waits
    // for the manager to resume.
    void Start(float fadeIn);
    // Final. With a fade the sound fades to silence first.
    void Stop(float fadeOut);
    void SetPaused(bool paused);
    void SetVolume(float volume);
    // Master x group volume, from the manager.
    void SetMixVolume(float volume);
    void SetPosition(float seconds);
    // Refills the stream (sound thread); true while sound is still queued.
    bool Update();

    // The sound this instance plays; empty when it was only watched and has gone.
    boost::shared_ptr<TSound> GetOwner();
    // Owned (kept alive), or only watched (in "warnondeadsound" mode).
    void SetOwner(const boost::shared_ptr<TSound>& sound, bool watchOnly);
    int GetGroup();
    // Sound thread: true once nothing is queued any more, or when a watched
    // sound other than a group 0 one-shot has been released (then it is killed).
    bool IsDonePlaying();
    // A callback set after the last data was read hears the end all the same.
    void SetCallBack(TSoundCallBack* callBack);
    TSoundCallBack* GetCallBack();

    // The owner's duration in milliseconds, at least 1 (0 without an owner):
    // when the instance's clock reaches it, the end is announced.
    uint32_t GetEndTime();
    const boost::shared_ptr<TClock>& GetClock() const { return mClock; }
    bool IsPaused() const { return mPaused; }
    bool IsStopped() const { return mStopped.load(); }
    bool IsFinished();
    bool IsDataExhausted();

private:
    TSoundInstance(const boost::shared_ptr<TSound>& sound, bool loop);
    // Under the manager's mutex, so the first fill keeps the lock order of the sound thread.
    void StartSpooler(float fadeIn);

    // Written on the main thread only.
    bool mPaused = false;
    // Also set by the sound thread when it kills an instance whose sound is gone.
    std::atomic<bool> mStopped{false};
    bool mLoop;
    int mGroup = 0;
    boost::shared_ptr<TClock> mClock;
    // The owner fields are guarded by the spooler's mutex.
    boost::weak_ptr<TSound> mWeakOwner;
    str mOwnerName;
    boost::shared_ptr<TSound> mOwner;
    bool mWarnOnDeadSound = false;
    // Started while the manager was paused: plays when it resumes.
    bool mStartPending = false;
    float mPendingFadeIn = 0.0f;
    std::unique_ptr<TSoundSpooler> mSpooler;
};

}  // namespace KS50
