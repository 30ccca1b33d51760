/*
 * Lets scripts steer animations by name and carries each one's pause flag and progress through the
 * game state. Register files an animation under its name and gives it the stored state; the
 * commands then reach it through FindAnimation. The map holds one reference of its own, so a use
 * count of 1 marks an entry as stale: lookups and PurgeStale store its state and drop it. Any
 * pointer kept elsewhere therefore keeps an entry live.
 */
#include "engine/visualitem/AnimationRegistry.h"

#include <cmath>
#include <vector>

#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameState.h"

using KS50::str;

namespace lantern_works {

namespace {

// Null until the first GetInstance and again after Destroy; a later GetInstance starts with an
// empty registry.
AnimationRegistry* sRegistry = nullptr;

// Held by someone besides the registry.
bool IsLive(const KeyedAnimation::Ptr& animation) { return animation.use_count() > 1; }

}  // namespace

AnimationRegistry& AnimationRegistry::GetInstance() {
    if (!sRegistry) sRegistry = new AnimationRegistry();
    return *sRegistry;
}

bool AnimationRegistry::Exists() { return sRegistry != nullptr; }

void AnimationRegistry::Destroy() {
    if (!sRegistry) return;
    // Stores only the entries nobody else holds; the state of live ones is not written here.
    sRegistry->PurgeStale();
    AnimationRegistry* registry = sRegistry;
    // Cleared before the delete, so Exists already answers false while the registry is being
    // destroyed.
    sRegistry = nullptr;
    delete registry;
}

void AnimationRegistry::Register(const KeyedAnimation::Ptr& animation) {
    const str& name = animation->GetName();
    // These animations stay out of the map, so they can neither be found by name nor get a stored
    // state.
    if (name.byteLength() == 0 || name == "undefined") return;
    RestoreState(*animation);
    // A new name gets a null entry here, hence the null test before IsLive.
    KeyedAnimation::Ptr& entry = mAnimations[name];
    if (entry && IsLive(entry)) {
        // The new animation takes over where the live one stands.
        SaveState(*entry);
        // Overrides the restore above with what the live animation just stored: if the game state
        // held 0.2 and the live one stands at 0.7, the new one goes on from 0.7.
        RestoreState(*animation);
    }
    entry = animation;
}

KeyedAnimation::Ptr AnimationRegistry::FindAnimation(const str& name, bool mayBeMissing) {
    const auto found = mAnimations.find(name);
    if (found != mAnimations.end()) {
        if (IsLive(found->second)) return found->second;
        // Stored before the erase, which releases the last reference and with it the progress.
        SaveState(*found->second);
        mAnimations.erase(found);
    }
    // Reached for stale entries as well as unknown names. The commands below pass true and get
    // null instead of the fatal error.
    if (!mayBeMissing) RaiseFatalError(str::getFormatted("Can not locate animation with name %s", name));
    return KeyedAnimation::Ptr();
}

void AnimationRegistry::PurgeStale() {
    // Erasing waits until the walk is over, because erasing the current entry would invalidate the
    // loop's iterator; the other iterators of a map stay valid.
    std::vector<std::map<str, KeyedAnimation::Ptr>::iterator> stale;
    for (auto entry = mAnimations.begin(); entry != mAnimations.end(); ++entry) {
        if (IsLive(entry->second)) continue;
        SaveState(*entry->second);
        stale.push_back(entry);
    }
    for (const auto& entry : stale) mAnimations.erase(entry);
}

void AnimationRegistry::SaveState(const KeyedAnimation& animation) {
    const Sequencer::Ptr sequencer = animation.GetSequencer();
    GameState::Instance().SetAnimationState(animation.GetName(), sequencer->IsPaused() ? 1 : 0,
                                            sequencer->GetProgress());
}

void AnimationRegistry::RestoreState(KeyedAnimation& animation) {
    AnimationState state;
    // With nothing stored, the animation keeps the pause state and progress it came with.
    if (!GameState::Instance().GetAnimationState(animation.GetName(), state)) return;
    const Sequencer::Ptr sequencer = animation.GetSequencer();
    // The progress is set after the pause flag, so the stored position has the last word.
    if (state.first) {
        sequencer->Pause();
    } else {
        sequencer->Resume();
    }
    // A damaged save file may hold a progress that is no number.
    sequencer->SetProgress(std::isnan(state.second) ? 0.0f : state.second);
}

void AnimationRegistry::SaveAllStates() {
    // Stale entries are stored too, but stay in the map.
    for (const auto& entry : mAnimations) SaveState(*entry.second);
}

void AnimationRegistry::SaveFlaggedStates() {
    for (const auto& entry : mAnimations) {
        if (entry.second->GetSaveState()) SaveState(*entry.second);
    }
}

bool AnimationRegistry::StartAnimation(const str& name) {
    const KeyedAnimation::Ptr animation = FindAnimation(name, true);
    // False means that no live animation has the name; the following commands report it the same
    // way.
    if (!animation) return false;
    animation->GetSequencer()->Start();
    return true;
}

bool AnimationRegistry::PauseAnimation(const str& name) {
    const KeyedAnimation::Ptr animation = FindAnimation(name, true);
    if (!animation) return false;
    animation->GetSequencer()->Pause();
    return true;
}

bool AnimationRegistry::ResumeAnimation(const str& name) {
    const KeyedAnimation::Ptr animation = FindAnimation(name, true);
    if (!animation) return false;
    animation->GetSequencer()->Resume();
    return true;
}

bool AnimationRegistry::SeekAnimation(const str& name, float progress) {
    const KeyedAnimation::Ptr animation = FindAnimation(name, true);
    if (!animation) return false;
    animation->GetSequencer()->SetProgress(progress);
    return true;
}

bool AnimationRegistry::SeekAnimationToKey(const str& name, const str& keyName) {
    const KeyedAnimation::Ptr animation = FindAnimation(name, true);
    if (!animation) return false;
    animation->SeekToKey(keyName);
    return true;
}

void AnimationRegistry::SetAnimationUsed(const str& name, bool used) {
    const KeyedAnimation::Ptr animation = FindAnimation(name, true);
    if (animation) animation->SetUsed(used);
}

// The shown state lies at the middle, with showing before it and hiding after it. True means there
// is nothing to wait for, also when the animation is missing; false means it was set moving.
bool AnimationRegistry::PatternHalfAnimShow(const str& name) {
    const KeyedAnimation::Ptr animation = FindAnimation(name, true);
    if (!animation) return true;
    const Sequencer::Ptr sequencer = animation->GetSequencer();
    const float progress = sequencer->GetProgress();
    // A pause need not land exactly on the middle: 0.52 counts as shown.
    if (sequencer->IsPaused() && progress > 0.4f && progress < 0.6f) return true;
    // A hide that has not moved yet (its clock stood still since it began,
    // under a pause) has nothing to turn round: it stops where it is, shown.
    if (sequencer->IsRunning() && sequencer->GetDuration() > 0 &&
        sequencer->GetElapsed() == sequencer->GetDuration() / 2) {
        sequencer->Pause();
        return true;
    }
    // Hiding: turn round from the mirrored point.
    sequencer->SetProgress(sequencer->IsRunning() && progress > 0.5f ? 1.0f - progress : 0.0f);
    // A hide caught at 0.7 now stands at 0.3; other cases start from 0. The new progress is
    // applied before the clock resumes.
    animation->Update(true);
    sequencer->Resume();
    return false;
}

bool AnimationRegistry::PatternHalfAnimHide(const str& name) {
    const KeyedAnimation::Ptr animation = FindAnimation(name, true);
    if (!animation) return true;
    const Sequencer::Ptr sequencer = animation->GetSequencer();
    const float progress = sequencer->GetProgress();
    // Hidden means either end: finished, or paused close to the start, as at 0.05.
    if (sequencer->IsFinished() || (sequencer->IsPaused() && progress < 0.1f)) return true;
    // Still showing: turn round from the mirrored point.
    sequencer->SetProgress(!sequencer->IsRunning() || progress >= 0.5f ? 0.5f : 1.0f - progress);
    // A show caught at 0.3 now stands at 0.7, with 0.3 left to go; other cases start from 0.5.
    animation->Update(true);
    sequencer->Resume();
    return false;
}

bool AnimationRegistry::RunScript(const str& statement) {
    KS50::TScript* script = GetGameScript();
    if (!script) {
        KS50::LogLine(str::getFormatted("AnimationRegistry: no window script to run \"%s\"", statement));
        // True without a script as well, so the result does not tell whether the statement ran.
        return true;
    }
    script->DoLuaString(statement);
    return true;
}

void AnimationRegistry::StoreStateCommand(const str& name, const str& command) {
    AnimationState state(0, 0.0f);
    GameState& gameState = GameState::Instance();
    // Read first because some commands change one half only: a stored (1, 0.6) becomes (0, 0.6) on
    // resume and (1, 0) on rewind.
    gameState.GetAnimationState(name, state);
    if (command == "resume") {
        state.first = 0;
    } else if (command == "pause") {
        state.first = 1;
    } else if (command == "rewind") {
        state.second = 0.0f;
    } else if (command == "rewindandpause") {
        state = AnimationState(1, 0.0f);
    } else if (command == "restart") {
        state = AnimationState(0, 0.0f);
    }
    // Only the game state changes; a registered animation is not touched. An unknown command
    // writes the state back unchanged.
    gameState.SetAnimationState(name, state.first, state.second);
}

}  // namespace lantern_works
