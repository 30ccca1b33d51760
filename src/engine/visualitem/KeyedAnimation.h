#pragma once
// Keyed animations: a sequencer's progress turned into a value (x, y, z) by
// walking timed keys. What the value means is up to whoever applies it (an
// item set reads it as an offset, an angle, a scale, an alpha, a tint, a
// texture scroll or a frame index). Keys may carry side effects that fire when
// playback enters them: a sound, an effect, commands to other named
// animations, Lua statements and the key event.

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Sequencer.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

class LwEffect;
class EffectList;

// How an item set applies an animation's value.
struct AnimationType {
    enum Type : int {
        atAnimation = 1,          // nothing: a timeline for key actions, events and sounds
        atAnimationExtended = 2,  // frame index (x)
        atPosition = 3,           // position offset (x, y)
        atRotation = 4,           // angle in degrees (x) about the pivot
        atScale = 5,              // scale factors (x, y)
        atTransparency = 6,       // alpha factor (x)
        atTint = 7,
        atTexture = 8,            // texture scroll
    };
};

// From "animation", "animation_extended", "position", "rotation", "scale",
// "transparency", "tint" or "texture"; any other string is fatal.
AnimationType::Type AnimationTypeFromString(const KS50::str& type);

// What the key event hands its subscribers.
struct KeyedAnimationEventArg {
    KS50::str animationName;
    KS50::str keyName;
};

class KeyedAnimation {
public:
    typedef boost::shared_ptr<KeyedAnimation> Ptr;

    // One seek command of a key: to a named key of an animation, or to a
    // progress of it.
    struct KeyAction {
        KS50::str animationName;
        KS50::str keyName;
        float progress = 0.0f;
        bool byKey = false;
    };

    struct Key {
        uint32_t time = 0;
        float x = 0.0f, y = 0.0f, z = 0.0f;
        // Towards the next key (0 for the last), and the length of that.
        float dx = 0.0f, dy = 0.0f, dz = 0.0f;
        float length = 0.0f;
        // Initial velocity and acceleration of the segment that starts here;
        // an acceleration other than 0 makes the segment curved.
        float u = 0.0f;
        float a = 0.0f;
        // A name in the game's sound database; empty for none.
        KS50::str sound;
        // Added to the owner's effect list each time the key is entered.
        boost::shared_ptr<LwEffect> effect;
        std::vector<KS50::str> resumeList, pauseList, playList, useList, unuseList;
        std::vector<KeyAction> seekList;
        // Lua statements for the window script.
        std::vector<KS50::str> runList;
        // A key with a name fires the key event when entered.
        KS50::str name;
        // Entering the key raises the animation's stop flag.
        bool stop = false;
    };

    // Copies the keys; no owner effect list. Construction ends with one
    // update with effects, so a key at time 0 is entered at once.
    KeyedAnimation(const Key* keys, uint32_t count, const Sequencer::Ptr& sequencer, const KS50::str& name,
                   const KS50::TVec2& pivot = KS50::TVec2(0, 0), uint32_t frameCount = 0);
    // A key table (ReadKeys).
    KeyedAnimation(KS50::TLuaTable& table, const Sequencer::Ptr& sequencer, EffectList* ownerEffects);
    // An extended table (ReadExtended).
    KeyedAnimation(KS50::TLuaTable& table, const Sequencer::Ptr& sequencer, const KS50::str& type,
                   EffectList* ownerEffects, float defaultFramerate);
    virtual ~KeyedAnimation();
    KeyedAnimation(const KeyedAnimation&) = delete;
    KeyedAnimation& operator=(const KeyedAnimation&) = delete;

    // One step: advances the sequencer, finds the key reached, runs its side
    // effects when it is entered (none when silent) and computes the value.
    void Update(bool silent = false);
    // Moves the sequencer to the first key of that name; the value follows
    // at the next update. No such key: nothing happens.
    void SeekToKey(const KS50::str& keyName);

    // Fired with (animation name, key name) when a named key is entered.
    SubscriberList& GetKeyEvent() { return mKeyEvent; }

    KS50::TVec3 GetValue() const { return mValue; }
    // The rotation angle.
    float GetValueX() const { return mValue.x; }
    Sequencer::Ptr GetSequencer() const { return mSequencer; }
    KS50::TVec2 GetPivot() const { return mPivot; }
    void SetPivot(int32_t x, int32_t y);
    void SetClock(ClockStack::ClockType type);
    // Whether any key pauses, resumes, plays, seeks or runs something.
    bool HasActions() const;

