#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <list>
#include <map>
#include <vector>

#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/TTask.h"
#include "core/foundation/str.h"
#include "engine/core/ExtendedSound.h"

namespace KS50 {
class TLuaTable;
class TScript;
}  // namespace KS50

namespace lantern_works {

// The game's sound singleton, a task of the engine task list: the sound
// database and the music packages of "scripts/common_sounds.lua", the group
// volumes and mute (passed on to the engine's sound manager), every playing
// game sound, the music with its pauses and cross-fades, and the ducking of
// the music under voice-overs. Still while the game is paused. Main thread only.
class ExtendedSoundManager : public KS50::TTask {
public:
    struct music_package {
        KS50::str name;
        // The pause between two tracks, ms of the current clock.
        uint32_t musicPeriode = 0;
        std::list<ExtendedSound::Ptr> music;
    };

    // On the music clock; replaces the manager there is.
    static void Create();
    static ExtendedSoundManager* Instance() { return sInstance; }
    static void Destroy();

    ~ExtendedSoundManager() override;

    // For the music, times the ducking factor.
    float GetVolume(int group) const;
    void SetGroupVolume(int group, float volume);
    bool IsMuted() const { return mMuted; }
    void SetMuted(bool muted);
    void CountDuckingSound(bool raise) { mDuckingCount += raise ? 1 : -1; }
    int GetDuckingCount() const { return mDuckingCount; }
    float GetMusicFactor() const { return mMusicFactor; }

    // An unknown name changes nothing.
    void SetMusicPackage(const KS50::str& name);
    // Fades the music out; the next track follows after the package's pause.
    void StopMusic(uint32_t fadeOutMs);
    void SuspendMusic(bool suspend);
    // Cross-fades to a track of the list unless that track is already playing.
    void PlayMusicList(const std::vector<ExtendedSound::Ptr>& tracks);
    const KS50::str& GetCurrentPackageName() const { return mCurrentPackage; }
    // The tracks the music is picked from; empty while it is suspended.
    const std::vector<ExtendedSound::Ptr>& GetMusicList() const { return mMusicList; }
    const ExtendedSoundInstance::Ptr& GetMusicInstance() const { return mMusicInstance; }

    bool HasSound(const KS50::str& name) const { return mDatabase.Contains(name); }
    SoundDatabase& GetDatabase() { return mDatabase; }
    void AddInstance(const ExtendedSoundInstance::Ptr& instance) { mInstances.push_back(instance); }
    const std::list<ExtendedSoundInstance::Ptr>& GetInstances() const { return mInstances; }
    // The generator of variant, track and ambient choices; tests reseed it.
    KS50::TMersenneTwister& GetRandom() { return mRandom; }

    void SetSuspended(bool suspended) { mSuspended = suspended; }
    bool IsSuspended() const { return mSuspended; }

    // Refreshes unless suspended; never ends.
    bool Run() override;
    void RefreshInstances();
    void UpdateDucking();
    void UpdateMusic();
    ExtendedSound::Ptr PickMusicTrack();

private:
    ExtendedSoundManager();
    void ReadConfiguration(KS50::TScript& script);
    void ReadMusicPackage(KS50::TLuaTable& table);
    void OnGamePaused() { mSuspended = true; }
    void OnGameResumed() { mSuspended = false; }
    static uint32_t Now();

    static ExtendedSoundManager* sInstance;

    ExtendedSoundInstance::Ptr mMusicInstance;
    ExtendedSound::Ptr mCurrentTrack;
    std::vector<ExtendedSound::Ptr> mMusicList;
    uint32_t mMusicPeriode = 0;
    uint32_t mLastMusicEnd = 0;
    SoundDatabase mDatabase;
    KS50::TMersenneTwister mRandom;
    std::list<ExtendedSoundInstance::Ptr> mInstances;
    float mGroupVolumes[svtGroupCount];
    bool mMuted = false;
    float mMusicFactor = 1.0f;
    int mDuckingCount = 0;
    uint32_t mLastDuckingTime = 0;
    std::map<KS50::str, music_package> mPackages;
    KS50::str mCurrentPackage;
    KS50::str mPreviousPackage;
    bool mSuspended = false;
};

}  // namespace lantern_works
