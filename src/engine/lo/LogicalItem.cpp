/*
 * Loads a scene object from its Lua entry and gives the item classes their common state handling.
 * Load reads the name, the sub-item names and the states, then calls the class's PostLoad and
 * LoadKeys. AddSubItem and AddReferrer link items by pointer without owning them; completion
 * checks travel along both links, ApplyState only down to sub-items. SetState records a new state,
 * and its false for state 0 tells a derived class to stop there.
 */
#include "engine/lo/LogicalItem.h"

#include <memory>

#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameScript.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"

using KS50::str;
using KS50::TLuaTable;

namespace lantern_works {

namespace {

const char kSourcePath[] = "src/engine/lo/logical_item";

bool HasItemNamed(const LogicalItem::ItemList& list, const str& name) {
    for (const LogicalItem* item : list)
        if (item->GetName() == name) return true;
    return false;
}

void AddCallback(LogicalItem::CallbackMap& map, unsigned stateNumber, const str& text) {
    if (text.byteLength() != 0) map.insert(LogicalItem::CallbackMap::value_type(stateNumber, text));
}

}  // namespace

LogicalItem::LogicalItem(PuzzleLogicalBlock* block) : block(block) {}

LogicalItem::~LogicalItem() {
    for (ComponentMap::value_type& entry : components) delete entry.second;
    components.clear();
    subItemNames.clear();
    setStateCallbacks.clear();
    // The sound is shared, so it is stopped before the pointer is dropped; another holder could
    // otherwise keep it playing.
    if (loopedSound) {
        loopedSound->Stop();
        loopedSound.reset();
    }
}

void LogicalItem::LoadKeys(TLuaTable& /*entry*/) {}

bool LogicalItem::IsKindOf(unsigned kind) const { return kind == 0; }

void LogicalItem::PostLoad() {}

void LogicalItem::Load(TLuaTable& entry) {
    name = ReadString(entry, "item", "__UNDEFINED");
    if (std::unique_ptr<TLuaTable> list{GetSubtable(entry, "items")}) {
        const unsigned length = list->GetLength();
        for (unsigned i = 1; i <= length; ++i) subItemNames.push_back(list->GetString(double(i), str()));
    }
    smoothChanges = entry.GetBool("smooth_changes", true);
    if (std::unique_ptr<TLuaTable> states{GetSubtable(entry, "states")})
        ForEachSubtable(*states, *this, &LogicalItem::LoadStateEntry);
    // The components exist by now but the class's own keys are not read yet, so PostLoad must not
    // rely on what LoadKeys sets.
    PostLoad();
    LoadKeys(entry);
}

void LogicalItem::LoadStateEntry(TLuaTable& entry) {
    const unsigned stateNumber = SaturateToUnsigned(entry.GetNumber("state", 0));
    std::unique_ptr<LogicalItemComponent> component(new LogicalItemComponent(this));
    component->LoadEntry(entry);
    // The first component for a state wins and the unique_ptr deletes a later one. Callbacks are
    // kept apart: if two entries define 1003 and only the second has a callback, the first gives
    // the component and the second the callback.
    if (components.find(stateNumber) == components.end()) components[stateNumber] = component.release();
    AddCallback(clickCallbacks, stateNumber, ReadString(entry, "callback", str()));
    AddCallback(setStateCallbacks, stateNumber, ReadString(entry, "on_set_state_callback", str()));
    AddCallback(mouseEnterCallbacks, stateNumber, ReadString(entry, "mouse_enter_callback", str()));
    AddCallback(mouseLeaveCallbacks, stateNumber, ReadString(entry, "mouse_leave_callback", str()));
}

LogicalItemComponent* LogicalItem::GetComponent(unsigned stateNumber) const {
    ComponentMap::const_iterator found = components.find(stateNumber);
    return found == components.end() ? nullptr : found->second;
}

void LogicalItem::Callback(const str& text) {
    DebugTrace(str::sprintf("Callback[%s, %u]: %s", name.c_str(), state, text.c_str()), kSourcePath, 0);
    if (KS50::TScript* script = GetGameScript()) script->DoLuaString(text);
}

void LogicalItem::RunSetStateCallback(unsigned stateNumber) {
    CallbackMap::const_iterator found = setStateCallbacks.find(stateNumber);
    if (found != setStateCallbacks.end() && found->second.byteLength() != 0) Callback(found->second);
}

void LogicalItem::RestoreCommittedState() {
    // Written directly: unlike in SetState, the sequence records nothing and previousState stays
    // as it was.
    state = committedState;
    RunSetStateCallback(state);
}

void LogicalItem::AddSubItem(LogicalItem* item) {
    if (!HasItemNamed(subItems, item->GetName())) subItems.push_back(item);
}

void LogicalItem::AddReferrer(LogicalItem* item) {
    if (!HasItemNamed(referrers, item->GetName())) referrers.push_back(item);
}

bool LogicalItem::AllSubItemsHaveState() const {
    for (const LogicalItem* item : subItems)
        if (item->GetState() == 0) return false;
    return true;
}

void LogicalItem::CheckRelatedCompletion() {
    // CheckCompletion can change states and lead back here, so a class must test its state before
    // acting, as the collecting item does at 1000. No link may be added while these loops run,
    // since a growing vector invalidates their iterators.
    for (LogicalItem* item : referrers)
        if (item->CanCheckCompletion()) item->CheckCompletion();
    for (LogicalItem* item : subItems)
        if (item->CanCheckCompletion()) item->CheckCompletion();
}

void LogicalItem::ActivateComponentsOnScreen(const str& screen) {
    for (ComponentMap::value_type& entry : components) entry.second->ActivateOnScreen(screen);
}

void LogicalItem::AttachComponents(const str& screen, bool enable, VisualItemSurface* surface) {
    for (ComponentMap::value_type& entry : components) entry.second->Bind(screen, enable, surface);
}

void LogicalItem::AdvanceToNextState() {
    // The components are ordered, so the first one past the state is next.
    ComponentMap::const_iterator next = components.upper_bound(state);
    // With components 1, 6 and 1000, state 6 advances to 1000. With none above the state, or the
    // next at 800000 or more, it stays.
    if (next == components.end() || next->first >= LogicalItemStates::kNoNextState) return;
    SetState(next->first, true);
}

void LogicalItem::SetDoneState() {}

bool LogicalItem::SetState(unsigned newState, bool /*notify*/) {
    if (newState != 0) {
        previousState = state;
        state = newState;
        if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance())
            sequence->RecordStateChange(name, newState);
        return true;
    }
    // A reset detaches the components on every screen and clears both states. The committed state
    // is kept, so RestoreCommittedState can still bring it back, and the sequence is not told.
    AttachComponents(str(), false, nullptr);
    state = 0;
    previousState = 0;
    return false;
}

