#pragma once
// Leave to the main menu? Yes runs the opener's action; No only closes.

#include "implementation/dialogs/QuestionContent.h"

namespace lantern_works {

class CommonExitContent : public QuestionContent {
public:
    CommonExitContent();
};

}  // namespace lantern_works
