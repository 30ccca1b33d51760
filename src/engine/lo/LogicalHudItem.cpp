/*
 * Keeps the state of items collected in the HUD and turns found sub-items into a collected search
 * line. A find reaches the line through CheckCompletion, which counts what is left, passes that
 * number to the area among the referrers, and with nothing left calls SetState for 1000. That
 * change updates the area first, then the inventory item that refers to the line.
 */
#include "engine/lo/LogicalHudItem.h"

#include "engine/core/Events.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalMisplacedItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/hud/InventoryEntry.h"

namespace lantern_works {

LogicalHudItem::LogicalHudItem(PuzzleLogicalBlock* block) : LogicalItem(block) {}

LogicalHudItem::~LogicalHudItem() { inventoryEntry.reset(); }

void LogicalHudItem::PostLoad() {
    // The states from Lua are loaded before this runs, so a component made here fills a gap and
    // never replaces a defined one. The components map owns it and the base destructor deletes it.
    if (!GetComponent(LogicalHudCollectingItem::kCollected)) {
        LogicalItemComponent* component = new LogicalItemComponent(this);
        component->AddEmptySet();
        components[LogicalHudCollectingItem::kCollected] = component;
    }
}

void LogicalHudItem::MarkDone(bool quiet) {
    // Saved before SetState overwrites it, so that Refresh goes back to the state held before the
    // item was marked done.
    committedState = state;
    SetState(LogicalHudCollectingItem::kCollected, !quiet);
}

void LogicalHudItem::Refresh() {
    RestoreCommittedState();
    ShowState(true);
}

bool LogicalHudItem::SetState(unsigned newState, bool notify) {
    if (!LogicalItem::SetState(newState, notify)) return false;
    if (notify) {
        if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
            FireEvent<LogicalItem*>(sequence->itemStateChangedEvent, this);
    }
    return true;
}

unsigned LogicalHudItem::CountFound() const {
    unsigned found = 0;
    for (LogicalItem* item : subItems)
        if (item->IsDone()) ++found;
    return found;
}

unsigned LogicalHudItem::CountToFind() const { return static_cast<unsigned>(subItems.size()) - CountFound(); }

LogicalItem* LogicalHudCollectingItem::Create(PuzzleLogicalBlock* block) {
    return new LogicalHudCollectingItem(block);
}

LogicalHudCollectingItem::LogicalHudCollectingItem(PuzzleLogicalBlock* block) : LogicalHudItem(block) {}

LogicalItem* LogicalHudCollectingItem::FirstReferrerOfKind(unsigned kind) const {
    for (LogicalItem* item : referrers)
        if (item->IsKindOf(kind)) return item;
    return nullptr;
}

void LogicalHudCollectingItem::SetDoneState() {
    state = LogicalItemStates::kHudCollecting;
    RunSetStateCallback(state);
    ShowState(true);
}

bool LogicalHudCollectingItem::SetState(unsigned newState, bool notify) {
    if (!LogicalHudItem::SetState(newState, notify)) return false;
    if (newState == kCollected) {
        if (LogicalAreaItem* area =
                dynamic_cast<LogicalAreaItem*>(FirstReferrerOfKind(LogicalItemStates::kArea))) {
            area->MarkEntryFound(name);
            area->CheckOnlyBlockedLeft();
            // The area may have counted this item before it was collected
            // (it comes first among the instance's referrers when the
            // location defines it first): it counts again.
            if (notify && area->CanCheckCompletion()) area->CheckCompletion();
        }
        // The inventory item recounts first, which can move it on to 1004 and create its entry,
        // before the HUD is told to pick to it.
        if (LogicalItem* inventory = FirstReferrerOfKind(LogicalItemStates::kInventory)) {
            inventory->CheckCompletion();
            FindHud().PickToInventory(inventory);
        }
    }
    ShowState(false);
    return true;
}

bool LogicalHudCollectingItem::CheckCompletion() {
    if (state == kCollected) return false;
    const unsigned remaining = CountToFind();
    bool changed = false;
    if (LogicalAreaItem* area = dynamic_cast<LogicalAreaItem*>(FirstReferrerOfKind(LogicalItemStates::kArea)))
        changed = area->UpdateEntryCount(name, remaining, HasInstanceToFind());
    // With no sub-items the count is 0 as well, so such a line is collected at once. SetState
    // checks the inventory item itself, hence the return before the loop below.
    if (remaining == 0) {
        SetState(kCollected, true);
        return true;
    }
    // A partial find still reaches the HUD referrers: with 3 instances and 1 done, remaining is 2,
    // the line keeps its state and they recount.
    for (LogicalItem* item : referrers)
        if (item->IsHudItem()) item->CheckCompletion();
    return changed;
}

void LogicalHudCollectingItem::SetInstancesPickable(bool pickable) {
    for (LogicalItem* item : subItems)
        if (item->IsKindOf(LogicalItemStates::kMisplaced))
            static_cast<LogicalMisplacedItem*>(item)->SetPickable(pickable);
}

void LogicalHudCollectingItem::ShowInstances(bool show) {
    const bool notify = !(block && block->IsRestoring());
    for (LogicalItem* item : subItems) {
        if (!item->IsKindOf(LogicalItemStates::kMisplaced)) continue;
        LogicalMisplacedItem* instance = static_cast<LogicalMisplacedItem*>(item);
        const bool smooth = instance->GetSmoothChanges();
        // Switched off around SetState and put back only where it was on, so each instance keeps
        // its own setting.
        instance->SetSmoothChanges(false);
        if (!show)
            instance->SetState(LogicalItemStates::kWaiting, notify);
        else if (instance->CanReturnToScene())
            instance->SetState(LogicalItemStates::kMisplaced, notify);
        if (smooth) instance->SetSmoothChanges(true);
    }
}

bool LogicalHudCollectingItem::HasInstanceToFind() const {
    // Tests for state 1 and not IsDone, so an instance parked in 6 by ShowInstances does not count
    // here.
    for (LogicalItem* item : subItems)
        if (item->GetState() == LogicalItemStates::kMisplaced) return true;
    return false;
}

}  // namespace lantern_works