bool LogicalItem::IsFinished() {
    if (state != LogicalItemStates::kWaiting) return false;
    // A solved chapter among the sub-items keeps a waiting item unfinished; with no sub-items,
    // state 6 is enough.
    for (LogicalItem* item : subItems)
        if (item->IsSolved() && item->IsKindOf(LogicalItemStates::kChapter)) return false;
    return true;
}

void LogicalItem::ApplyState() {
    committedState = state;
    // An item shared by several parents is skipped once applied. The flag is set only after this
    // loop, so sub-item links must not lead back here, or the calls would not end.
    for (LogicalItem* item : subItems)
        if (!item->IsApplied()) item->ApplyState();
    applied = true;
}

bool LogicalItem::OnClick(VisualItemSet* /*set*/, bool /*byHint*/) { return false; }

bool LogicalItem::OnMouseOver(VisualItemSet* /*set*/) { return true; }

bool LogicalItem::OnMouseLeave(VisualItemSet* /*set*/) { return true; }

void LogicalItem::ShowState(bool /*instant*/) {}

bool LogicalItem::AnySubItemAnswers() {
    // The answer comes from the referrers: one HUD item among them is enough, and an empty list
    // gives false.
    for (LogicalItem* item : referrers)
        if (item->IsHudItem()) return true;
    return false;
}

}  // namespace lantern_works
