/*
 * Visual item surface that hides the HUD on every activation, after the base class has done its
 * own.
 */
#include "implementation/surfaces/ChapterSurface.h"

#include "implementation/surfaces/hud/HudLink.h"

namespace lantern_works {

ChapterSurface::ChapterSurface(const KS50::str& surfaceRoot) : VisualItemSurface(surfaceRoot) {}

// Also answers to the kinds of its base.
bool ChapterSurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kChapterSurface || VisualItemSurface::IsKindOf(kind);
}

void ChapterSurface::Activate() {
    VisualItemSurface::Activate();
    FindHud().HideHudImmediately(true);
}

}  // namespace lantern_works
