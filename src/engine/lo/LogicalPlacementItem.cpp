/*
 * Lets the player use a held item on a spot of the scene. A click passes the scene item's hit test
 * and is then sorted by what the block holds: nothing, a foreign item, or one of the sub-items,
 * and just the last moves the spot from 5 to 2. While a sub-item holds the spot back it is parked
 * in 6, and CheckCompletion returns it to 5. The state overrides run the scene item's version
 * first, because the rest works from the state it leaves behind.
 */
#include "engine/lo/LogicalPlacementItem.h"

#include <algorithm>

#include "engine/core/Events.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"

using KS50::str;

namespace lantern_works {

LogicalItem* LogicalPlacementItem::Create(PuzzleLogicalBlock* block) {
    return new LogicalPlacementItem(block);
}

LogicalPlacementItem::LogicalPlacementItem(PuzzleLogicalBlock* block) : LogicalSceneItem(block) {}

void LogicalPlacementItem::PostLoad() {
    LogicalSceneItem::PostLoad();
    if (!GetComponent(LogicalItemStates::kPlacement)) {
        LogicalItemComponent* waiting = new LogicalItemComponent(this);
        if (const LogicalItemComponent* placed = GetComponent(kPlaced)) waiting->CopySetsFrom(*placed);
        components[LogicalItemStates::kPlacement] = waiting;
    }
    if (!GetComponent(kPlaced)) components[kPlaced] = new LogicalItemComponent(this);
}

void LogicalPlacementItem::MarkDone(bool quiet) {
    // Commits the state being left. A quiet call leaves this value in place, since SetState
    // touches committedState only when notified; a notified move from 5 overwrites it with 2.
    committedState = state;
    SetState(kPlaced, !quiet);
}

// More than a query: in 6 with no sub-item holding it back, this call moves the item to 5.
bool LogicalPlacementItem::CheckCompletion() {
    return state == LogicalItemStates::kWaiting && OnAllSubItemsDone();
}

void LogicalPlacementItem::ApplyState() {
    LogicalSceneItem::ApplyState();
    // Finish may switch the item to 6, so the component to register is fetched after it, not
    // before.
    Finish(false);
    if (LogicalItemComponent* current = GetCurrentComponent()) {
        current->SetClickRegistration(true);
        if (state != LogicalItemStates::kWaiting) {
            current->SetMouseOverRegistration(true);
            SetInteresting(true);
        }
    }
    RunSetStateCallback(state);
    ShowState(true);
}

bool LogicalPlacementItem::SetState(unsigned newState, bool notify) {
    if (!LogicalSceneItem::SetState(newState, notify)) return false;
    if (notify) {
        if (newState == kPlaced && previousState != kPlaced) {
            SetRegistrations(previousState, false);
            committedState = kPlaced;
            SetInteresting(false);
        } else if (newState == LogicalItemStates::kPlacement && previousState != newState) {
            SetRegistrations(newState, true);
            committedState = newState;
            // Pointer-over stays on the previous state's sets.
            if (LogicalItemComponent* previous = GetComponent(previousState))
                previous->SetClickRegistration(false);
            SetInteresting(true);
        }
        CheckRelatedCompletion();
    }
    ShowState(false);
    RunSetStateCallback(newState);
    return true;
}

LogicalItem* LogicalPlacementItem::HeldItem() const { return block ? block->GetHeldItem() : nullptr; }

bool LogicalPlacementItem::HoldsOwnItem() const {
    LogicalItem* held = HeldItem();
    return held && std::find(subItems.begin(), subItems.end(), held) != subItems.end();
}

bool LogicalPlacementItem::RecordWrongPlacement(bool byHint) {
    if (!byHint && block) block->SetWrongPlacement(this, HeldItem());
    return false;
}

bool LogicalPlacementItem::AnnounceClick(bool byHint) {
    if (byHint) return false;
    if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
        FireEvent<LogicalItem*>(sequence->placementClickedEvent, this);
    return false;
}

bool LogicalPlacementItem::OnClick(VisualItemSet* set, bool byHint) {
    if (!LogicalSceneItem::OnClick(set, byHint)) return false;
    if (state != LogicalItemStates::kPlacement) return true;
    // The empty hand has to be tested first, because HoldsOwnItem is false both for nothing held
    // and for a foreign item.
    if (!HeldItem()) return AnnounceClick(byHint);
    if (!HoldsOwnItem()) return RecordWrongPlacement(byHint);
    SetState(kPlaced, true);
    PlayItemSound(name, "_Placedon", true);
    // An earlier click with a wrong item may still be recorded in the block; the success clears
    // it.
    if (block) block->SetWrongPlacement(nullptr, nullptr);
    CheckRelatedCompletion();
    return true;
}

bool LogicalPlacementItem::OnMouseOver(VisualItemSet* set) {
    // The scene item returns true only when the component names no cursor of its own, so "use" is
    // a fallback.
    if (LogicalSceneItem::OnMouseOver(set) && state != 3 && state != LogicalItemStates::kWaiting) {
        const LogicalItemComponent* current = GetCurrentComponent();
        if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
            sequence->ChangeCursor("use", current ? current->tooltip : str());
    }
    return false;
}

}  // namespace lantern_works
