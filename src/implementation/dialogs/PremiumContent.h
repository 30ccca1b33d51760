#pragma once
// The main menu's bonus menu: ten bonus puzzles and ten bonus jewel boards,
// each playable once its bonus state is set, the strategy guide and a close
// button. Choosing a game closes the menu, switches to its screen and asks
// the main menu to open the menu again on the way back.

#include <memory>

#include "implementation/dialogs/TextualContent.h"
#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

class PremiumContent : public UserInterfaceContent {
public:
    PremiumContent();
    ~PremiumContent() override;

    bool WantsBackground() override { return false; }
    void Initialize() override;
    void OnMouseDown(const KS50::TPoint& point) override;
    void Activate() override;
    // The unlock animation plays once: the last unlocked index is consumed.
    void Deactivate() override;

    // Every entry's button, lock and text colour from the game state.
    void RefreshLocks();

    void OnPuzzle(const ItemButton::Ptr& button);
    void OnJewelBoard(const ItemButton::Ptr& button);
    void OnStrategyGuide(const ItemButton::Ptr& button);
    void OnClose(const ItemButton::Ptr& button);

    TextualContent& GetTextualContent() { return *textual; }

private:
    // The hover animation, its sequencer at the start and paused; a missing
    // one leaves the button without.
    void SetHoverAnimation(const ItemButton::Ptr& button, const char* animation);
    void AddEntry(int bonusIndex);
    // The two sounds and the close event that come before every choice.
    void Leave();
    void PlayBonus(const ItemButton::Ptr& button);

    std::unique_ptr<TextualContent> textual;
};

}  // namespace lantern_works
