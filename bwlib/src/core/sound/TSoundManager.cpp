/*
 * Keeps the playing instances, the master and group volumes and a queue of callback notices, with
 * mMutex guarding them between threads. The sound thread calls UpdateInstances to drop finished
 * instances and refill the others. Notices from PostCallBack wait in mPending until Tick lets
 * DispatchCallBacks deliver them. Several methods take mMutex while already holding it, so the
 * code relies on its owner being able to lock it again.
 */
#include "core/sound/TSoundManager.h"

#include "core/foundation/LogLine.h"
#include "core/foundation/TClock.h"
#include "core/foundation/TMutex.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TThread.h"
#include "core/sound/TOggDataSource.h"
#include "core/sound/TSoundInstance.h"

namespace KS50 {

// Keeps every stream fed: two 64 KiB buffers last well over 30 ms.
class TSoundThread : public TThread {
public:
    explicit TSoundThread(TSoundManager* manager) : mManager(manager) {}
    // Joins while this class's part of the object still exists, because Run uses mManager.
    ~TSoundThread() override { Join(); }

protected:
    void Run(const TStopFlag* stop) override {
        while (!stop->load()) {
            // At 44100 Hz in 16-bit stereo, 176400 bytes play each second, so one 65536-byte
            // buffer lasts about 371 ms.
            TPlatform::Sleep(30);
            // Tested again so that a stop requested during the sleep does not lead to another
            // update.
            if (stop->load()) break;
            mManager->UpdateInstances();
        }
    }

private:
    TSoundManager* mManager;
};

namespace {
TSoundManager* gInstance = nullptr;
}

TSoundManager::TSoundManager(TSoundDeviceOpener opener, bool startThread) : mMutex(new TMutex()) {
    if (gInstance) LogLine("TSoundManager: a second sound manager replaces the first as the instance");
    gInstance = this;
    // Read here, on the main thread, once: the settings map has no lock, and
    // the sound and loader threads must not read it.
    mWarnOnDeadSound = GetBoolSetting("warnondeadsound");
    TOggDataSourceBuilder::SetKeepUncompressed(GetBoolSetting("keepogguncompressed"));
    if (opener) mDeviceGuard.reset(new TSoundDeviceGuard(opener));
    if (startThread) {
        // Comes last because the thread may use this object as soon as it starts.
        mThread = new TSoundThread(this);
        if (mThread->Start() != 0) LogLine("TSoundManager: the sound thread could not be started");
    }
}

TSoundManager::~TSoundManager() {
    // The thread goes first, so that it runs no update while the members are being taken down.
    delete mThread;
    mThread = nullptr;
    StopAll(-1);
    {
        TMutexLocker lock(mMutex);
        // The queue holds plain pointers and owns what they point to.
        for (SoundDataSourceCallbackInfo* info : mPending) delete info;
        mPending.clear();
        mInstances.clear();
    }
    mDeviceGuard.reset();
    delete mMutex;
    mMutex = nullptr;
    // A newer manager that has taken over as the instance keeps its place.
    if (gInstance == this) gInstance = nullptr;
}

TSoundManager* TSoundManager::GetInstance() { return gInstance; }

float TSoundManager::GetVolume(int group) {
    TMutexLocker lock(mMutex);
    auto it = mGroupVolumes.find(group);
    // A master volume of 0.5 and a group volume of 0.4 give 0.2; a group that was never set counts
    // as 1.0.
    return mMasterVolume * (it == mGroupVolumes.end() ? 1.0f : it->second);
}

// Takes no lock, so the caller must hold mMutex. Group -1 means the master volume alone.
float TSoundManager::GetVolumeUnlocked(int group) {
    if (group == -1) return mMasterVolume;
    auto it = mGroupVolumes.find(group);
    return it == mGroupVolumes.end() ? mMasterVolume : mMasterVolume * it->second;
}

void TSoundManager::SetMasterVolume(float volume) {
    {
        TMutexLocker lock(mMutex);
        mMasterVolume = volume;
    }
    ApplyVolumes();
}

void TSoundManager::SetGroupVolume(int group, float volume) {
    {
        TMutexLocker lock(mMutex);
        mGroupVolumes[group] = volume;
    }
    ApplyVolumes();
}

void TSoundManager::ApplyVolumes() {
    TMutexLocker lock(mMutex);
    // Makes a change audible without waiting for the sound thread's next pass.
    for (const boost::shared_ptr<TSoundInstance>& instance : mInstances)
        instance->SetMixVolume(GetVolume(instance->GetGroup()));
}

void TSoundManager::AddInstance(const boost::shared_ptr<TSoundInstance>& instance) {
    TMutexLocker lock(mMutex);
    mInstances.insert(instance);
}

void TSoundManager::PostCallBack(const SoundDataSourceCallbackInfo& info) {
    TMutexLocker lock(mMutex);
    // Stored as a copy, so callers may pass a temporary.
    mPending.push_back(new SoundDataSourceCallbackInfo(info));
}

void TSoundManager::SetInstanceOwner(const boost::shared_ptr<TSoundInstance>& instance,
                                     const boost::shared_ptr<TSound>& sound) {
    if (!sound || !instance) return;
    instance->SetOwner(sound, mWarnOnDeadSound);
}

void TSoundManager::RemoveCallBack(TSoundCallBack* callBack) {
    TMutexLocker lock(mMutex);
    for (const boost::shared_ptr<TSoundInstance>& instance : mInstances) {
        if (instance->GetCallBack() == callBack) instance->SetCallBack(nullptr);
    }
    for (SoundDataSourceCallbackInfo* info : mPending) {
        // The notice stays queued without a callback, and DispatchCallBacks discards it when its
        // turn comes.
        if (info->callback == callBack) info->callback = nullptr;
    }
}

void TSoundManager::Tick() {
    // Dispatches on every second call: after a dispatch the count is 0, the next call raises it to
    // 1, and the one after that dispatches again.
    if (mTickCount == 1) {
        DispatchCallBacks();
        mTickCount = 0;
    } else {
        ++mTickCount;
    }
}

void TSoundManager::DispatchCallBacks() {
    mMutex->Lock();
    // Fixing the count up front leaves notices that are put back, or posted meanwhile, for a later
    // dispatch. Otherwise one sound still playing would keep this loop spinning until its end.
    const size_t count = mPending.size();
    for (size_t handled = 0; handled < count && !mPending.empty(); ++handled) {
        std::unique_ptr<SoundDataSourceCallbackInfo> info(mPending.front());
        mPending.pop_front();
        // Callbacks run without the lock, so they do not hold up the sound thread. The queue may
        // change meanwhile, hence the repeated empty test in the loop.
        mMutex->Unlock();

        bool keep = false;
        if (info->instance && info->callback && info->instance->GetOwner()) {
            if (info->endTime == 0) {
                info->callback->OnSourceChanged(info->instance);
            } else if (info->instance->GetClock()->GetTime() < info->endTime) {
                // With an end time of 2500 and the clock at 2400, the notice goes back to the end
                // of the queue.
                keep = true;
            } else {
                info->callback->OnSoundEnded(info->instance);
            }
        }
        // Freed before locking again, since this may release the last reference to the instance.
        if (!keep) info.reset();

        mMutex->Lock();
        if (keep) mPending.push_back(info.release());
    }
    mMutex->Unlock();
}

void TSoundManager::SetPaused(bool paused) {
    if (paused == mPaused) return;
    mPaused = paused;
    TMutexLocker lock(mMutex);
    for (const boost::shared_ptr<TSoundInstance>& instance : mInstances) instance->SetPaused(paused);
}

void TSoundManager::StopAll(int group) {
    TMutexLocker lock(mMutex);
    for (auto it = mInstances.begin(); it != mInstances.end();) {
        // Group -1 stops every instance.
        if (group == -1 || (*it)->GetGroup() == group) {
            (*it)->Stop(0.0f);
            it = mInstances.erase(it);
        } else {
            ++it;
        }
    }
}

void TSoundManager::UpdateInstances() {
    TMutexLocker lock(mMutex);
    for (auto it = mInstances.begin(); it != mInstances.end();) {
        const boost::shared_ptr<TSoundInstance>& instance = *it;
        // Checked before refilling, so a finished instance is dropped instead of updated. The
        // reference into the set is invalid after the erase, hence the continue.
        if (instance->IsDonePlaying()) {
            it = mInstances.erase(it);
            continue;
        }
        // Set on each pass, so that an instance given an owner from another group takes on that
        // group's volume.
        instance->SetMixVolume(GetVolume(instance->GetGroup()));
        instance->Update();
        ++it;
    }
}

int TSoundManager::GetInstanceCount() {
    TMutexLocker lock(mMutex);
    return static_cast<int>(mInstances.size());
}

int TSoundManager::GetPendingCount() {
    TMutexLocker lock(mMutex);
    return static_cast<int>(mPending.size());
}

}  // namespace KS50
