/*
 * Supplies what the clickable scene items share: showing a state's sets, pointer and click
 * handling, the looped sound and the wait for sub-items. Subclasses extend SetState and ApplyState
 * by calling these versions first and then doing their own registrations, callbacks and ShowState.
 * Most steps compare state with previousState, so both must be up to date before ShowState or
 * UpdateLoopedSound runs. The boolean results of the pointer and click handlers tell the subclass
 * whether it should carry on with its own reaction.
 */
#include "engine/lo/LogicalSceneItem.h"

#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/LogicalSoundManager.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"

using KS50::str;

namespace lantern_works {

namespace {

const char kSourcePath[] = "src/engine/lo/logical_scene_item";
const char kDefaultCursor[] = "default";
// The marker's countdown after it fired, and its particles' times.
const int32_t kInterestingPeriod = 700;
const uint32_t kLighterTime = 7000;

}  // namespace

LogicalSceneItem::LogicalSceneItem(PuzzleLogicalBlock* block) : LogicalItem(block) {}

void LogicalSceneItem::LoadKeys(KS50::TLuaTable& entry) {
    interesting = entry.GetBool("interesting", false);
    tutorial = entry.GetBool("tutorial", false);
    // Unlike the other two flags this one is on when the key is absent, although the member starts
    // as false.
    glimps = entry.GetBool("glimps", true);
}

void LogicalSceneItem::PostLoad() {
    EnsureComponent(LogicalItemStates::kWaiting);
    EnsureComponent(3);
}

void LogicalSceneItem::EnsureComponent(unsigned stateNumber) {
    if (components.find(stateNumber) == components.end())
        components[stateNumber] = new LogicalItemComponent(this);
}

void LogicalSceneItem::Refresh() {
    RestoreCommittedState();
    ShowState(true);
}

bool LogicalSceneItem::IsBlockRestoring() const { return block && block->IsRestoring(); }

// IsSolved is true for an item that is still pending, for example a placement item in 5 or 6, so
// one true answer is enough to hold this item back.
bool LogicalSceneItem::AnySubItemSolved() const {
    for (LogicalItem* item : subItems)
        if (item->IsSolved()) return true;
    return false;
}

void LogicalSceneItem::MoveToDoneState(unsigned doneState, bool quiet) {
    committedState = state;
    SetState(doneState, !quiet);
}

// An item without sub-items counts as free. The result tells that nothing held it back, not
// whether SetState accepted the change.
bool LogicalSceneItem::ReturnWhenFree(unsigned restState) {
    if (AnySubItemSolved()) return false;
    SetState(restState, true);
    return true;
}

void LogicalSceneItem::SetRegistrations(unsigned stateNumber, bool on) {
    if (LogicalItemComponent* component = GetComponent(stateNumber)) {
        component->SetClickRegistration(on);
        component->SetMouseOverRegistration(on);
    }
}

// Example for a smooth change from 5 to 2: 5 fades out over 15 updates, the other components, 2
// included, are hidden at once, and then 2 fades in over 18. Without smooth changes the switch is
// immediate.
void LogicalSceneItem::ShowState(bool instant) {
    // While the block restores, states are set up without fades.
    if (IsBlockRestoring()) instant = true;
    for (ComponentMap::value_type& entry : components) {
        if (entry.first == previousState) {
            // Nothing was left in this case, so the component is not hidden before it is shown
            // again below.
            if (entry.first == state) continue;
            if (smoothChanges) {
                entry.second->Show(instant, false, kFadeInUpdates, kFadeOutUpdates);
                continue;
            }
        }
        entry.second->SetVisible(false);
    }
    LogicalItemComponent* current = GetCurrentComponent();
    if (!current) return;
    if (smoothChanges)
        current->Show(instant, true, kFadeInUpdates, kFadeOutUpdates);
    else
        current->SetVisible(true);
    if (state != LogicalItemStates::kWaiting) current->SetSelectable(true);
}

bool LogicalSceneItem::SetState(unsigned newState, bool notify) {
    if (!LogicalItem::SetState(newState, notify)) return false;
    // Has to follow the base call, because it compares the new state with the previous one.
    UpdateLoopedSound();
    LogicalItemComponent* previous = GetComponent(previousState);
    // The previous state is switched off before the current one is switched on; when both are the
    // same state, the registration therefore ends up on.
    if (previous && previous->mouseOverCursor.byteLength() != 0) previous->SetMouseOverRegistration(false);
    LogicalItemComponent* current = GetCurrentComponent();
    if (current && current->mouseOverCursor.byteLength() != 0) current->SetMouseOverRegistration(true);
    // Listeners run inside this call, before a subclass that calls it first has committed or shown
    // the new state.
    if (notify) {
        if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
            FireEvent<LogicalItem*>(sequence->itemStateChangedEvent, this);
    }
    return true;
}

void LogicalSceneItem::ApplyState() {
    LogicalItem::ApplyState();
    UpdateLoopedSound();
    LogicalItemComponent* current = GetCurrentComponent();
    if (current && current->mouseOverCursor.byteLength() != 0) current->SetMouseOverRegistration(true);
}

// Writes the state directly instead of through SetState, so there is no event, no callback and
// committedState keeps its value. An item in 5 ends with previousState 5 and state 6. If it is
// held while already in 6, both become 6 and the looped sound is left alone.
void LogicalSceneItem::Finish(bool skipped) {
    bool held = false;
    for (LogicalItem* item : subItems) {
        if (item->IsSolved() ||
            (skipped && item->IsKindOf(LogicalItemStates::kHudCollecting) && item->GetState() != 1004)) {
            held = true;
            break;
        }
    }
    if (!held) return;
    previousState = state;
    state = LogicalItemStates::kWaiting;
    LogicalItemComponent* waiting = GetCurrentComponent();
    if (waiting && waiting->mouseOverCursor.byteLength() != 0) waiting->SetMouseOverRegistration(true);
    UpdateLoopedSound();
}

bool LogicalSceneItem::HitTest(VisualItemSet* set) {
    if (!set) return false;
    const LogicalItemComponent* current = GetCurrentComponent();
    return current && current->OwnsSet(set);
}

// A hit returns true with or without a callback for the state; subclasses rely on this to continue
// with their own handling.
bool LogicalSceneItem::OnClick(VisualItemSet* set, bool /*byHint*/) {
    if (!HitTest(set)) return false;
    CallbackMap::const_iterator found = clickCallbacks.find(state);
    if (found == clickCallbacks.end()) return true;
    DebugTrace(str::sprintf("ClickCallback: %s", found->second.c_str()), kSourcePath, 0);
    Callback(found->second);
    return true;
}

// The component's primaryMouseOver comes first, then its mouseOverCursor. True means that neither
// is set and the subclass may choose the cursor. The component is used without a null check
// because a successful HitTest implies one, a rule that overrides of HitTest must keep.
bool LogicalSceneItem::OnMouseOver(VisualItemSet* set) {
    if (!HitTest(set)) return false;
    const LogicalItemComponent* current = GetCurrentComponent();
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    if (!sequence) return false;
    if (current->primaryMouseOver.byteLength() != 0) {
        sequence->SetCursor(current->primaryMouseOver);
        sequence->SetTooltip(current->tooltip);
        return false;
    }
    sequence->SetCursor(kDefaultCursor);
    if (current->mouseOverCursor.byteLength() != 0) {
        sequence->ChangeCursor(current->mouseOverCursor, current->tooltip);
        return false;
    }
    return true;
}

bool LogicalSceneItem::OnMouseLeave(VisualItemSet* set) {
    // Tests the sets of the current state, so leaving a set that this state does not own changes
    // nothing.
    if (!HitTest(set)) return false;
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance()) {
        sequence->SetCursor(kDefaultCursor);
        sequence->ChangeCursor(str(), str());
    }
    return true;
}

