/*
 * Prepares the item pick screen: it fits the tooltip's text to a region of the picture and leaves
 * the pick regions disabled for scripts to enable.
 */
#include "implementation/surfaces/HoPickSurface.h"

#include "engine/visualitem/VisualItem.h"
#include "implementation/BorderSurface.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"

namespace lantern_works {

HoPickSurface::HoPickSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

bool HoPickSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kHoPickSurface || VisualItemSurface::IsKindOf(kind);
}

void HoPickSurface::Initialize() {
    VisualItemSurface::Initialize();
    VisualItemManager& manager = *GetVisualItemManager();
    VisualItemSetList regions;
    manager.CollectSetsByPrefix(regions, "ho_pick_rg", nullptr);
    tooltip = manager.GetSet("txtTooltip", false);
    // Both sets are used without a null check, so the surface's data must hold them.
    const KS50::TRect textRect = manager.GetSet("ho_pick_rg_itemtooltip", false)->GetBoundingRect();
    if (VisualItem* item = tooltip->GetItem(0)) item->SetTextRect(textRect);
    // The tooltip's region shares the prefix and is disabled with the others, so its rectangle is
    // read beforehand.
    SetSetsEnabled(regions, false);
    // Shown in the close-up layer, it closes by its frame's Close as a close-up does: labelled.
    if (overSurface && overSurface->IsKindOf(SurfaceKind::kBorderSurface)) {
        if (BorderSurface* border = dynamic_cast<BorderSurface*>(overSurface.get())) border->SetCloseVisible(true);
    }
}

}  // namespace lantern_works
