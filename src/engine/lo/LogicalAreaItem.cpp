#include "engine/lo/LogicalAreaItem.h"

#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/GameplaySurface.h"

using KS50::str;

namespace lantern_works {

LogicalAreaItem::LogicalAreaItem(PuzzleLogicalBlock* block) : LogicalItem(block) {}

LogicalAreaItem::~LogicalAreaItem() {
    enterCallback = str();
    exits.clear();
}

void LogicalAreaItem::LoadKeys(KS50::TLuaTable& entry) {
    enterCallback = ReadString(entry, "lua_callback_on_enter", str());
    location = entry.GetBool("location", false);
    if (block) block->AddArea(this);
}

bool LogicalAreaItem::IsKindOf(unsigned kind) const { return kind == LogicalItemStates::kArea; }

void LogicalAreaItem::AttachComponents(const str& screen, bool enable, VisualItemSurface* surface) {
    LogicalItem::AttachComponents(screen, enable, surface);
    for (LogicalItem* item : subItems) {
        item->AttachComponents(screen, enable, surface);
        if (enable) item->ShowState(true);
    }
    if (screen != name) return;
    active = enable;
    if (enable && enterPending) OnEnter();
}

bool LogicalAreaItem::CheckCompletion() { return false; }

void LogicalAreaItem::SetDoneState() {
    for (const ComponentMap::value_type& entry : components)
        if (entry.first >= LogicalItemStates::kArea && entry.first <= LogicalItemStates::kParalaxArea)
            state = entry.first;
    committedState = state;
}

void LogicalAreaItem::ApplyState() {
    LogicalItem::ApplyState();
    complete = false;
}

bool LogicalAreaItem::OnClick(VisualItemSet* set, bool byHint) {
    if (IsComplete() && name != "button_menu") return false;
    bool taken = false;
    for (LogicalItem* item : subItems)
        if (item->AcceptsClick() && item->OnClick(set, byHint)) taken = true;
    return taken;
}

bool LogicalAreaItem::OnMouseOver(VisualItemSet* set) {
    for (LogicalItem* item : subItems)
        if (item->AcceptsMouseOver()) item->OnMouseOver(set);
    return true;
}

bool LogicalAreaItem::OnMouseLeave(VisualItemSet* set) {
    for (LogicalItem* item : subItems)
        if (item->AcceptsMouseOver()) item->OnMouseLeave(set);
    return true;
}

void LogicalAreaItem::Update() {}

void LogicalAreaItem::OnEnter() {
    enterPending = true;
    if (!active) return;
    enterPending = false;
    PrepareItems();
    RunEnterCallback();
    if (GameWindow* window = GetGameWindow()) {
        BasicSurface::Ptr surface = window->GetContainer().FindSurface(name, true);
        if (GameplaySurface* gameplay = dynamic_cast<GameplaySurface*>(surface.get()))
            gameplay->RequestStart();
    }
}

void LogicalAreaItem::RunEnterCallback() {
    if (enterCallback.byteLength() != 0) Callback(enterCallback);
}

void LogicalAreaItem::PrepareItems() {
    for (LogicalItem* item : subItems) item->ActivateComponentsOnScreen(name);
}

bool LogicalAreaItem::ContainsItem(const LogicalItem* item) const {
    for (const LogicalItem* sub : subItems)
        if (sub == item) return true;
    return false;
}

bool LogicalAreaItem::AnotherItemOwnsSet(const LogicalItem* item, const VisualItemSet* set,
                                         bool dummySets) const {
    for (const LogicalItem* sub : subItems) {
        if (item && sub->GetName() == item->GetName()) continue;
        const LogicalItemComponent* component = sub->GetCurrentComponent();
        if (!component) continue;
        if (component->OwnsSet(set) || (dummySets && component->OwnsDummySet(set))) return true;
    }
    return false;
}

bool LogicalAreaItem::HasSubItemInState5() const {
    for (const LogicalItem* sub : subItems)
        if (sub->GetState() == LogicalItemStates::kPlacement) return true;
    return false;
}

void LogicalAreaItem::CollectHighlightSets(std::vector<VisualItemSet*>& sets, unsigned mode) {
    for (LogicalItem* item : subItems) {
        if (!item->IsInteresting()) continue;
        const bool tutorial = item->IsTutorial();
        const LogicalItemComponent* component = item->GetCurrentComponent();
        VisualItemSet* set = component ? component->FindVisualSet(false) : nullptr;
        const unsigned itemState = item->GetState();
        // The doors (state 3000) add theirs with the access controllers.
        if (mode == LogicalItemStates::kArea + 1) continue;
        if (mode == LogicalItemStates::kChapter) {
            if (tutorial && set) sets.push_back(set);
        } else if (!tutorial) {
            if (itemState == LogicalItemStates::kPlacement || itemState == LogicalItemStates::kHotspot) {
                sets.push_back(set);
            } else if (itemState != LogicalItemStates::kAccessController && set) {
                sets.push_back(set);
            }
        }
    }
}

}  // namespace lantern_works
