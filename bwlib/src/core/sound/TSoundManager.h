#pragma once

namespace KS50 {

// The process's sound manager, reached through GetInstance. This base keeps
// only the master volume; the mixing back end derives from it.
class TSoundManager {
public:
    // Registers this object as the instance.
    TSoundManager();
    virtual ~TSoundManager();
    TSoundManager(const TSoundManager&) = delete;
    TSoundManager& operator=(const TSoundManager&) = delete;

    // Null when no sound manager exists.
    static TSoundManager* GetInstance();

    // Master volume times the group's volume; group -1 is the master volume alone.
    virtual float GetVolumeUnlocked(int group);
    virtual void SetMasterVolume(float volume);
    virtual void SetPaused(bool paused);
    // Once per frame tick, on the main thread.
    virtual void Tick();

protected:
    float mMasterVolume = 1.0f;
};

}  // namespace KS50
