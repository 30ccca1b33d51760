/*
 * Supplies only a style: no hover animations, and zero click fade-in.
 */
#include "implementation/dialogs/ResetGameContent.h"

namespace lantern_works {

ResetGameContent::ResetGameContent()
    : QuestionContent({"game_reset", "game_reset@dlc@title", nullptr, nullptr, "button_click3", 0}) {}

}  // namespace lantern_works
