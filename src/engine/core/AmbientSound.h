#pragma once

#include <cstdint>
#include <list>
#include <vector>

#include "core/foundation/TTask.h"
#include "core/foundation/str.h"
#include "engine/core/ExtendedSound.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

// A background noise of a screen: loops while the screen is active, or
// starts a random variant at a random volume every random period. Plays in
// the ambient group.
class AmbientSound {
public:
    struct Variant {
        // Its share of the sum of every variant's probability.
        float probability = 0.0f;
        // Empty when the variant names no file: it stays silent.
        ExtendedSound::Ptr sound;
    };
    struct Instance {
        ExtendedSoundInstance::Ptr instance;
    };

    // Definition errors are fatal.
    explicit AmbientSound(KS50::TLuaTable& table);
    virtual ~AmbientSound();

    void SetEnabled(bool enabled);
    bool IsEnabled() const { return mEnabled; }
    void StopAll();
    void Update();
    void Trigger();

    const KS50::str& GetName() const { return mName; }
    const std::vector<Variant>& GetVariants() const { return mVariants; }
    const std::list<Instance>& GetInstances() const { return mInstances; }
    uint32_t GetNextPeriod() const { return mNextPeriod; }

private:
    void ReadVariant(KS50::TLuaTable& table);

    KS50::str mName;
    bool mEnabled = true;
    std::vector<Variant> mVariants;
    float mMinimalVolume = 0.0f;
    float mMaximalVolume = 0.0f;
    bool mLooped = false;
    uint32_t mMinimalPeriod = 0;
    uint32_t mMaximalPeriod = 0;
    uint32_t mLastTrigger = 0;
    std::list<Instance> mInstances;
    uint32_t mNextPeriod = 0;
};

// The ambient sounds of one screen, a task of the engine task list; still
// while suspended and while the game is paused.
class AmbientSoundManager : public KS50::TTask {
public:
    AmbientSoundManager();
    ~AmbientSoundManager() override;

    // Each element of the list becomes a sound.
    void Load(KS50::TLuaTable& list);
    // Enables or disables every sound; enabled also ends the suspension.
    void SetEnabled(bool enabled);
    void SetSuspended(bool suspended) { mSuspended = suspended; }
    bool IsSuspended() const { return mSuspended; }
    void SetSurfaceName(const KS50::str& name) { mSurfaceName = name; }
    const std::list<AmbientSound*>& GetSounds() const { return mSounds; }

    bool Run() override;

private:
    void AddSound(KS50::TLuaTable& table);
    void OnGamePaused();
    void OnGameResumed();

    std::list<AmbientSound*> mSounds;
    KS50::str mSurfaceName;
    bool mSuspended = false;
    bool mSuspendedBeforePause = false;
};

}  // namespace lantern_works
