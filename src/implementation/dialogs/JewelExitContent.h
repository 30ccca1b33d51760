#pragma once
// Give up the jewel board? Yes gives the board up (unless it is won) before
// the opener's action; No only closes.

#include "implementation/dialogs/QuestionContent.h"

namespace lantern_works {

class JewelExitContent : public QuestionContent {
public:
    JewelExitContent();

    void OnYes(const ItemButton::Ptr& button) override;
};

}  // namespace lantern_works
