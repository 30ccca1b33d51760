#pragma once
// The game-wide table of named keyed animations. Keys, scripts and screens
// command animations by name through it; it carries an animation's paused
// flag and progress in the game state when the animation is dropped or
// replaced, and hands them to the next animation registered under that name.
// An entry that nobody but the registry holds any more is stale: it is saved
// and dropped when looked up or purged. Main thread only.

#include <map>

#include "core/foundation/str.h"
#include "engine/visualitem/KeyedAnimation.h"

namespace lantern_works {

class AnimationRegistry {
public:
    static AnimationRegistry& GetInstance();
    static bool Exists();
    // Purges the stale entries, drops the rest unsaved, deletes the registry.
    static void Destroy();

    // Animations named "" or "undefined" are never registered. A saved state
    // of the name applies to the new animation; a live one of the same name
    // hands over where it stands.
    void Register(const KeyedAnimation::Ptr& animation);
    // Empty when no live animation has the name and it may be missing;
    // otherwise that is fatal.
    KeyedAnimation::Ptr FindAnimation(const KS50::str& name, bool mayBeMissing);
    void PurgeStale();

    // The sequencer's paused flag and progress into the game state, under
    // the animation's name, and back.
    void SaveState(const KeyedAnimation& animation);
    void RestoreState(KeyedAnimation& animation);
    void SaveAllStates();
    // Only the animations whose owners asked for their state to be saved.
    void SaveFlaggedStates();

    // Commands by name; an animation that is not live ignores them, and
    // those with a result answer false then.
    bool StartAnimation(const KS50::str& name);
    bool PauseAnimation(const KS50::str& name);
    bool ResumeAnimation(const KS50::str& name);
    bool SeekAnimation(const KS50::str& name, float progress);
    bool SeekAnimationToKey(const KS50::str& name, const KS50::str& keyName);
    void SetAnimationUsed(const KS50::str& name, bool used);
    // The show and hide halves of an animation whose middle key pauses it;
    // true when nothing is left to play: that half's rest is reached.
    bool PatternHalfAnimShow(const KS50::str& name);
    bool PatternHalfAnimHide(const KS50::str& name);
    // Runs the statement in the window script; without one, logs and runs
    // nothing. Always true.
    bool RunScript(const KS50::str& statement);
    // A command ("resume", "pause", "rewind", "rewindandpause", "restart")
    // for an animation that is not loaded: applied to its saved state, which
    // a later registration restores.
    void StoreStateCommand(const KS50::str& name, const KS50::str& command);

    const std::map<KS50::str, KeyedAnimation::Ptr>& GetEntries() const { return mAnimations; }

private:
    AnimationRegistry() = default;
    ~AnimationRegistry() = default;
    AnimationRegistry(const AnimationRegistry&) = delete;
    AnimationRegistry& operator=(const AnimationRegistry&) = delete;

    std::map<KS50::str, KeyedAnimation::Ptr> mAnimations;
};

}  // namespace lantern_works
