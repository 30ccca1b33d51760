/*
 * Walks a button list on behalf of pointer handlers, passing each event on and reporting which
 * button answered. TrackButtonsHover chooses between a normal move and a leave, and PressButtonAt
 * clears the list before offering a press. The list is never changed here; an empty pointer means
 * no button.
 */
#include "implementation/ButtonList.h"

#include "engine/core/Common.h"

namespace lantern_works {

ItemButton::Ptr FindButton(const ButtonList& list, const KS50::str& name, bool failWhenMissing) {
    for (const ItemButton::Ptr& button : list) {
        if (button->GetName() == name) return button;
    }
    if (failWhenMissing)
        RaiseFatalError(KS50::str::getFormatted("Unable to find button with name '%s'", name));
    return ItemButton::Ptr();
}

ItemButton::Ptr UpdateButtonsHover(const ButtonList& list, const KS50::TPoint& point) {
    ItemButton::Ptr under;
    for (const ItemButton::Ptr& button : list) {
        button->OnMouseMove(point);
        // Later buttons override earlier ones, so where two overlap the one added last is
        // answered.
        if (button->IsHovered()) under = button;
    }
    return under;
}

ItemButton::Ptr PressButtonAt(const ButtonList& list, const KS50::TPoint& point) {
    // Clears what an earlier press left behind, for instance when its release was taken by another
    // layer and did not get here.
    ResetButtons(list);
    for (const ItemButton::Ptr& button : list) {
        if (button->OnMouseDown(point)) return button;
    }
    return ItemButton::Ptr();
}

void ReleaseButtons(const ButtonList& list, const KS50::TPoint& point) {
    // A click may change the list; the copy keeps the walk valid.
    const ButtonList buttons(list);
    for (const ItemButton::Ptr& button : buttons) button->OnMouseUp(point);
}

void ResetButtons(const ButtonList& list) {
    for (const ItemButton::Ptr& button : list) button->Reset();
}

void LeaveButtons(const ButtonList& list) {
    for (const ItemButton::Ptr& button : list) button->Leave();
}

ItemButton::Ptr TrackButtonsHover(const ButtonList& list, const KS50::TPoint& point, bool taken) {
    if (!taken) return UpdateButtonsHover(list, point);
    LeaveButtons(list);
    return ItemButton::Ptr();
}

}  // namespace lantern_works
