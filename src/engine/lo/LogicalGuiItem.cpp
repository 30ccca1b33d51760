/*
 * Reads names for each state from a Lua table into three maps, and runs an item whose changes of
 * state are announced to the sequence. Loading fills the maps first, then PostLoad adds missing
 * components; later changes go through SetState, which checks related items, runs the callback,
 * shows the item and finally fires the event.
 */
#include "engine/lo/LogicalGuiItem.h"

#include <memory>

#include "engine/core/Events.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"

using KS50::str;

namespace lantern_works {

namespace {

// The first entry of a state wins; empty names are not kept.
void Keep(LogicalGuiItem::NameMap& map, unsigned stateNumber, const str& value) {
    // If two entries for one state give "a" and then "b", "a" stays; if the first is empty, "b" is
    // kept.
    if (value.byteLength() != 0 && map.find(stateNumber) == map.end()) map[stateNumber] = value;
}

}  // namespace

LogicalItem* LogicalGuiItem::Create(PuzzleLogicalBlock* block) { return new LogicalGuiItem(block); }

LogicalGuiItem::LogicalGuiItem(PuzzleLogicalBlock* block) : LogicalSceneItem(block) {}

void LogicalGuiItem::LoadKeys(KS50::TLuaTable& entry) {
    LogicalSceneItem::LoadKeys(entry);
    std::unique_ptr<KS50::TLuaTable> elements(GetSubtable(entry, "gui_elements"));
    if (!elements) return;
    const unsigned length = elements->GetLength();
    // Lua arrays count from 1, so the length itself is a valid index; null entries are skipped.
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<KS50::TLuaTable> element(elements->GetTable(double(i)));
        if (element) ReadElement(*element);
    }
}

void LogicalGuiItem::ReadElement(KS50::TLuaTable& element) {
    // An entry without a state is filed under 0. One entry may feed several maps, each keeping its
    // own first value.
    const unsigned stateNumber = SaturateToUnsigned(element.GetNumber("state", 0));
    Keep(characterElements, stateNumber, ReadString(element, "garcia", str()));
    Keep(dialogues, stateNumber, ReadString(element, "dialogue", str()));
    Keep(selfDialogues, stateNumber, ReadString(element, "selfdialogue", str()));
}

void LogicalGuiItem::PostLoad() {
    for (unsigned stateNumber : {kClosed, unsigned(LogicalItemStates::kWaiting)})
        if (!GetComponent(stateNumber)) components[stateNumber] = new LogicalItemComponent(this);
}

bool LogicalGuiItem::CheckCompletion() { return state == LogicalItemStates::kWaiting && OnAllSubItemsDone(); }

void LogicalGuiItem::SetDoneState() {
    state = committedState = LogicalItemStates::kGui;
    ShowState(true);
}

void LogicalGuiItem::ApplyState() {
    LogicalSceneItem::ApplyState();
    Finish(false);
    RunSetStateCallback(state);
    ShowState(true);
}

bool LogicalGuiItem::SetState(unsigned newState, bool notify) {
    // Must be read before the base call changes the state, or the comparison below could not tell
    // a repeat from a change.
    const unsigned before = state;
    // Calls past LogicalSceneItem on purpose: going through it would bring in the looped sound and
    // cursor registrations this kind does without.
    if (!LogicalItem::SetState(newState, notify)) return false;
    if (notify) CheckRelatedCompletion();
    RunSetStateCallback(newState);
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    // A restore leaves the lock as it was; with no sequence at all, a real change still clears it.
    if (newState != before && !(sequence && sequence->IsRestoringState())) inputLockHeld = false;
    ShowState(false);
    if (notify && sequence) FireEvent<LogicalItem*>(sequence->itemStateChangedEvent, this);
    return true;
}

}  // namespace lantern_works
