/*
 * Handles an element that can be dropped on several spots and taken back from the wrong ones. A
 * drop in state 5 leads to 2 on the correct spot, or to the state from 900 to 999 whose dummy set
 * was clicked; a click there with an empty hand returns the element to the inventory and the item
 * to 5. ApplyState, SetState, OnClick and OnMouseOver call the scene item's versions directly, so
 * changes to the placement item's versions don't reach this class. The resting position for state
 * 2 is learned from its visual set on the first click that hits.
 */
#include "engine/lo/LogicalRepickableItem.h"

#include <memory>

#include "core/foundation/LogLine.h"
#include "engine/core/Common.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalInvenoryItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/visualitem/VisualItemSet.h"

using KS50::str;
using KS50::TVec2;

namespace lantern_works {

// Before C++17 a static constexpr member needs this definition outside the class once its address
// or a reference to it is used.
constexpr float LogicalRepickableItem::kUnknown;

LogicalItem* LogicalRepickableItem::Create(PuzzleLogicalBlock* block) {
    return new LogicalRepickableItem(block);
}

// The start value of -1000 lies below kUnknown (-999), so KnowsPlacedPosition is false until a
// position has been learned.
LogicalRepickableItem::LogicalRepickableItem(PuzzleLogicalBlock* block)
    : LogicalPlacementItem(block), placedPosition(-1000, -1000) {}

void LogicalRepickableItem::LoadKeys(KS50::TLuaTable& entry) {
    LogicalPlacementItem::LoadKeys(entry);
    std::unique_ptr<KS50::TLuaTable> elements(GetSubtable(entry, "repickable_elements"));
    if (!elements) detail::RaiseMissingSubtable("repickable_elements");
    const unsigned length = elements->GetLength();
    // Lua arrays count from 1, hence the inclusive upper bound; an index without a table is
    // skipped.
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<KS50::TLuaTable> element(elements->GetTable(double(i)));
        if (element) ReadElement(*element);
    }
    correctPlace = ReadString(entry, "correctplace", str());
    placable = entry.GetBool("placable", false);
}

// With two entries for state 901, the shifts of the first are kept and the second is ignored. A
// missing shift reads as 0.
void LogicalRepickableItem::ReadElement(KS50::TLuaTable& element) {
    const unsigned spot = SaturateToUnsigned(element.GetNumber("state", 0));
    // The first entry of a state wins.
    if (elementPositions.count(spot)) return;
    elementPositions[spot] =
        TVec2(float(element.GetNumber("shiftx", 0)), float(element.GetNumber("shifty", 0)));
}

void LogicalRepickableItem::ApplyState() {
    LogicalSceneItem::ApplyState();
    Finish(false);
    // Tested after Finish, which may just have parked the item in 6; a parked item gets no
    // registration here.
    if (state != LogicalItemStates::kWaiting) SetRegistrations(LogicalItemStates::kPlacement, true);
    RunSetStateCallback(state);
    ShowState(true);
}

void LogicalRepickableItem::MoveToPlacedPosition(unsigned stateNumber) {
    // Unknown until a click has learned it.
    if (!KnowsPlacedPosition()) return;
    if (LogicalItemComponent* component = GetComponent(stateNumber)) component->SetPosition(placedPosition);
}

bool LogicalRepickableItem::SetState(unsigned newState, bool notify) {
    if (!LogicalSceneItem::SetState(newState, notify)) return false;
    if (notify) {
        if (newState != previousState) {
            if (newState == kPlaced) {
                SetRegistrations(previousState, false);
                committedState = kPlaced;
                MoveToPlacedPosition(kPlaced);
            } else if (newState == LogicalItemStates::kPlacement) {
                SetRegistrations(LogicalItemStates::kPlacement, true);
                committedState = LogicalItemStates::kPlacement;
                // It is the component being left that moves, not the one of state 5. A spot left
                // this way is positioned anew by EnterRepickableState when it is next entered.
                MoveToPlacedPosition(previousState);
            } else if (IsSpot(newState)) {
                EnterRepickableState(newState);
            }
        }
        CheckRelatedCompletion();
    }
    // The components have been positioned by now, so the fade starts with the sets in their new
    // place.
    ShowState(false);
    RunSetStateCallback(newState);
    return true;
}

