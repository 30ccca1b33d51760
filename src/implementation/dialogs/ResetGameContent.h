#pragma once
// Start the game over? Yes runs the main menu's action; No only closes.

#include "implementation/dialogs/QuestionContent.h"

namespace lantern_works {

class ResetGameContent : public QuestionContent {
public:
    ResetGameContent();
};

}  // namespace lantern_works
