#pragma once
// Out of time once too often on the jewel board: Yes skips the board as if
// it were won, No grants one more extra attempt. Laid out as every yes/no
// question of its folder.

#include "implementation/dialogs/QuestionContent.h"

namespace lantern_works {

class JewelSkipContent : public QuestionContent {
public:
    JewelSkipContent();

    void Activate() override {}
    void OnYes(const ItemButton::Ptr& button) override { OnSkip(button); }
    void OnNo(const ItemButton::Ptr& button) override { OnKeepPlaying(button); }

    void OnSkip(const ItemButton::Ptr& button);
    void OnKeepPlaying(const ItemButton::Ptr& button);
};

}  // namespace lantern_works
