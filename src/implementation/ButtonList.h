#pragma once
// The buttons of a surface or dialog content, in the order their owner
// added them, and what the owner's pointer handlers do with them.

#include <list>

#include "implementation/ItemButton.h"

namespace lantern_works {

typedef std::list<ItemButton::Ptr> ButtonList;

// With failWhenMissing an unknown name is fatal; otherwise it answers none.
ItemButton::Ptr FindButton(const ButtonList& list, const KS50::str& name, bool failWhenMissing);
// Every button sees the move; answers the last one under the point.
ItemButton::Ptr UpdateButtonsHover(const ButtonList& list, const KS50::TPoint& point);
// Resets the list, then offers the press to each button until one takes it.
ItemButton::Ptr PressButtonAt(const ButtonList& list, const KS50::TPoint& point);
// Every button sees the release (a pressed one under the point clicks).
void ReleaseButtons(const ButtonList& list, const KS50::TPoint& point);
// No button stays pressed.
void ResetButtons(const ButtonList& list);
// The pointer is on none of the buttons: it left their owner, or a layer or
// window above took it. None stays hovered or pressed.
void LeaveButtons(const ButtonList& list);
// A move as the owner gets it: taken (by a layer above) is a move off every
// button. Answers the last button under the point.
ItemButton::Ptr TrackButtonsHover(const ButtonList& list, const KS50::TPoint& point, bool taken);

}  // namespace lantern_works
