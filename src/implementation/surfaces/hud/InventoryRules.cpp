/*
 * Each function here decides from its arguments and constants alone, so callers gather the state
 * and act on the result. The bar's animation is treated as one run with the open rest in the
 * middle: lower progress means opening, higher progress closing.
 */
#include "implementation/surfaces/hud/InventoryRules.h"

using KS50::str;
using KS50::TPoint;
using KS50::TVec2;

namespace lantern_works {
namespace InventoryRules {

namespace {
const float kTooltipLeft = 173;
const float kTooltipRight = 854;
}  // namespace

GridCell CollectCell(const KS50::TRect& region, unsigned index) {
    GridCell cell;
    // Integer division can leave a strip uncovered: a region 410 wide gives columns of 102 and 2
    // spare at the right. Index 5 falls in column 1, row 1.
    cell.width = (region.right - region.left) / int32_t(kColumns);
    cell.height = (region.bottom - region.top) / int32_t(kRows);
    cell.origin = TPoint(region.left + int32_t(index % kColumns) * cell.width,
                         region.top + int32_t(index / kColumns) * cell.height);
    return cell;
}

bool CellHolds(const GridCell& cell, const TPoint& point) {
    return point.x >= cell.origin.x && point.x < cell.origin.x + cell.width && point.y >= cell.origin.y &&
           point.y < cell.origin.y + cell.height;
}

str CollectDisplayText(const str& localizedName, uint32_t count) {
    return count >= 2 ? str::sprintf("%s: %dx", localizedName.c_str(), int(count)) : localizedName;
}

str CollectEntryText(const str& localizedName, uint32_t count) {
    return str::sprintf("<b>%s</b>", CollectDisplayText(localizedName, count).c_str());
}

bool IsInventoryOpen(float progress) { return progress > 0.4f && progress < 0.6f; }

bool OpenAllowed(const BarRequest& r) { return r.open && (r.force || !(r.inputLocked || r.inventoryLocked)); }

BarAction DecideRequest(const BarRequest& r) {
    const float p = r.progress;
    if (r.open) {
        if (!OpenAllowed(r)) return BarAction::kNothing;
        if (p > 0.4f && p < 0.6f && r.paused) return BarAction::kNothing;
        if (r.running && p < 0.4f) return BarAction::kNothing;
        // Past the middle a running bar is closing, so it turns back: an open request at 0.8 gives
        // kReverse, but at 0.45, running and not paused, kShow.
        if (r.running && p > 0.5f) return BarAction::kReverse;
        return BarAction::kShow;
    }
    // A close is ignored while the pointer is over the bar; force overrides that unless
    // pointerOnStripOrBar still holds.
    if (r.pointerOverBar > 0 && (!r.force || r.pointerOnStripOrBar)) return BarAction::kNothing;
    if (r.running && p < 0.5f) return BarAction::kReverse;
    if (r.running && p > 0.6f) return BarAction::kNothing;
    if (!r.running && p > 0.9f) return BarAction::kNothing;
    return BarAction::kHide;
}

TVec2 TooltipPosition(const TVec2& pivot, float halfWidth) {
    // 100 is half the 200 the drawer gives its tooltip. Pivot x 200 with halfWidth 60 reaches left
    // to 140, 33 short of 173, so x goes from 100 to 133.
    TVec2 at(pivot.x - 100, pivot.y + 42);
    if (pivot.x - halfWidth < kTooltipLeft) {
        at.x += kTooltipLeft - (pivot.x - halfWidth);
    } else if (pivot.x + halfWidth > kTooltipRight) {
        at.x -= pivot.x + halfWidth - kTooltipRight;
    }
    return at;
}

float TooltipAlpha(bool hovering, bool hoverFinished, bool tooltipRunning, float p) {
    // The same progress serves both ways: 0.25 gives 0.75 without hover and 0.25 after a finished
    // one.
    if (!hovering) return tooltipRunning ? 1 - p : -1;
    if (!hoverFinished) return -1;
    return tooltipRunning ? p : 1;
}

int32_t SlotOfDrawer(size_t index, size_t slotCount) { return index < slotCount ? int32_t(index) : -1; }

}  // namespace InventoryRules
}  // namespace lantern_works
