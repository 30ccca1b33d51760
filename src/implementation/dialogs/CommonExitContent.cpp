/*
 * Supplies the fixed set, text and sound names with which the question base is set up.
 */
#include "implementation/dialogs/CommonExitContent.h"

namespace lantern_works {

CommonExitContent::CommonExitContent()
    : QuestionContent({"common_exit", "jb@dlg@title", "commonyes_button_anim", "commonno_button_anim",
                       "button_click2", 100}) {}

}  // namespace lantern_works
