/*
 * Creates an item button and adds it to a menu's list in one call.
 */
#include "implementation/surfaces/ButtonBuilder.h"

namespace lantern_works {

ItemButton::Ptr AddButton(ButtonList& list, const KS50::str& name, bool hitByRectangle,
                          VisualItemManager& manager, const KS50::str& normal, const KS50::str& pressed,
                          const KS50::str& over, const KS50::str& glow, const KS50::str& hoverSound,
                          ItemButton::ClickSubscriber* click, const KS50::str& text) {
    // Create takes the text before the hover sound, the reverse of this function's order; both are
    // strings, so the compiler would not notice a swap.
    list.push_back(ItemButton::Create(name, hitByRectangle, manager, normal, pressed, over, glow, text,
                                      hoverSound, click));
    return list.back();
}

}  // namespace lantern_works
