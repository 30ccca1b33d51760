/*
 * Carries an inventory object from its first found part to its last use, keeping its state, its
 * entry in the bar and the block's held item in step. CheckCompletion moves it from 1002 to 1004
 * once the sub-items are done, clicks on the entry switch it between 1004 and 1003, and
 * CheckCompletion ends it in 1000 when no placement needs it any more. SetState brings the bar,
 * the pointer image and the held item along, so a state written directly, as in SetDoneState,
 * leaves them untouched.
 */
#include "engine/lo/LogicalInvenoryItem.h"

#include <boost/make_shared.hpp>

#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalPlacementItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"

namespace lantern_works {

namespace {

InventoryContainer* Inventory() {
    return GameState::Exists() ? GameState::Instance().GetInventory() : nullptr;
}

// The held item drawn at the pointer; none clears it.
void SetOverlay(const LogicalHudItem::EntryPtr& entry) {
    if (GameWindow* window = GetGameWindow()) window->SetOverlayImage(entry);
}

void Present(InventoryEntry& entry, int presentation) {
    entry.SetPresentationState(presentation);
    entry.OnStateChanged();
}

}  // namespace

LogicalItem* LogicalInvenoryItem::Create(PuzzleLogicalBlock* block) { return new LogicalInvenoryItem(block); }

LogicalInvenoryItem::LogicalInvenoryItem(PuzzleLogicalBlock* block) : LogicalHudItem(block) {}

void LogicalInvenoryItem::LoadKeys(KS50::TLuaTable& entry) {
    showCounter = entry.GetBool("show_counter", true);
}

void LogicalInvenoryItem::PostLoad() {
    LogicalHudItem::PostLoad();
    for (unsigned stateNumber : {kInBar, kHeld}) {
        if (GetComponent(stateNumber)) continue;
        LogicalItemComponent* component = new LogicalItemComponent(this);
        component->AddEmptySet();
        components[stateNumber] = component;
    }
}

void LogicalInvenoryItem::SetDoneState() {
    state = LogicalItemStates::kInventory;
    RunSetStateCallback(state);
    ShowState(true);
}

void LogicalInvenoryItem::ApplyState() {
    // Calls LogicalItem directly because LogicalHudItem's ApplyState is empty: through that one
    // the state would not be committed nor the sub-items applied.
    LogicalItem::ApplyState();
    if (block) block->AddInventoryItem(this);
}

bool LogicalInvenoryItem::IsHeldByBlock() const { return block && block->GetHeldItem() == this; }

void LogicalInvenoryItem::UpdateCounter() {
    if (!inventoryEntry || !showCounter) return;
    inventoryEntry->SetTotal(int(CountTotal()));
    inventoryEntry->SetCount(int(CountCollected()));
}

void LogicalInvenoryItem::CreateEntry() {
    inventoryEntry = boost::make_shared<InventoryEntry>(name);
    Present(*inventoryEntry, InventoryEntry::kShown);
    UpdateCounter();
}

void LogicalInvenoryItem::RefreshEntry() {
    if (!inventoryEntry) CreateEntry();
    UpdateCounter();
}

void LogicalInvenoryItem::ShowEntry() {
    if (!inventoryEntry) CreateEntry();
    InventoryContainer* inventory = Inventory();
    // Looked up by name, which keeps a second entry of the same name from being added here.
    if (inventory && !inventory->HasEntry(inventoryEntry->GetName())) inventory->AddEntry(inventoryEntry);
    Present(*inventoryEntry, InventoryEntry::kShown);
}

bool LogicalInvenoryItem::CheckCompletion() {
    // Two counts work here. A search line with 2 of 5 instances found, next to one finished
    // sub-item, gives CountFound 1 of 2, so the item stays in 1002; CountCollected is 3 and
    // CountTotal 6, so the badge gets 3 of 6.
    if (state == LogicalItemStates::kInventory) {
        // A piece counts as soon as it is found, also one of several
        // instances of a search line: what the bar shows agrees with what
        // the player carries.
        if (CountFound() == subItems.size()) {
            SetState(kInBar, true);
        } else if (CountCollected() > 0) {
            if (!inventoryEntry) CreateEntry();
            if (InventoryContainer* inventory = Inventory()) inventory->AddEntry(inventoryEntry);
            Present(*inventoryEntry, InventoryEntry::kShown);
        }
        UpdateCounter();
    }
    if (state != kHeld) return false;
    // True is answered only for a held item with a placement still open. With no such referrer
    // left, or none at all, the held item is used up and goes to 1000.
    for (LogicalItem* referrer : referrers)
        if (referrer->IsKindOf(LogicalItemStates::kPlacement) && !referrer->IsDone()) return true;
    SetState(LogicalHudCollectingItem::kCollected, true);
    return false;
}

bool LogicalInvenoryItem::SetState(unsigned newState, bool notify) {
    if (!LogicalHudItem::SetState(newState, notify)) return false;
    if (newState == LogicalHudCollectingItem::kCollected) {
        if (inventoryEntry) {
            if (InventoryContainer* inventory = Inventory()) inventory->RemoveEntry(inventoryEntry);
        }
        SetOverlay(EntryPtr());
        if (IsHeldByBlock()) block->SetHeldItem(nullptr);
    } else if (newState == kInBar) {
        if (!entrySuppressed) ShowEntry();
    } else if (newState == kHeld) {
        // A held item is never restored as held.
        if (block && block->IsRestoring()) {
            // The nested call records 1004 and runs its callback; returning at once keeps the 1003
            // callback and the pointer image from following.
            SetState(kInBar, false);
            return true;
        }
        LogicalItem* other = block ? block->GetHeldItem() : nullptr;
        if (other && other != this && other->IsKindOf(LogicalItemStates::kInventory)) {
            SetOverlay(EntryPtr());
            other->SetState(kInBar, true);
        }
        if (block) block->SetHeldItem(this);
        if (!inventoryEntry) CreateEntry();
        Present(*inventoryEntry, InventoryEntry::kHeld);
        SetOverlay(inventoryEntry);
    }
    if (notify) CheckRelatedCompletion();
    RunSetStateCallback(newState);
    ShowState(false);
    return true;
}

bool LogicalInvenoryItem::OnEntryClicked(const EntryPtr& entry) {
    // The entry object itself must match, not just its name, and a null entry is refused. In 1002
    // the entry may already show in the bar, but a click on it changes nothing and answers false.
    if (!OwnsEntry(entry.get())) return false;
    if (state == kInBar) {
        if (LogicalItem* held = block ? block->GetHeldItem() : nullptr) held->SetState(kInBar, true);
        PlaySoundFromDatabase("item_pick", false, 1.0f, 0, 0);
        SetState(kHeld, true);
        return true;
    }
    if (state == kHeld) {
        // SetState for 1004 leaves the block's held item and the pointer image alone, so both are
        // cleared here; otherwise the item would be back in the bar and still count as held.
        if (block) block->SetHeldItem(nullptr);
        SetOverlay(EntryPtr());
        // Matters while the entry is suppressed: SetState then skips ShowEntry and the held look
        // would stay.
        Present(*inventoryEntry, InventoryEntry::kShown);
        SetState(kInBar, true);
        PlaySoundFromDatabase("item_place", false, 1.0f, 0, 0);
        return true;
    }
    return false;
}

unsigned LogicalInvenoryItem::CountCollected() const {
    unsigned collected = 0;
    for (LogicalItem* item : subItems) {
        // An inventory item answers to 1001 as well, so one used as a sub-item adds its own done
        // parts here and its number of sub-items in CountTotal.
        const LogicalHudItem* line =
            item->IsKindOf(LogicalItemStates::kHudCollecting) ? dynamic_cast<LogicalHudItem*>(item) : nullptr;
        if (line)
            collected += line->CountFound();
        else if (item->IsDone())
            ++collected;
    }
    return collected;
}

unsigned LogicalInvenoryItem::CountTotal() const {
    // Counts what CountCollected counts, so the badge never shows more found
    // than in total.
    unsigned total = 0;
    for (LogicalItem* item : subItems)
        total +=
            item->IsKindOf(LogicalItemStates::kHudCollecting) ? unsigned(item->GetSubItems().size()) : 1u;
    return total;
}

}  // namespace lantern_works
