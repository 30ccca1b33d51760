#pragma once
// The collect list of a hidden-object search: one entry per item of the
// round, at most twelve, drawn in a four by three grid over the region
// "hud_rg_hocontainer". A control of the HUD's slot, shown and hidden by the
// keyed animation "HoHud".

#include <boost/shared_ptr.hpp>
#include <vector>

#include "core/foundation/str.h"
#include "implementation/surfaces/hud/CollectEntry.h"
#include "implementation/surfaces/hud/IControl.h"

namespace lantern_works {

class VisualItemSet;

class HoContainer : public IControl {
public:
    typedef boost::shared_ptr<CollectEntry> EntryPtr;
    static constexpr unsigned kMaxEntries = 12;

    // The grid lies over the region's first item; without one nothing is
    // drawn or hit.
    explicit HoContainer(VisualItemSet* region = nullptr) : region(region) {}

    // IControl
    int32_t GetControlType() const override { return kCollectList; }
    KS50::str GetAnimationName() const override { return "HoHud"; }
    void Draw() override;
    // Any press on an entry's cell is taken.
    bool OnMouseDown(const KS50::TPoint& point) override;

    // Appends an entry for the item; the thirteenth is fatal.
    virtual CollectEntry* AddEntry(const KS50::str& itemName);
    // By name, ignoring case. Null when missing is allowed, else fatal.
    CollectEntry* FindEntry(const KS50::str& itemName, bool allowMissing) const;
    // Shows the guide's "UseInventory" when only blocked entries are left
    // to find, in a chapter, with the inventory bar closed.
    virtual void CheckOnlyBlockedLeft();

    const std::vector<EntryPtr>& GetEntries() const { return entries; }

private:
    KS50::TRect GridRect() const;

    VisualItemSet* region;
    std::vector<EntryPtr> entries;
};

}  // namespace lantern_works
