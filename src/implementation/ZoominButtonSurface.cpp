/*
 * Shares pointer input between the surface's buttons and its items. A press goes to the buttons
 * first, while moves and releases go to the items first. Deactivation and the pointer's leaving
 * both reset the buttons.
 */
#include "implementation/ZoominButtonSurface.h"

namespace lantern_works {

ZoominButtonSurface::ZoominButtonSurface(const KS50::str& surfaceRoot) : ZoominSurface(surfaceRoot) {}

ZoominButtonSurface::~ZoominButtonSurface() { buttons.clear(); }

void ZoominButtonSurface::OnMouseMove(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseMove(point, handled);
    if (TrackButtonsHover(buttons, point, handled)) handled = true;
}

void ZoominButtonSurface::OnMouseDown(const KS50::TPoint& point, bool& handled) {
    if (PressButtonAt(buttons, point)) handled = true;
    // Gameplay handling still gets a press that a button took, but with handled already set.
    GameplaySurface::OnMouseDown(point, handled);
}

void ZoominButtonSurface::OnMouseUp(const KS50::TPoint& point, bool& handled) {
    VisualItemSurface::OnMouseUp(point, handled);
    if (!handled) ReleaseButtons(buttons, point);
}

void ZoominButtonSurface::Deactivate() {
    ZoominSurface::Deactivate();
    // A layer above takes the pointer from here on.
    LeaveButtons(buttons);
}

void ZoominButtonSurface::OnMouseLeave() {
    VisualItemSurface::OnMouseLeave();
    LeaveButtons(buttons);
}

}  // namespace lantern_works
