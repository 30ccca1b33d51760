/*
 * Keeps one drawer for each entry announced by the followed inventory and lays the drawers out on
 * the slots by their order in the list. Added and removed events change the drawer list and then
 * run Layout, which hands each drawer its slot item or null. Frame and pointer calls go on to the
 * drawers, and a press fires entryClickedEvent with the entry under the pointer. The inventory
 * pointer is borrowed, so Listen compares it with the game state's current one before it uses it
 * to unsubscribe.
 */
#include "implementation/surfaces/hud/InventoryContainerHudDrawer.h"

#include "core/foundation/LogLine.h"
#include "engine/core/GameState.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "implementation/surfaces/hud/InventoryRules.h"

namespace lantern_works {

namespace {
typedef InventoryContainerHudDrawer Bar;
typedef ParametricHandler<Bar, const Bar::EntryPtr&> AddedHandler;
typedef ParametricHandler<Bar, Bar::EntryPtr> RemovedHandler;

InventoryContainer* CurrentInventory() {
    return GameState::Exists() ? GameState::Instance().GetInventory() : nullptr;
}
}  // namespace

InventoryContainerHudDrawer::InventoryContainerHudDrawer(const VisualItemSetList& slots,
                                                         const VisualItemSetList& decor)
    : slots(slots), decor(decor) {
    // The slots serve as places: Layout passes their first item to a drawer, while Draw goes
    // through the decor and the drawers, not the slots.
    for (VisualItemSet* slot : slots) slot->SetEnabled(false);
    Listen(true);
}

InventoryContainerHudDrawer::~InventoryContainerHudDrawer() { Listen(false); }

void InventoryContainerHudDrawer::Listen(bool listen) {
    if (!listen) {
        // Only while it is still the game state's: an old one went with its
        // game state.
        if (inventory && inventory == CurrentInventory()) {
            Unsubscribe(inventory->entryAddedEvent, new AddedHandler(this, nullptr));
            Unsubscribe(inventory->entryRemovedEvent, new RemovedHandler(this, nullptr));
        }
        inventory = nullptr;
        return;
    }
    inventory = CurrentInventory();
    if (!inventory) return;
    Subscribe(inventory->entryAddedEvent, new AddedHandler(this, &Bar::OnEntryAdded));
    Subscribe(inventory->entryRemovedEvent, new RemovedHandler(this, &Bar::OnEntryRemoved));
}

void InventoryContainerHudDrawer::Rebind() {
    // The drawers belong to entries of the old inventory, so they go before the switch; new ones
    // come from later added events.
    drawers.clear();
    Listen(false);
    Listen(true);
}

void InventoryContainerHudDrawer::OnEntryAdded(const EntryPtr& entry) {
    drawers.emplace_back(new InventoryEntryDrawer(entry));
    Layout();
}

void InventoryContainerHudDrawer::OnEntryRemoved(EntryPtr entry) {
    for (DrawerList::iterator it = drawers.begin(); it != drawers.end(); ++it) {
        if ((*it)->GetEntry() != entry) continue;
        drawers.erase(it);
        break;
    }
    // Drawers behind the erased one move up: with 7 drawers on 6 slots, removing index 2 turns
    // index 6 into 5, which now gets the last slot.
    Layout();
}

void InventoryContainerHudDrawer::Layout() {
    VisualItemSetList::const_iterator slot = slots.begin();
    for (size_t i = 0; i < drawers.size(); ++i) {
        // The slot iterator moves only for a placed drawer, so it is not read past the end: with 6
        // slots, index 5 takes the last one and index 6 gets -1 and a null slot.
        const bool placed = InventoryRules::SlotOfDrawer(i, slots.size()) >= 0;
        drawers[i]->SetSlot(placed ? (*slot++)->GetItem(0) : nullptr);
    }
    if (drawers.size() > slots.size())
        KS50::LogLine(KS50::str::sprintf("Inventory bar: %d items but %d slots; the rest are not shown",
                                         int(drawers.size()), int(slots.size()))
                          .c_str());
}

void InventoryContainerHudDrawer::Draw() {
    for (VisualItemSet* set : decor) set->Draw(1);
    // A drawer without a slot must be passed over, as its Draw may ask for the pivot, which is
    // fatal there.
    for (const auto& drawer : drawers)
        if (drawer->HasSlot()) drawer->Draw();
}

void InventoryContainerHudDrawer::Update() {
    for (const auto& drawer : drawers) drawer->Update();
}

bool InventoryContainerHudDrawer::OnMouseMove(const KS50::TPoint& point) {
    bool any = false;
    // There is no early return on a hit: a drawer the pointer has just left must get
    // SetHover(false) in the same pass, or it would still count as hovered.
    for (const auto& drawer : drawers) {
        const bool hovered = drawer->HitTest(point);
        drawer->SetHover(hovered);
        any = any || hovered;
    }
    return any;
}

bool InventoryContainerHudDrawer::OnMouseDown(const KS50::TPoint& point) {
    for (const auto& drawer : drawers) {
        if (!drawer->HitTest(point)) continue;
        // A handler may change the inventory and with it the drawers.
        const EntryPtr entry = drawer->GetEntry();
        FireEvent<const EntryPtr&>(entryClickedEvent, entry);
        // Return at once, since the loop's iterator may be invalid after the event.
        return true;
    }
    return false;
}

bool InventoryContainerHudDrawer::IsDrawnAt(const KS50::TPoint& point) const {
    // Decor that takes no pointer of its own counts too; a disabled one is
    // not drawn.
    const uint32_t test = VisualItem::kHitBoundingBox | VisualItem::kHitUnselectable;
    for (const VisualItemSet* set : decor)
        if (set->HitTest(point, test)) return true;
    return false;
}

KS50::TVec2 InventoryContainerHudDrawer::GetEntryPosition(const EntryPtr& entry) const {
    for (const auto& drawer : drawers)
        if (drawer->GetEntry() == entry && drawer->HasSlot()) return drawer->GetPivot();
    return KS50::TVec2(-1, -1);
}

}  // namespace lantern_works
