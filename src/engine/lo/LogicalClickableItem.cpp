/*
 * Moves a clickable item between states and carries its set registrations along with it. On a
 * restore, ApplyWithKindState registers the sets and shows the item at once; during play, SetState
 * lets the scene item change the state first, then moves the registrations, shows the item and
 * runs the callback.
 */
#include "engine/lo/LogicalClickableItem.h"

#include "engine/core/Events.h"
#include "engine/lo/LogicalSequence.h"

using KS50::str;

namespace lantern_works {

LogicalItem* LogicalClickableItem::Create(PuzzleLogicalBlock* block) {
    return new LogicalClickableItem(block);
}

LogicalClickableItem::LogicalClickableItem(PuzzleLogicalBlock* block) : LogicalSceneItem(block) {}

void LogicalClickableItem::MarkDone(bool quiet) {
    // With quiet set, notify is false and MoveRegistrationsIn returns at once, so it neither moves
    // registrations nor commits 2000.
    committedState = state;
    SetState(LogicalItemStates::kClickable, !quiet);
}

bool LogicalClickableItem::CheckCompletion() {
    return state == LogicalItemStates::kWaiting && OnAllSubItemsDone();
}

void LogicalClickableItem::ApplyWithKindState(unsigned kindState) {
    LogicalSceneItem::ApplyState();
    Finish(false);
    if (state != LogicalItemStates::kWaiting) SetRegistrations(kindState, true);
    RunSetStateCallback(state);
    ShowState(true);
}

void LogicalClickableItem::ApplyState() { ApplyWithKindState(LogicalItemStates::kClickable); }

void LogicalClickableItem::MoveRegistrationsIn(unsigned newState, unsigned first, unsigned last,
                                               bool notify) {
    if (!notify) return;
    // Going from 2000 to 2100 unregisters 2000, commits 2100 and registers it; repeating 2100
    // skips all three, but related completion is still checked.
    if (newState >= first && newState <= last && newState != previousState) {
        SetRegistrations(previousState, false);
        committedState = newState;
        SetRegistrations(newState, true);
    }
    CheckRelatedCompletion();
}

bool LogicalClickableItem::SetState(unsigned newState, bool notify) {
    if (!LogicalSceneItem::SetState(newState, notify)) return false;
    MoveRegistrationsIn(newState, LogicalItemStates::kClickable, kLastClickState, notify);
    ShowState(false);
    RunSetStateCallback(newState);
    return true;
}

bool LogicalClickableItem::OnClick(VisualItemSet* set, bool byHint) {
    if (!LogicalSceneItem::OnClick(set, byHint)) return false;
    // Only the item's own sound: a click that moved it on is silent.
    if (state == LogicalItemStates::kClickable) PlayItemSound(name, "_Clickable", false);
    // A hinted click counts as taken, yet the sequence is not told of it.
    if (byHint) return true;
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
        FireEvent<str>(sequence->itemClickedEvent, name);
    return true;
}

}  // namespace lantern_works
