#pragma once
// What the yes/no dialogs share: a question fitted into its region and a Yes
// and a No button with their captions, all named after the folder. Every
// answer plays its click, closes the active dialogue and then acts; an
// answer with no handler only closes.

#include <boost/shared_ptr.hpp>

#include "engine/core/Events.h"
#include "implementation/dialogs/UserInterfaceContent.h"

namespace lantern_works {

class QuestionContent : public UserInterfaceContent {
public:
    struct Style {
        // The folder's name, the prefix of its sets.
        const char* prefix;
        // The localisation key of the title; null for a title of the opener's.
        const char* titleKey;
        // The buttons' hover animations; null for none.
        const char* yesAnimation;
        const char* noAnimation;
        const char* clickSound;
        unsigned clickFadeInMs;
    };

    // Assigned by the opener before each showing.
    boost::shared_ptr<SimpleSubscriber> yesHandler;

    KS50::str GetTitle() override;
    void Initialize() override;

    virtual void OnYes(const ItemButton::Ptr& button);
    virtual void OnNo(const ItemButton::Ptr& button);

    const Style& GetStyle() const { return style; }

protected:
    explicit QuestionContent(const Style& style);

    // The click and the close that come before every answer's action.
    void CloseForAnswer();
    static void Run(const boost::shared_ptr<SimpleSubscriber>& handler);
    // The question shown in the first item of "txtContent".
    void ShowQuestion(const KS50::str& text);

private:
    Style style;
};

}  // namespace lantern_works
