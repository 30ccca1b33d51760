#pragma once
// Draws one inventory entry on its bar slot: the icon at the slot's place,
// turn and scale (dimmed while the pointer holds it, hidden while it flies
// in), a "count/total" badge for an item gathered in parts, and a tooltip
// that fades in once the pointer has rested 600 ms on the icon.

#include <boost/shared_ptr.hpp>
#include <memory>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/text/TTextGraphic.h"

namespace lantern_works {

class Image;
class InventoryEntry;
class LwTextGraphic;
class Sequencer;
class VisualItem;

class InventoryEntryDrawer {
public:
    typedef boost::shared_ptr<InventoryEntry> EntryPtr;
    // The hit box around the pivot.
    static const int32_t kHitSize = 80;

    explicit InventoryEntryDrawer(const EntryPtr& entry);
    ~InventoryEntryDrawer();
    InventoryEntryDrawer(const InventoryEntryDrawer&) = delete;
    InventoryEntryDrawer& operator=(const InventoryEntryDrawer&) = delete;

    // Fatal without a slot.
    void Draw();
    void Update();
    void SetHover(bool hovered);
    // Null leaves the drawer without a place.
    void SetSlot(VisualItem* item);
    bool HasSlot() const { return positionType == kOnSlot; }
    // The slot item's centre, turn and scale; fatal without a slot.
    KS50::TVec2 GetPivot() const;
    float GetRotation() const;
    KS50::TVec2 GetScale() const;
    // Left and top edges in, right and bottom out.
    bool HitTest(const KS50::TPoint& point) const;
    // The badge's text follows the entry's counts.
    void UpdateCounter();

    const EntryPtr& GetEntry() const { return entry; }
    KS50::TTextGraphic* GetCounter() const { return counter.get(); }
    LwTextGraphic* GetTooltip() const { return tooltip.get(); }
    float GetHalfWidth() const { return halfWidth; }
    // The tooltip's alpha this frame; below zero it is not drawn.
    float GetTooltipAlpha() const;

    // The entry's standard picture at the point (the held item).
    static void DrawHeld(InventoryEntry* entry, const KS50::TPoint& position);

private:
    enum PositionType { kNone = 0, kOnSlot = 2 };
    void OnHoverEnded(boost::shared_ptr<Sequencer> sequencer);
    VisualItem& Slot(const char* operation) const;

    EntryPtr entry;
    std::unique_ptr<KS50::TTextGraphic> counter;
    std::unique_ptr<LwTextGraphic> tooltip;
    float halfWidth = 0;
    boost::shared_ptr<Sequencer> hover;
    boost::shared_ptr<Sequencer> tooltipFade;
    Image* counterBackground = nullptr;
    VisualItem* slot = nullptr;
    int positionType = kNone;
};

}  // namespace lantern_works
