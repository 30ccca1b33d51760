#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>

#include "core/sound/SoundDevice.h"

namespace KS50 {

class TMutex;
class TSound;
class TSoundCallBack;
class TSoundInstance;
class TSoundThread;

// One end-of-play notification on its way from the sound thread to the main thread.
struct SoundDataSourceCallbackInfo {
    boost::shared_ptr<TSoundInstance> instance;
    // Null once the callback has been detached.
    TSoundCallBack* callback;
    // Of the instance's clock, in milliseconds. 0: a further queued source has
    // started; otherwise the instance ends when its clock reaches this time.
    uint32_t endTime;
};

// The process's sound manager, reached through GetInstance. It owns every
// playing instance, the master and group volumes, the queue of end-of-play
// notifications, the sound device and the sound thread that refills every
// stream each 30 ms.
//
// Lock order on every thread, never reversed: this manager's mutex, a
// spooler's mutex, the OpenAL mutex, the scratch-buffer mutex.
class TSoundManager {
public:
    // Registers this object as the instance and opens the device through
    // opener (with a null opener none, silently: for doubles). With
    // startThread the sound thread runs; without, UpdateInstances is called by hand.
    explicit TSoundManager(TSoundDeviceOpener opener = &OpenDefaultSoundContext, bool startThread = true);
    virtual ~TSoundManager();
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    // Null when no sound manager exists.
    static TSoundManager* GetInstance();

    // Master volume times the group's volume (1 for a group never set).
    float GetVolume(int group);
    // The same read without the lock, on the main thread; group -1 is the
    // master volume alone.
    virtual float GetVolumeUnlocked(int group);
    virtual void SetMasterVolume(float volume);
    void SetGroupVolume(int group, float volume);
    void ApplyVolumes();

    void AddInstance(const boost::shared_ptr<TSoundInstance>& instance);
    // Queues a copy for the main thread.
    void PostCallBack(const SoundDataSourceCallbackInfo& info);
    // The sound an instance has moved on to; nothing for an empty sound.
    void SetInstanceOwner(const boost::shared_ptr<TSoundInstance>& instance, const boost::shared_ptr<TSound>& sound);
    // No notification reaches callBack any more.
    void RemoveCallBack(TSoundCallBack* callBack);

    // Once per frame tick, on the main thread: every second call delivers.
    virtual void Tick();
    // Delivers the notifications pending when it starts, without holding the
    // lock, so callbacks may play, stop and release sounds. One whose
    // instance's clock is short of its end time waits for a later call.
    void DispatchCallBacks();
    // Pauses or resumes every instance; nothing when the state is unchanged.
    virtual void SetPaused(bool paused);
    bool IsPaused() const { return mPaused; }
    // Stops at once and drops the instances of a group (-1: every group).
    void StopAll(int group);
    // The sound thread's pass: drops the instances done playing, brings the
    // others' volumes and fades up to date and refills their streams.
    void UpdateInstances();

    TMutex& GetMutex() { return *mMutex; }
    // "warnondeadsound", read when the manager was made.
    bool IsWarnOnDeadSound() const { return mWarnOnDeadSound; }
    int GetInstanceCount();
    int GetPendingCount();

protected:
    float mMasterVolume = 1.0f;

private:
    std::deque<SoundDataSourceCallbackInfo*> mPending;
    std::unique_ptr<TSoundDeviceGuard> mDeviceGuard;
    bool mPaused = false;
    TSoundThread* mThread = nullptr;
    std::map<int, float> mGroupVolumes;
    std::set<boost::shared_ptr<TSoundInstance>> mInstances;
    TMutex* mMutex;
    bool mWarnOnDeadSound = false;
    int mTickCount = 0;
};

}  // namespace KS50
