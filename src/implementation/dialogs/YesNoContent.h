#pragma once
// The generic question: its title, question and both answers are the opener's.

#include "implementation/dialogs/QuestionContent.h"

namespace lantern_works {

class YesNoContent : public QuestionContent {
public:
    YesNoContent();

    boost::shared_ptr<SimpleSubscriber> noHandler;

    // Read by the border when the content is next shown.
    void SetTitle(const KS50::str& value) { title = value; }
    // Shown at once, and kept until set again.
    void SetText(const KS50::str& value);

    KS50::str GetTitle() override { return title; }
    bool ShowsCloseButton() override { return false; }
    void Initialize() override;
    void OnNo(const ItemButton::Ptr& button) override;

private:
    KS50::str title;
    KS50::str text;
};

}  // namespace lantern_works
