#pragma once
// A dialog content with buttons made of its own item sets. The pointer
// reaches the buttons in the order they were added: a press takes the first
// enabled, visible button under it; a release over the pressed button clicks it.

#include "implementation/ButtonList.h"
#include "implementation/dialogs/VisualItemContent.h"

namespace lantern_works {

class UserInterfaceContent : public VisualItemContent {
public:
    explicit UserInterfaceContent(const KS50::str& rootFolder);
    ~UserInterfaceContent() override;

    void OnMouseMove(const KS50::TPoint& point) override;
    void OnMouseDown(const KS50::TPoint& point) override;
    void OnMouseUp(const KS50::TPoint& point) override;
    void OnMouseLeave() override;

    ButtonList& GetButtons() { return buttons; }

private:
    ButtonList buttons;
};

// Builds a button from the manager's sets and appends it to the list. Empty
// pressed and over names mean the normal set; empty extra and text names and
// an empty hover sound mean none. The list owns the button; the handler is taken.
ItemButton::Ptr AddItemButton(ButtonList& buttons, const KS50::str& name, bool boxHitTest,
                              VisualItemManager& manager, const KS50::str& normalSet,
                              const KS50::str& pressedSet, const KS50::str& overSet,
                              const KS50::str& extraSet, const KS50::str& hoverSound,
                              ItemButton::ClickSubscriber* onClick, const KS50::str& textSet);

}  // namespace lantern_works
