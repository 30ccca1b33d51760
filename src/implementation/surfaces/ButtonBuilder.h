#pragma once
// How the menu screens make their buttons from their item sets.

#include "implementation/ButtonList.h"

namespace lantern_works {

// Builds a button over the manager's sets (empty pressed and over names
// mean the normal set; the glow set is optional), appends it to the list
// and answers it. A missing named set is fatal.
ItemButton::Ptr AddButton(ButtonList& list, const KS50::str& name, bool hitByRectangle,
                          VisualItemManager& manager, const KS50::str& normal, const KS50::str& pressed,
                          const KS50::str& over, const KS50::str& glow, const KS50::str& hoverSound,
                          ItemButton::ClickSubscriber* click, const KS50::str& text);

}  // namespace lantern_works
