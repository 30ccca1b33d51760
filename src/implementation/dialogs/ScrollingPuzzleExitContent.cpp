/*
 * Hands the base dialog this question's item sets, sounds and title key, then shows the localized
 * question once the base has initialized.
 */
#include "implementation/dialogs/ScrollingPuzzleExitContent.h"

#include "engine/core/Common.h"

namespace lantern_works {

ScrollingPuzzleExitContent::ScrollingPuzzleExitContent()
    : QuestionContent({"scrolling_exit", "jb@dlg@title", "scrollingyes_button_anim",
                       "scrollingno_button_anim", "button_click3", 0}) {}

void ScrollingPuzzleExitContent::Initialize() {
    QuestionContent::Initialize();
    ShowQuestion(Localize("sp@dlg@content"));
}

}  // namespace lantern_works