    const KS50::str& GetName() const { return mName; }
    void SetName(const KS50::str& name) { mName = name; }
    bool IsUsed() const { return mUsed; }
    void SetUsed(bool used) { mUsed = used; }
    bool GetSaveState() const { return mSaveState; }
    void SetSaveState(bool save) { mSaveState = save; }
    bool IsStopped() const { return mStop; }
    void SetStop(bool stop) { mStop = stop; }
    uint32_t GetFrameCount() const { return mFrameCount; }
    void SetFrameCount(uint32_t count) { mFrameCount = count; }
    float GetDefaultFramerate() const { return mDefaultFramerate; }
    void SetDefaultFramerate(float framerate) { mDefaultFramerate = framerate; }

    const std::vector<Key>& GetKeys() const { return mKeys; }
    // The time progress 1.0 maps to.
    uint32_t GetTotalTime() const { return mTotalTime; }
    // The index of the key last entered; -1 before any.
    int32_t GetCurrentKey() const { return mCurrentKey; }
    EffectList* GetOwnerEffects() const { return mOwnerEffects; }

private:
    void ReadKeys(KS50::TLuaTable& table);
    void ReadExtended(KS50::TLuaTable& table, const KS50::str& type);
    void EnterKey(const Key& key);

    SubscriberList mKeyEvent;
    std::vector<Key> mKeys;
    uint32_t mFrameCount = 0;
    uint32_t mTotalTime = 0;
    float mDefaultFramerate = 30.0f;
    Sequencer::Ptr mSequencer;
    EffectList* mOwnerEffects = nullptr;
    KS50::TVec3 mValue{0, 0, 0};
    KS50::str mName;
    bool mSaveState = false;
    bool mStop = false;
    int32_t mCurrentKey = -1;
    KS50::TVec2 mPivot{0, 0};
    bool mUsed = true;
};

// The seek tables of a key's "action_seek" list, appended to actions; each
// needs "animation_name" and a "progress" of at least 0 or a "key".
void ReadSeekActions(KS50::TLuaTable& list, std::vector<KeyedAnimation::KeyAction>& actions);

// The builders. All but the spline hand the animation to the registry, which
// keeps only animations with a name.
KeyedAnimation::Ptr MakeKeyedAnimation(const KeyedAnimation::Key* keys, uint32_t count,
                                       const Sequencer::Ptr& sequencer, const KS50::str& name);
KeyedAnimation::Ptr MakeKeyedAnimationWithPivot(const KeyedAnimation::Key* keys, uint32_t count,
                                                const KS50::TVec2& pivot, uint32_t frameCount,
                                                const Sequencer::Ptr& sequencer, const KS50::str& name);
// From at 0 to to at 10, so over the sequencer's whole run.
KeyedAnimation::Ptr MakeLinearAnimation(const KS50::TVec3& from, const KS50::TVec3& to,
                                        const Sequencer::Ptr& sequencer);
// 0 to 1 over the duration, on a new one-shot sequencer that runs now.
KeyedAnimation::Ptr MakeRampAnimation(uint32_t duration);
// 1 for the hold, then down to 0 over the fade, on a new running sequencer.
KeyedAnimation::Ptr MakeHoldFadeAnimation(uint32_t hold, uint32_t fade);
// Frame 0 to frame n over the duration.
KeyedAnimation::Ptr MakeFrameRunAnimation(const KS50::TVec2& pivot, uint32_t frames, uint32_t duration,
                                          const Sequencer::Ptr& sequencer);
// Frame n throughout.
KeyedAnimation::Ptr MakeConstantFrameAnimation(const KS50::TVec2& pivot, uint32_t frames, uint32_t duration,
                                               const Sequencer::Ptr& sequencer);
// A uniform cubic B-spline through the control points, samples keys per
// segment 10 ms apart; unnamed and not registered. No points: null.
KeyedAnimation::Ptr MakeSplineAnimation(const std::vector<KS50::TVec3>& points, uint32_t samples,
                                        const Sequencer::Ptr& sequencer);
// Point index clamped to the list.
KS50::TVec3 GetControlPoint(const std::vector<KS50::TVec3>& points, int64_t index);
KeyedAnimation::Ptr MakeKeyedAnimationFromTable(KS50::TLuaTable& table, const Sequencer::Ptr& sequencer,
                                                EffectList* ownerEffects);
KeyedAnimation::Ptr MakeExtendedAnimation(KS50::TLuaTable& table, const Sequencer::Ptr& sequencer,
                                          const KS50::str& type, EffectList* ownerEffects,
                                          float defaultFramerate = 30.0f);

}  // namespace lantern_works
