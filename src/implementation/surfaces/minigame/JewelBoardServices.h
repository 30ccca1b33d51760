#pragma once
// What code outside the jewel board reaches of it once a surface answers the
// jewel-board kind test: each member does nothing until the board's own
// surface implements it.

#include <boost/shared_ptr.hpp>
#include <cstdint>

namespace lantern_works {

class SimpleSubscriber;

class JewelBoardServices {
public:
    virtual ~JewelBoardServices() = default;

    // The player leaves an unfinished board: it counts as abandoned and its
    // gold tiles go.
    virtual void GiveUpBoard() {}
    // Asks whether to leave the board; yes runs the handler.
    virtual void AskExit(const boost::shared_ptr<SimpleSubscriber>& /*handler*/) {}

    // While the board is in play: its cells' animations and the HUD's
    // countdown stop (go on), and its paused flag is set (cleared).
    virtual void PauseBoard() {}
    virtual void ResumeBoard() {}
    // Makes the jewels of a possible swap shine; without one, the no-move
    // case.
    virtual void ShowHint() {}
    // Opens the upgrades shop on the dialogue surface.
    virtual void ShowUpgradesWindow() {}
    // No swap is possible: bonuses, or the board is lost.
    virtual void OnNoMovesLeft() {}
    // At 1 the next swap is carried out even without a match, and the flag
    // goes back to 0.
    virtual void SetNextSwapAccepted(int32_t /*accepted*/) {}
    virtual int32_t GetNextSwapAccepted() { return 0; }
    // The upgrades shop rewrites its texts and its purchase buttons.
    virtual void UpdateTexts() {}
    virtual void UpdatePurchaseButtons() {}
    // The HUD's bonus buttons. The pattern bonus's next pattern.
    virtual void AdvancePatternMode() {}
    // Re-rolls a jewel in each quarter at once; false when the board is not
    // in play (the bonus is then given back).
    virtual bool ApplyQuadrantBonus() { return false; }
    // The single tile's tip on the underground river's board.
    virtual void ShowUndergroundRiverNonGoldTip() {}
    // Hides the pattern bonus's three cursor sets.
    virtual void DisableBonusCursors() {}
};

}  // namespace lantern_works
