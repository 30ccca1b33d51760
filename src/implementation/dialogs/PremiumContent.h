#pragma once
// The main menu's bonus content: ten bonus puzzles, ten bonus jewel boards,
// the strategy guide and a close button. An entry plays once its bonus
// state is set; choosing one closes the menu, goes to its screen and has
// the main menu open the bonus content again on the way back. While the
// game is not complete a click on the frames opens "premium_blocked".

#include <boost/shared_ptr.hpp>

#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

class TextualContent;

class PremiumContent : public UserInterfaceContent {
public:
    PremiumContent();
    ~PremiumContent() override;

    bool WantsBackground() override { return false; }
    void Initialize() override;
    void OnMouseDown(const KS50::TPoint& point) override;
    void Activate() override;
    // Consumes the pending unlock animation.
    void Deactivate() override;

    // Enables the unlocked entries and colours their texts.
    void RefreshLocks();

    void OnPuzzle(const ItemButton::Ptr& button);
    void OnJewelBoard(const ItemButton::Ptr& button);
    void OnStrategyGuide(const ItemButton::Ptr& button);
    void OnClose(const ItemButton::Ptr& button);

    // The screen of entry n: puzzles 1 to 10, boards 11 to 20; empty otherwise.
    static KS50::str ScreenOfEntry(int entry);

private:
    void CloseFor(const char* screen, bool returnToMenu);

    boost::shared_ptr<TextualContent> textual;
};

}  // namespace lantern_works