// Keeps a loop running across states that share a sound. The new sound is started first and
// compared with the running one: if they match, the running one takes the new volume and the new
// instance stops, so the loop does not restart. If they differ, the old one stops and the
// manager's record is swapped.
void LogicalSceneItem::UpdateLoopedSound() {
    if (state == previousState) return;
    const LogicalItemComponent* current = GetCurrentComponent();
    const LogicalItemComponent* previous = GetComponent(previousState);
    const str previousName = previous ? previous->loopedSound : str();
    LogicalSoundManager& sounds = LogicalSoundManager::GetInstance();
    if (current && current->loopedSound.byteLength() != 0) {
        const ExtendedSoundInstance::Ptr started =
            PlaySoundFromDatabase(current->loopedSound, true, current->soundVolume, 0, 100);
        // When the start fails, a loop that is already running keeps playing.
        if (!started) return;
        if (loopedSound && loopedSound->GetSound() && started->GetSound() &&
            loopedSound->GetSound()->IsSameSound(*started->GetSound())) {
            loopedSound->SetVolume(current->soundVolume);
            started->Stop();
        } else if (loopedSound) {
            loopedSound->Stop();
            loopedSound = started;
            sounds.ForgetSound(previousName);
            sounds.RememberSound(current->loopedSound, started);
        } else {
            loopedSound = started;
            sounds.RememberSound(current->loopedSound, started);
        }
        return;
    }
    // The new state has no loop, so the running one ends, except on a change from state 0.
    if (loopedSound && previousState != 0) {
        sounds.ForgetSound(previousName);
        loopedSound->Stop();
        loopedSound.reset();
    }
}

// For the suffix "_Placedon" the item's own sound is tried first, then "default_Placedon" if
// allowed; when neither exists nothing plays.
void LogicalSceneItem::PlayItemSound(const str& soundName, const str& suffix, bool useDefault) {
    if (IsBlockRestoring()) return;
    ExtendedSoundManager* manager = ExtendedSoundManager::Instance();
    if (!manager) return;
    if (manager->HasSound(soundName + suffix)) {
        PlaySoundFromDatabase(soundName + suffix, false, 1.0f, 0, 0);
    } else if (useDefault && manager->HasSound(str("default") + suffix)) {
        PlaySoundFromDatabase(str("default") + suffix, false, 1.0f, 0, 0);
    }
}

// Starting at 20, calls 1 to 20 count down to 0 and call 21 fires. The countdown is then 700, so
// 700 calls pass before the next one fires.
void LogicalSceneItem::UpdateInterestingPlace() {
    if (interestingCountdown != 0) {
        --interestingCountdown;
        return;
    }
    // Reset even when there is no ScriptHelper, in which case this mark is skipped until the next
    // period.
    interestingCountdown = kInterestingPeriod;
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->SpawnParticlesOnItem(this, 0, scene_names::kLighterParticles, kLighterTime, kLighterTime);
}

}  // namespace lantern_works
