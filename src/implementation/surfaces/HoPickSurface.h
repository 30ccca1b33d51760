#pragma once
// The item pick screen: a picture layer whose "ho_pick_rg" regions the scene
// scripts enable as they need them, and a tooltip whose text wraps inside the
// region "ho_pick_rg_itemtooltip".

#include "implementation/VisualItemSurface.h"

namespace lantern_works {

class HoPickSurface : public VisualItemSurface {
public:
    explicit HoPickSurface(const KS50::str& surfaceRoot);

    bool IsKindOf(int32_t kind) const override;
    // "txtTooltip" and "ho_pick_rg_itemtooltip" are required.
    void Initialize() override;

    VisualItemSet* GetTooltip() const { return tooltip; }

private:
    // Owned by the item manager.
    VisualItemSet* tooltip = nullptr;
};

}  // namespace lantern_works
