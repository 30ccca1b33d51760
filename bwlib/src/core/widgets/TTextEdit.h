#pragma once

#include <boost/shared_ptr.hpp>
#include <vector>

#include "core/widgets/TText.h"

namespace KS50 {

class TClock;

// The one-line text entry: a text window showing the edited text (or as
// many stars) with a blinking caret while it has the focus. Typed characters
// pass AcceptInput, the caret keys move and delete, Ctrl+V pastes the
// clipboard, and Tab moves the focus on through the entries of the modal
// window. Every handled character posts kTextEditChanged named after the
// entry. Scripts make it as "TextEdit".
class TTextEdit : public TText {
public:
    // What AcceptInput is asked.
    enum : int {
        kInsert = 0,
        kMoveOrDelete = 1,
        kReturn = 2,
        kTab = 3,
        kPaste = 4,
        kRefused = 5,
    };

    static TWindow* Create();
    static TClassIdFn ClassId() { return AsClassId(&Create); }

    TTextEdit();
    const char* GetClassName() const override { return "TTextEdit"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TTextEdit() override;
    bool OnAdded() override;
    // Reads "password", "length", "ignore" and "utf8", then the text
    // window's keys with the label taken as typed; the label is the text.
    void Init(TWindowStyle* style) override;
    void Draw() override;
    // The caret's blink.
    bool OnTimer() override;
    bool OnChar(const str& text) override;
    bool OnKeyDown(int key, int modifiers) override;
    void OnFocus(TWindow* previous) override;
    void OnFocusLost() override;
    // The edited text; the caret goes to its end.
    void SetText(const str& text) override;
    str GetText() override { return mText; }

    // Whether the input of the kind may go ahead; games filter further or
    // hear of refusals (kRefused) here.
    virtual bool AcceptInput(int kind, int character);

    int GetCaret() const { return mCaret; }
    // How many characters the entry takes ("length" of its style).
    int GetMaxLength() const { return mMaxLength; }
    bool IsFocused() const { return mFocused; }
    // The entries of the modal window this one belongs to, in joining order.
    const std::vector<TTextEdit*>* GetGroup() const { return mGroup.get(); }

    // How long one blink phase lasts, and the timer that redraws it.
    static constexpr uint32_t kBlinkPhaseMs = 400;
    static constexpr int32_t kBlinkTimerMs = 200;

private:
    friend class TextSpider;

    // Joins the group of the modal window's entries once it has one.
    void Register();
    void UpdateDisplay();
    void FocusNextEntry();
    void Post();

    int mMaxLength = 10;
    boost::shared_ptr<std::vector<TTextEdit*>> mGroup;
    str mText;
    int mCaret = 0;
    bool mUtf8 = false;
    bool mPassword = false;
    bool mCaretShown = false;
    str mIgnore;
    boost::shared_ptr<TClock> mBlinkClock;
    bool mFocused = false;
};

template <>
inline TClassIdFn ClassIdOf<TTextEdit>() {
    return TTextEdit::ClassId();
}

// Looks through a modal window's tree for a group of entries to join.
class TextSpider : public TWindowSpider {
public:
    explicit TextSpider(TTextEdit* entry) : mEntry(entry) {}
    bool Visit(TWindow* child) override;
    const boost::shared_ptr<std::vector<TTextEdit*>>& GetFound() const { return mFound; }

private:
    TTextEdit* mEntry;
    boost::shared_ptr<std::vector<TTextEdit*>> mFound;
};

}  // namespace KS50