// Expects SetState to have switched the item already, since it commits the current state and not
// its argument. A position listed for the spot wins; without one the element is centred on the
// spot's dummy set, provided the component has both a dummy and a visual set.
void LogicalRepickableItem::EnterRepickableState(unsigned spot) {
    SetRegistrations(LogicalItemStates::kPlacement, false);
    SetRegistrations(spot, true);
    committedState = state;
    LogicalItemComponent* component = GetComponent(spot);
    if (!component) return;
    const std::map<unsigned, TVec2>::const_iterator listed = elementPositions.find(spot);
    if (listed != elementPositions.end()) {
        component->SetPosition(listed->second);
        return;
    }
    VisualItemSet* dummy = component->FindDummySet();
    if (dummy && component->FindVisualSet(true)) component->SetPosition(dummy->GetCenter());
}

// The clicked set picks the state: if it is a dummy set of 902, the item goes to 902. A set that
// no spot state owns as a dummy ends in the fatal error, so the scene data must give each drop
// target such a state.
void LogicalRepickableItem::PlaceWrongly(VisualItemSet* set) {
    for (const ComponentMap::value_type& entry : components) {
        if (!IsSpot(entry.first) || !entry.second->OwnsDummySet(set)) continue;
        SetState(entry.first, true);
        PlayItemSound(name, "_Placedon_wrongly", true);
        return;
    }
    RaiseFatalError("Should switch to repickable state, and none appropriate found.");
}

// Runs before the click changes the state, so that a drop on the correct spot in the same click
// can already use the position. Without a visual set it stays unknown and the next click tries
// again.
void LogicalRepickableItem::LearnPlacedPosition() {
    if (KnowsPlacedPosition()) return;
    const LogicalItemComponent* placed = GetComponent(kPlaced);
    VisualItemSet* set = placed ? placed->FindVisualSet(true) : nullptr;
    if (!set) {
        // State 2 may be the empty component added at load.
        KS50::LogLine(
            str::sprintf("Repickable item %s has no placed set to take its position from", name.c_str()));
        return;
    }
    placedPosition = set->GetCenter();
}

void LogicalRepickableItem::PickUpElement() {
    LogicalInvenoryItem* inventory = nullptr;
    for (LogicalItem* item : subItems) {
        if (item->IsKindOf(LogicalItemStates::kInventory)) {
            inventory = dynamic_cast<LogicalInvenoryItem*>(item);
            break;
        }
    }
    // Also catches a sub-item that claims the inventory kind but is of another class, for which
    // the cast gives null.
    if (!inventory) RaiseFatalError("should have inventory child");
    inventory->SetEntrySuppressed(false);
    inventory->SetState(LogicalInvenoryItem::kInBar, true);
    SetState(LogicalItemStates::kPlacement, true);
}

bool LogicalRepickableItem::OnClick(VisualItemSet* set, bool byHint) {
    if (!LogicalSceneItem::OnClick(set, byHint)) return false;
    LearnPlacedPosition();
    // The scene item's click callback has already run at this point, even if the click is then
    // left to another item.
    if (HeldItem() && block) {
        // The click belongs to the item whose spot it is.
        LogicalAreaItem* areas[] = {block->GetMainArea(), block->GetZoominArea()};
        for (LogicalAreaItem* area : areas)
            if (area && area->AnotherItemOwnsSet(this, set, true)) return false;
    }
    if (state == LogicalItemStates::kPlacement) {
        if (!HeldItem()) return AnnounceClick(byHint);
        if (!HoldsOwnItem()) return RecordWrongPlacement(byHint);
        // Both conditions are needed: while placable is false, even the set named by correctPlace
        // goes to PlaceWrongly and must be the dummy of some spot state.
        if (placable && set && set->GetName() == correctPlace) {
            SetState(kPlaced, true);
            PlayItemSound(name, "_Placedon", true);
        } else {
            PlaceWrongly(set);
        }
        if (block) block->SetWrongPlacement(nullptr, nullptr);
        CheckRelatedCompletion();
        return true;
    }
    // Picking up needs an empty hand. The result is false although the state has changed, unlike a
    // drop, which returns true.
    if (IsSpot(state) && !HeldItem()) PickUpElement();
    return false;
}

bool LogicalRepickableItem::OnMouseOver(VisualItemSet* set) {
    if (LogicalSceneItem::OnMouseOver(set) && state != kPlaced && state != LogicalItemStates::kWaiting) {
        const LogicalItemComponent* current = GetCurrentComponent();
        if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance()) {
            sequence->SetCursor("default");
            sequence->ChangeCursor("hotspot", current ? current->tooltip : str());
        }
    }
    return false;
}

}  // namespace lantern_works
