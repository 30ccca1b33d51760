#pragma once
// The game's yes/no question over a dialog of the engine's own windows (the
// players' list, say), which the game window's dialogue layer lies beneath:
// a window of its own at the top of the modal stack whose only layer is a
// dialogue layer showing the question. Scripts open it with DisplayDialog,
// the title and question as the style's "title" and "question"; DisplayDialog
// answers "1" for Yes, "0" for No and nil when the window went unanswered.
// The window closes as its dialogue layer does.

#include <boost/shared_ptr.hpp>

#include "implementation/BasicWindow.h"

namespace lantern_works {

class YesNoContent;

class QuestionWindow : public BasicWindow {
public:
    static KS50::TWindow* Create();
    static KS50::TClassIdFn ClassId() { return KS50::AsClassId(&Create); }

    QuestionWindow();
    ~QuestionWindow() override;

    const char* GetClassName() const override { return "QuestionWindow"; }
    bool IsKindOf(KS50::TClassIdFn id) const override;
    bool IsKindOf(KS50::TClassIdInt id) const override;
    void Init(KS50::TWindowStyle* style) override;

    YesNoContent* GetContent() const { return content.get(); }

private:
    void OnYes();
    void OnNo();

    boost::shared_ptr<YesNoContent> content;
};

// The open question window, or null.
QuestionWindow* GetQuestionWindow();

}  // namespace lantern_works

namespace KS50 {
template <>
inline TClassIdFn ClassIdOf<lantern_works::QuestionWindow>() {
    return lantern_works::QuestionWindow::ClassId();
}
}  // namespace KS50
