#pragma once
// The inventory bar: a control of the HUD that shows the entries of the game
// state's inventory on a row of slots, one drawer per entry in the order
// they came, over its decor. The keyed animation "AdvHud" opens and closes
// it; a press on an icon reports the entry.

#include <boost/shared_ptr.hpp>
#include <memory>
#include <vector>

#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/hud/IControl.h"
#include "implementation/surfaces/hud/InventoryEntryDrawer.h"

namespace lantern_works {

class InventoryContainer;
class InventoryEntry;

class InventoryContainerHudDrawer : public IControl {
public:
    typedef boost::shared_ptr<InventoryEntry> EntryPtr;
    typedef std::vector<std::unique_ptr<InventoryEntryDrawer>> DrawerList;

    // Disables the slots and follows the game state's inventory; entries
    // already in it get no drawer.
    InventoryContainerHudDrawer(const VisualItemSetList& slots, const VisualItemSetList& decor);
    ~InventoryContainerHudDrawer() override;

    // IControl
    int32_t GetControlType() const override { return kInventoryBar; }
    KS50::str GetAnimationName() const override { return "AdvHud"; }
    void Draw() override;
    void Update() override;
    bool OnMouseMove(const KS50::TPoint& point) override;
    bool OnMouseDown(const KS50::TPoint& point) override;

    // Drops the drawers and follows the inventory of a new game state.
    virtual void Rebind();
    // Whether the bar's decor (its background, its rim) is drawn at the
    // point, wherever the bar stands now.
    bool IsDrawnAt(const KS50::TPoint& point) const;
    // The pivot of the entry's drawer; (-1, -1) when it has none on a slot.
    KS50::TVec2 GetEntryPosition(const EntryPtr& entry) const;

    void OnEntryAdded(const EntryPtr& entry);
    void OnEntryRemoved(EntryPtr entry);

    const DrawerList& GetDrawers() const { return drawers; }
    const VisualItemSetList& GetSlots() const { return slots; }

    // (const boost::shared_ptr<InventoryEntry>&)
    SubscriberList entryClickedEvent;

private:
    void Listen(bool listen);
    void Layout();

    VisualItemSetList slots;
    VisualItemSetList decor;
    DrawerList drawers;
    // The inventory listened to.
    InventoryContainer* inventory = nullptr;
};

}  // namespace lantern_works
