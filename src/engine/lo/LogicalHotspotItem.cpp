/*
 * Runs a spot that reacts to clicks without ever claiming them: OnClick records the spot as looked
 * at, tells the sequence and runs the state's callback, but still returns false. The record is
 * kept in the game state by item name and state, and HasShownAll reads it back. SetState keeps
 * registrations and the committed state in step with the current one, while pointer movement only
 * changes the cursor.
 */
#include "engine/lo/LogicalHotspotItem.h"

#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"

using KS50::str;

namespace lantern_works {

LogicalItem* LogicalHotspotItem::Create(PuzzleLogicalBlock* block) { return new LogicalHotspotItem(block); }

LogicalHotspotItem::LogicalHotspotItem(PuzzleLogicalBlock* block) : LogicalSceneItem(block) {}

void LogicalHotspotItem::LoadKeys(KS50::TLuaTable& entry) {
    LogicalSceneItem::LoadKeys(entry);
    // An entry that lacks the key counts as interesting.
    interesting = entry.GetBool("interesting", true);
}

void LogicalHotspotItem::PostLoad() {
    LogicalSceneItem::PostLoad();
    if (!GetComponent(kDone)) components[kDone] = new LogicalItemComponent(this);
}

void LogicalHotspotItem::MarkDone(bool quiet) { MoveToDoneState(kDone, quiet); }

bool LogicalHotspotItem::CheckCompletion() { return CheckWhileWaiting(); }

void LogicalHotspotItem::ApplyState() {
    LogicalSceneItem::ApplyState();
    Finish(false);
    // A waiting spot gets no registrations on a restore.
    if (state != LogicalItemStates::kWaiting) SetRegistrations(LogicalItemStates::kHotspot, true);
    RunSetStateCallback(state);
    ShowState(true);
}

bool LogicalHotspotItem::SetState(unsigned newState, bool notify) {
    if (!LogicalSceneItem::SetState(newState, notify)) return false;
    if (notify) {
        // Any real change drops the old registrations and commits the new state, but only a state
        // in the click range registers again. Leaving the range therefore ends with nothing
        // registered here.
        if (newState != previousState) {
            SetRegistrations(previousState, false);
            if (InClickRange(newState)) SetRegistrations(newState, true);
            committedState = newState;
        }
        CheckRelatedCompletion();
    }
    ShowState(false);
    RunSetStateCallback(newState);
    return true;
}

bool LogicalHotspotItem::OnClick(VisualItemSet* set, bool byHint) {
    // Hints leave before the spot is marked, so they never use it up.
    if (byHint) return false;
    if (!HitTest(set) || !InClickRange(state)) return false;
    // Its words and its callback are the same at the next click: in this
    // state it has nothing more to show.
    if (GameState::Exists()) GameState::Instance().MarkSpotLookedAt(name, state);
    // Fired before the callback lookup, so listeners hear of the click even in a state that has no
    // callback.
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
        FireEvent<LogicalItem*>(sequence->placementClickedEvent, this);
    CallbackMap::const_iterator found = clickCallbacks.find(state);
    if (found == clickCallbacks.end()) return false;
    DebugTrace(str::sprintf("ClickCallback[%s,%u]: %s", name.c_str(), state, found->second.c_str()),
               "src/engine/lo/logical_hotspot_item", 0);
    Callback(found->second);
    // The block and the flow go on as for a click nobody took.
    return false;
}

bool LogicalHotspotItem::HasShownAll() {
    // The lookup uses the current state, so a spot looked at in one state counts as new after
    // moving to another not yet clicked. Without a game state, nothing counts as shown.
    return GameState::Exists() && GameState::Instance().WasSpotLookedAt(name, state);
}

bool LogicalHotspotItem::OnMouseOver(VisualItemSet* set) {
    if (!LogicalSceneItem::OnMouseOver(set)) return false;
    // Done and waiting spots do not touch the cursor here.
    if (state == kDone || state == LogicalItemStates::kWaiting) return false;
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance()) {
        const LogicalItemComponent* current = GetCurrentComponent();
        sequence->SetCursor("default");
        sequence->ChangeCursor("flavourspot", current ? current->tooltip : str());
    }
    return false;
}

}  // namespace lantern_works
