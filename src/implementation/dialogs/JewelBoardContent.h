#pragma once
// The jewel board's intro: asks whether the player wants to play the board
// of the current chapter; Yes goes to that board's screen, No stays. It has
// no title and no close button; its bounds are its dimensions region.

#include "core/foundation/TRect.h"
#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

class VisualItemSet;

class JewelBoardContent : public UserInterfaceContent {
public:
    JewelBoardContent();

    KS50::TRect GetBounds() override { return bounds; }
    void MoveTo(const KS50::TPoint& point) override;
    void Initialize() override;
    void Activate() override {}
    void Deactivate() override {}
    bool ShowsCloseButton() override { return false; }
    void SetText(const KS50::str& text);
    void UpdateBounds();

    void OnYes(const ItemButton::Ptr& button);
    void OnNo(const ItemButton::Ptr& button);

    // The screen of the chapter's board; empty for a chapter without one.
    static KS50::str BoardOfChapter(uint32_t chapter);

private:
    KS50::TRect bounds;
    VisualItemSet* textSet = nullptr;
};

}  // namespace lantern_works
