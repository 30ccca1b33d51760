#pragma once
// What code outside the jewel board reaches of it once a surface answers the
// jewel-board kind test: each member does nothing until the board's own
// surface implements it.

#include <boost/shared_ptr.hpp>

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
    // The developer switch that lets the next swap go through without a
    // match; the swap clears it.
    virtual void SetNextSwapAccepted(bool /*accepted*/) {}
    virtual bool IsNextSwapAccepted() const { return false; }
};

}  // namespace lantern_works
