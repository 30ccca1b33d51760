#pragma once
// What code outside the jewel board reaches of it once a surface answers the
// jewel-board kind test: each member does nothing until the board's own
// surface implements it.

namespace lantern_works {

class JewelBoardServices {
public:
    virtual ~JewelBoardServices() = default;

    // The player leaves an unfinished board: it counts as abandoned and its
    // gold tiles go.
    virtual void GiveUpBoard() {}
};

}  // namespace lantern_works
