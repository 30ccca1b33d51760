/*
 * Owns the entries of a collect list and maps them to grid cells by their position in the vector.
 * Drawing and hit-testing compute the cells afresh from the region's current rectangle, so both
 * follow the region when it moves. A press goes to the entry in the cell, which decides itself
 * what a click means.
 */
#include "implementation/surfaces/hud/HoContainer.h"

#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameWindow.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/hud/InventoryRules.h"

using KS50::str;

namespace lantern_works {

CollectEntry* HoContainer::AddEntry(const str& itemName) {
    if (entries.size() >= kMaxEntries)
        RaiseFatalError(str::sprintf("HoContainer overflowed maximum limit of items %d by item %s",
                                     static_cast<int>(kMaxEntries), itemName.c_str()));
    entries.push_back(EntryPtr(new CollectEntry(itemName)));
    // The entry lives on the heap, so this pointer stays valid when the vector grows; the
    // container keeps ownership.
    return entries.back().get();
}

CollectEntry* HoContainer::FindEntry(const str& itemName, bool allowMissing) const {
    // The first match wins: AddEntry accepts a name that is already listed.
    for (const EntryPtr& entry : entries)
        if (entry->GetItemName().compare(itemName, str::kIgnoreCase) == 0) return entry.get();
    if (!allowMissing)
        RaiseFatalError(str::sprintf("Can not find CollectEntry by name %s", itemName.c_str()));
    return nullptr;
}

void HoContainer::CheckOnlyBlockedLeft() {
    if (GameState::Instance().GetChapter() == 0) return;
    bool blocked = false;
    for (const EntryPtr& entry : entries) {
        // A single entry that can still be found ends the check.
        if (entry->GetVisualizationType() == CollectEntry::kToFind) return;
        blocked = blocked || entry->GetVisualizationType() == CollectEntry::kBlocked;
    }
    // With an empty list, or with every entry found, blocked is still false and no guide is shown.
    if (!blocked || FindHud().IsInventoryOpen()) return;
    ShowGuide("UseInventory");
}

KS50::TRect HoContainer::GridRect() const {
    VisualItem* item = region ? region->GetItem(0) : nullptr;
    return item ? item->GetImageRect() : KS50::TRect();
}

void HoContainer::Draw() {
    const KS50::TRect rect = GridRect();
    for (size_t i = 0; i < entries.size(); ++i) {
        const InventoryRules::GridCell cell = InventoryRules::CollectCell(rect, unsigned(i));
        entries[i]->Draw(KS50::TVec2(float(cell.origin.x), float(cell.origin.y)), unsigned(cell.height));
    }
}

bool HoContainer::OnMouseDown(const KS50::TPoint& point) {
    if (!region) return false;
    const KS50::TRect rect = GridRect();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!InventoryRules::CellHolds(InventoryRules::CollectCell(rect, unsigned(i)), point)) continue;
        entries[i]->OnClicked();
        return true;
    }
    return false;
}

}  // namespace lantern_works
