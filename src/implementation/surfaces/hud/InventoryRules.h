#pragma once
// The collect list's and the inventory bar's decisions that need no surface:
// the collect grid and its hits, an entry's text, whether the bar is open,
// what a request to open or close it does, where a tooltip lies and how
// strongly it shows, and which drawer stands on which slot.

#include <cstddef>
#include <cstdint>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace lantern_works {
namespace InventoryRules {

// The collect list: four columns and three rows over the region's rectangle.
const unsigned kColumns = 4;
const unsigned kRows = 3;

struct GridCell {
    KS50::TPoint origin;
    int32_t width;
    int32_t height;
};
// The cell of entry index over the region (integer column and row sizes).
GridCell CollectCell(const KS50::TRect& region, unsigned index);
// Left and top edges inside, right and bottom edges outside.
bool CellHolds(const GridCell& cell, const KS50::TPoint& point);

// "name", or "name: 3x" from two to find on.
KS50::str CollectDisplayText(const KS50::str& localizedName, uint32_t count);
// The display text in bold.
KS50::str CollectEntryText(const KS50::str& localizedName, uint32_t count);

// The bar rests open at 0.5 of its animation.
bool IsInventoryOpen(float progress);

// What a request to open or close the bar does.
enum class BarAction { kNothing, kShow, kHide, kReverse };
struct BarRequest {
    bool open = false;
    bool force = false;
    // The game window's input lock and the HUD's inventory lock.
    bool inputLocked = false;
    bool inventoryLocked = false;
    // The bar animation's progress and whether it runs.
    float progress = 0;
    bool running = false;
    bool paused = true;
    // The pointer lies over the bar, and, for a forced close, still over
    // the bar's strip or the open bar.
    int32_t pointerOverBar = 0;
    bool pointerOnStripOrBar = false;
};
BarAction DecideRequest(const BarRequest& request);
// Whether the open request gets as far as disabling the map button.
bool OpenAllowed(const BarRequest& request);

// The tooltip's top-left corner for an icon at pivot, its text halfWidth
// wide on each side, kept between 173 and 854.
KS50::TVec2 TooltipPosition(const KS50::TVec2& pivot, float halfWidth);
// The tooltip's alpha; below zero draws nothing.
float TooltipAlpha(bool hovering, bool hoverFinished, bool tooltipRunning, float tooltipProgress);

// The slot of drawer index among slotCount slots; -1 for none.
int32_t SlotOfDrawer(size_t index, size_t slotCount);

}  // namespace InventoryRules
}  // namespace lantern_works
