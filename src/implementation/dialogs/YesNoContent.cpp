/*
 * Keeps the opener's text, so that it can be set before or after the items are loaded, and adds a
 * handler for the No answer.
 */
#include "implementation/dialogs/YesNoContent.h"

namespace lantern_works {

YesNoContent::YesNoContent()
    : QuestionContent(
          {"common_exit", nullptr, "commonyes_button_anim", "commonno_button_anim", "button_click3", 0}) {}

void YesNoContent::SetText(const KS50::str& value) {
    text = value;
    // Before Initialize the set does not exist yet; the text is then only kept, and Initialize
    // shows it.
    if (GetItemManager().GetSet("txtContent", true)) ShowQuestion(text);
}

void YesNoContent::Initialize() {
    QuestionContent::Initialize();
    if (text.byteLength() != 0) ShowQuestion(text);
}

void YesNoContent::OnNo(const ItemButton::Ptr& button) {
    QuestionContent::OnNo(button);
    // The opener's handler runs after the base has dealt with the answer.
    Run(noHandler);
}

}  // namespace lantern_works
