/*
 * Passes pointer events on to a button list, whose helper functions handle hover, press and
 * release for the whole list. Buttons enter a list through AddItemButton, a free function that
 * takes the list as a parameter, so a content with a list of its own can use it too. The list is
 * emptied before the base class destroys the item manager.
 */
#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

UserInterfaceContent::UserInterfaceContent(const KS50::str& rootFolder) : VisualItemContent(rootFolder) {}

// The buttons point into the item manager: they go first.
UserInterfaceContent::~UserInterfaceContent() { buttons.clear(); }

void UserInterfaceContent::OnMouseMove(const KS50::TPoint& point) { UpdateButtonsHover(buttons, point); }

void UserInterfaceContent::OnMouseDown(const KS50::TPoint& point) { PressButtonAt(buttons, point); }

void UserInterfaceContent::OnMouseUp(const KS50::TPoint& point) { ReleaseButtons(buttons, point); }

void UserInterfaceContent::OnMouseLeave() { LeaveButtons(buttons); }

ItemButton::Ptr AddItemButton(ButtonList& buttons, const KS50::str& name, bool boxHitTest,
                              VisualItemManager& manager, const KS50::str& normalSet,
                              const KS50::str& pressedSet, const KS50::str& overSet,
                              const KS50::str& extraSet, const KS50::str& hoverSound,
                              ItemButton::ClickSubscriber* onClick, const KS50::str& textSet) {
    // Create takes textSet before hoverSound, while this function takes hoverSound earlier and
    // textSet last. Both are strings, so a swap would still compile.
    const ItemButton::Ptr button = ItemButton::Create(name, boxHitTest, manager, normalSet, pressedSet,
                                                      overSet, extraSet, textSet, hoverSound, onClick);
    buttons.push_back(button);
    return button;
}

}  // namespace lantern_works
