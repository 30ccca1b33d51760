/*
 * Runs one playback by pairing a spooler, which supplies the sound data, with a clock that
 * measures the time played. Create builds the instance and then introduces it to the spooler;
 * Start begins at once or leaves the start pending until SetPaused(false). The manager's update
 * pass calls IsDonePlaying and Update, while the clock and GetEndTime settle when the end is
 * announced. Where both locks are needed, the manager's mutex is taken before the spooler's.
 */
#include "core/sound/TSoundInstance.h"

#include "core/foundation/LogLine.h"
#include "core/foundation/TClock.h"
#include "core/foundation/TMutex.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundManager.h"
#include "core/sound/TSoundSpooler.h"

namespace KS50 {

namespace {

TMutex* ManagerMutex() {
    TSoundManager* manager = TSoundManager::GetInstance();
    return manager ? &manager->GetMutex() : nullptr;
}

}  // namespace

TSoundCallBack::~TSoundCallBack() {
    if (TSoundManager* manager = TSoundManager::GetInstance()) manager->RemoveCallBack(this);
}

TSoundInstance::TSoundInstance(const boost::shared_ptr<TSound>& sound, bool loop)
    : mLoop(loop), mClock(TClock::Create()) {
    TSoundManager* manager = TSoundManager::GetInstance();
    mWarnOnDeadSound = manager && manager->IsWarnOnDeadSound();
    // The spooler does not exist yet, which is why SetOwner accepts a null mSpooler.
    SetOwner(sound, mWarnOnDeadSound);
    mSpooler.reset(new TSoundSpooler(sound->GetDataSource(), sound, loop));
    mGroup = sound->GetGroup();
}

boost::shared_ptr<TSoundInstance> TSoundInstance::Create(const boost::shared_ptr<TSound>& sound, bool loop) {
    boost::shared_ptr<TSoundInstance> instance(new TSoundInstance(sound, loop));
    // Cannot be done in the constructor, where no shared pointer holds the object yet.
    instance->mSpooler->SetInstance(instance);
    return instance;
}

TSoundInstance::~TSoundInstance() = default;

void TSoundInstance::StartSpooler(float fadeIn) {
    TMutexLocker lock(ManagerMutex());
    mSpooler->Play(true, fadeIn);
}

void TSoundInstance::Start(float fadeIn) {
    TSoundManager* manager = TSoundManager::GetInstance();
    SetPaused(manager && manager->IsPaused());
    mClock->Stop();
    if (mPaused) {
        mStartPending = true;
        mPendingFadeIn = fadeIn;
        return;
    }
    StartSpooler(fadeIn);
    // Resumed after the spooler has started, so that the time spent starting it does not count as
    // played.
    mClock->Resume();
}

void TSoundInstance::Stop(float fadeOut) {
    // From here on SetPaused no longer resumes the instance, and clearing the pending start keeps
    // a waiting sound from beginning later.
    mStopped.store(true);
    mStartPending = false;
    mSpooler->Stop(fadeOut);
}

void TSoundInstance::SetPaused(bool paused) {
    if (mStopped.load()) {
        // A stopped instance still fading out is cut off.
        if (paused) mSpooler->Stop(0.0f);
        return;
    }
    if (paused == mPaused) return;
    mPaused = paused;
    mSpooler->SetPaused(paused, 0.0f);
    if (paused) {
        mClock->Pause();
        return;
    }
    mClock->Resume();
    if (mStartPending) {
        mStartPending = false;
        StartSpooler(mPendingFadeIn);
    }
}

void TSoundInstance::SetVolume(float volume) { mSpooler->SetOwnVolume(volume); }

// Kept apart from the instance's own volume, so the manager's regular refresh does not overwrite
// what SetVolume set.
void TSoundInstance::SetMixVolume(float volume) { mSpooler->SetVolume(volume); }

void TSoundInstance::SetPosition(float seconds) { mSpooler->SetPosition(seconds); }

bool TSoundInstance::Update() { return mSpooler->Update(); }

boost::shared_ptr<TSound> TSoundInstance::GetOwner() {
    TMutexLocker lock(mSpooler ? &mSpooler->GetMutex() : nullptr);
    // The returned pointer keeps a watched sound alive while the caller uses it. Watching does not
    // set mOwner, so a released sound gives an empty result.
    if (boost::shared_ptr<TSound> watched = mWeakOwner.lock()) return watched;
    return mOwner;
}

void TSoundInstance::SetOwner(const boost::shared_ptr<TSound>& sound, bool watchOnly) {
    TMutexLocker lock(mSpooler ? &mSpooler->GetMutex() : nullptr);
    if (watchOnly) {
        mWeakOwner = sound;
        mOwnerName = sound->GetFileName();
    } else {
        mOwner = sound;
    }
}

int TSoundInstance::GetGroup() {
    boost::shared_ptr<TSound> owner = GetOwner();
    // With the sound gone, the group recorded at construction still answers, which IsDonePlaying
    // needs for its group check.
    return owner ? owner->GetGroup() : mGroup;
}

bool TSoundInstance::IsDonePlaying() {
    if ((GetGroup() != 0 || mLoop) && mWarnOnDeadSound) {
        bool gone;
        str name;
        {
            // The state and name are copied under the lock, so that logging and stopping happen
            // after it is released.
            TMutexLocker lock(mSpooler->GetMutex());
            gone = mWeakOwner.expired();
            name = mOwnerName;
        }
        if (gone) {
            LogLine(str::sprintf("TSoundInstance[%p:%s]::IsDonePlaying() notices no owner - calls Kill.",
                                 static_cast<void*>(this), name.c_str()));
            mStopped.store(true);
            mSpooler->Stop(0.0f);
            return true;
        }
    }
    return mSpooler->IsFinished();
}

uint32_t TSoundInstance::GetEndTime() {
    boost::shared_ptr<TSound> owner = GetOwner();
    if (!owner) return 0;
    // A duration of 2.5 seconds gives 2500. The negated test below also turns NaN into 1, and
    // values too large for 32 bits are clamped to the maximum.
    const double ms = double(owner->GetDuration()) * 1000.0;
    // At least 1: an end time of 0 announces a source change instead.
    if (!(ms >= 1.0)) return 1;
    return ms >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(ms);
}

void TSoundInstance::SetCallBack(TSoundCallBack* callBack) {
    TSoundManager* manager = TSoundManager::GetInstance();
    // Both locks are held from the check to the assignment, so the data cannot run out in between
    // and leave the new callback without its end notice. PostCallBack and GetEndTime lock the same
    // mutexes again, so the code relies on a thread being able to relock a mutex it holds.
    TMutexLocker managerLock(ManagerMutex());
    TMutexLocker spoolerLock(mSpooler->GetMutex());
    // Past the last read the spooler will post nothing more: the end is
    // posted here, to be heard once the clock reaches the sound's duration.
    if (manager && callBack && mSpooler->IsDataExhausted()) {
        manager->PostCallBack({shared_from_this(), callBack, GetEndTime()});
    }
    mSpooler->SetCallBack(callBack);
}

TSoundCallBack* TSoundInstance::GetCallBack() { return mSpooler->GetCallBack(); }

bool TSoundInstance::IsFinished() { return mSpooler->IsFinished(); }

bool TSoundInstance::IsDataExhausted() { return mSpooler->IsDataExhausted(); }

}  // namespace KS50
