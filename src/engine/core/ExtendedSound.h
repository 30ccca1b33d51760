#pragma once
// The game's sounds on top of the engine's: a sound of one volume group, and
// its playbacks with a game-side volume, sequencer fades, the game's mute and
// music ducking, and a completion event. The sound database maps a name to
// interchangeable files. Main thread only.

#include <boost/enable_shared_from_this.hpp>
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "core/foundation/str.h"
#include "core/sound/TSoundInstance.h"
#include "engine/core/Events.h"
#include "engine/visualitem/Sequencer.h"

namespace KS50 {
class TLuaTable;
class TSound;
}  // namespace KS50

namespace lantern_works {

// The volume groups of both the game and the engine.
enum SoundVolumeTypes : int {
    svtActionSounds = 0,
    svtMusic = 1,
    svtUnused2 = 2,
    svtAmbientSounds = 3,
    svtVoiceOvers = 4,
    svtRewards = 5,
    svtUnused6 = 6,
    svtGroupCount = 7
};

class ExtendedSoundInstance;

class ExtendedSound : public boost::enable_shared_from_this<ExtendedSound> {
public:
    typedef boost::shared_ptr<ExtendedSound> Ptr;

    // Fatal "Unable to open sound file '%s'" when no file is found. A
    // streaming sound is loaded in the background, any other at once.
    static Ptr Create(const KS50::str& file, bool streaming, SoundVolumeTypes group);
    virtual ~ExtendedSound() = default;

    uint32_t GetDurationMs() const;
    bool IsSameSound(const ExtendedSound& other) const { return mName == other.mName; }
    bool IsPlayedBy(const ExtendedSoundInstance& instance) const;
    // Never empty; without a game sound manager the instance has already ended.
    boost::shared_ptr<ExtendedSoundInstance> Play(bool loop, float volume, uint32_t tag, uint32_t fadeInMs,
                                                  uint32_t startOffsetMs);

    int GetGroup() const { return mGroup; }
    const KS50::str& GetName() const { return mName; }
    const boost::shared_ptr<KS50::TSound>& GetSound() const { return mSound; }

private:
    ExtendedSound(const boost::shared_ptr<KS50::TSound>& sound, int group, const KS50::str& name)
        : mSound(sound), mGroup(group), mName(name) {}

    boost::shared_ptr<KS50::TSound> mSound;
    int mGroup;
    KS50::str mName;
};

// The same as ExtendedSound::Create, for the table readers.
ExtendedSound::Ptr MakeExtendedSound(const KS50::str& file, int streaming, int group);

class ExtendedSoundInstance : public KS50::TSoundCallBack,
                              public boost::enable_shared_from_this<ExtendedSoundInstance> {
public:
    typedef boost::shared_ptr<ExtendedSoundInstance> Ptr;
    typedef ParametricSubscriber<const Ptr&> CompletionSubscriber;

    // start false: the instance has ended from the start.
    static Ptr Create(const ExtendedSound::Ptr& sound, bool loop, float volume, uint32_t tag,
                      uint32_t fadeInMs, uint32_t startOffsetMs, bool start = true);
    ~ExtendedSoundInstance() override;

    void SetVolume(float volume);
    float GetVolume() const { return mVolume; }
    // Ignored while a fade-out runs; a running fade-in turns round where it stands.
    void FadeOut(uint32_t ms);
    // At once, without an event.
    void Stop();
    bool HasEnded() const { return !mEngineInstance; }
    // The sound manager's pass: advances the fade and hands the volume on;
    // false once the instance has ended (a finished fade-out stops it).
    bool ApplyVolume();
    float ComputeVolume() const;
    bool UpdateFade();
    void OnSoundEvent(const boost::shared_ptr<KS50::TSoundInstance>& instance, int kind) override;

    // Fired once, with the instance, when the engine reports the end.
    SubscriberList& GetCompletionEvent() { return mCompletionEvent; }
    const ExtendedSound::Ptr& GetSound() const { return mSound; }
    uint32_t GetTag() const { return mTag; }
    // The last volume handed to the engine; -1 before the first.
    float GetAppliedVolume() const { return mAppliedVolume; }
    const boost::shared_ptr<KS50::TSoundInstance>& GetEngineInstance() const { return mEngineInstance; }
    // Counts this instance among the sounds that duck the music until it ends.
    void MarkDucking();

private:
    ExtendedSoundInstance(const ExtendedSound::Ptr& sound, uint32_t tag);
    void Start(bool loop, float volume, uint32_t fadeInMs, uint32_t startOffsetMs);
    // Forgets the engine instance, and the ducking with it.
    void Release();

    ExtendedSound::Ptr mSound;
    boost::shared_ptr<KS50::TSoundInstance> mEngineInstance;
    float mVolume = 0.0f;
    uint32_t mTag;
    float mAppliedVolume = -1.0f;
    Sequencer::Ptr mFade;
    bool mFadingOut = false;
    float mReversalOffset = 0.0f;
    bool mDucking = false;
    SubscriberList mCompletionEvent;
};

// Names to their variants; names are unique across every table loaded.
class SoundDatabase {
public:
    void Load(KS50::TLuaTable& table, SoundVolumeTypes group);
    // Fatal for a name already present.
    void AddEntry(const KS50::str& name, KS50::TLuaTable& list, SoundVolumeTypes group);
    bool Contains(const KS50::str& name) const { return mEntries.count(name) != 0; }
    // A random variant; empty for an unknown name or one without variants.
    ExtendedSoundInstance::Ptr Play(const KS50::str& name, bool loop, float volume, uint32_t tag,
                                    uint32_t fadeInMs);

private:
    std::map<KS50::str, std::vector<ExtendedSound::Ptr>> mEntries;
};

// A random variant of a named sound of the game sound manager's database;
// empty for an unknown name or without a manager. A voice-over ducks the music.
ExtendedSoundInstance::Ptr PlaySoundFromDatabase(const KS50::str& name, bool loop, float volume, uint32_t tag,
                                                 uint32_t fadeInMs);

// Hears the name of every sound asked of the database, played or not (tests
// record with it). An empty listener stops; answers the one before.
typedef std::function<void(const KS50::str& name)> SoundRequestListener;
SoundRequestListener SetSoundRequestListener(SoundRequestListener listener);
// The same with what was asked of the sound: loop, volume and fade-in.
typedef std::function<void(const KS50::str& name, bool loop, float volume, uint32_t fadeInMs)>
    SoundPlayListener;
SoundPlayListener SetSoundPlayListener(SoundPlayListener listener);

}  // namespace lantern_works
