/*
 * Keeps the state of an item that is not drawn, together with the item names its scene entry lists
 * for each state. Loading fills the name lists, and PostLoad then adds components for the two
 * states it uses. Later changes go through SetState, which tells the callback and, when asked to
 * notify, the sequence's subscribers.
 */
#include "engine/lo/LogicalVirtualItem.h"

#include <memory>

#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"

using KS50::str;

namespace lantern_works {

LogicalItem* LogicalVirtualItem::Create(PuzzleLogicalBlock* block) { return new LogicalVirtualItem(block); }

LogicalVirtualItem::LogicalVirtualItem(PuzzleLogicalBlock* block) : LogicalSceneItem(block) {}

LogicalVirtualItem::~LogicalVirtualItem() {
    mandatoryByState.clear();
    mandatoryItems.clear();
}

void LogicalVirtualItem::LoadKeys(KS50::TLuaTable& entry) {
    if (std::unique_ptr<KS50::TLuaTable> states{GetSubtable(entry, "states")})
        ForEachSubtable(*states, *this, &LogicalVirtualItem::ReadMandatory);
}

void LogicalVirtualItem::ReadMandatory(KS50::TLuaTable& stateEntry) {
    std::unique_ptr<KS50::TLuaTable> names(GetSubtable(stateEntry, "mandatory_items"));
    if (!names) return;
    const unsigned stateNumber = SaturateToUnsigned(stateEntry.GetNumber("state", 0));
    // Entries with the same state number add to one list; an entry without a number goes under 0.
    NameList& list = mandatoryByState[stateNumber];
    const unsigned length = names->GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        const str itemName = names->GetString(double(i), str());
        list.push_back(itemName);
        // This flat list keeps duplicates: a name listed for two states appears here twice.
        mandatoryItems.push_back(itemName);
    }
}

void LogicalVirtualItem::PostLoad() {
    for (unsigned stateNumber : {unsigned(LogicalItemStates::kVirtual), kDone})
        if (!GetComponent(stateNumber)) components[stateNumber] = new LogicalItemComponent(this);
}

void LogicalVirtualItem::SetDoneState() {
    // Written directly rather than through SetState, so neither the callback nor the changed event
    // runs.
    state = committedState = LogicalItemStates::kVirtual;
    ShowState(true);
}

bool LogicalVirtualItem::SetState(unsigned newState, bool notify) {
    if (!LogicalItem::SetState(newState, notify)) return false;
    // Related items are checked before the callback runs, and subscribers hear of the change last,
    // once the state is shown.
    if (notify) CheckRelatedCompletion();
    RunSetStateCallback(newState);
    ShowState(false);
    if (notify) {
        if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
            FireEvent<LogicalItem*>(sequence->itemStateChangedEvent, this);
    }
    return true;
}

const LogicalVirtualItem::NameList& LogicalVirtualItem::GetMandatoryFor(unsigned stateNumber) const {
    // Shared and static, so the returned reference outlives the call.
    static const NameList kNone;
    const std::map<unsigned, NameList>::const_iterator found = mandatoryByState.find(stateNumber);
    return found == mandatoryByState.end() ? kNone : found->second;
}

}  // namespace lantern_works
