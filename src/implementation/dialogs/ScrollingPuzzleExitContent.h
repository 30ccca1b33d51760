#pragma once
// Leave the scrolling puzzle? The question is the string table's, not the
// folder's. Yes runs the opener's action; No only closes.

#include "implementation/dialogs/QuestionContent.h"

namespace lantern_works {

class ScrollingPuzzleExitContent : public QuestionContent {
public:
    ScrollingPuzzleExitContent();

    void Initialize() override;
};

}  // namespace lantern_works
