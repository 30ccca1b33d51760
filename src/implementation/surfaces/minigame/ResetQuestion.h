#pragma once
// The yes/no question a board puzzle asks when its time runs out: reset the
// board, or build a new one. The puzzle holds it; once the puzzle goes, the
// dialogue layer it was shown on no longer holds it either.

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "core/foundation/str.h"

namespace lantern_works {

class DialogueSurface;
class SimpleSubscriber;
class YesNoContent;

class ResetQuestion {
public:
    // Takes both handlers.
    ResetQuestion(SimpleSubscriber* yes, SimpleSubscriber* no);
    ~ResetQuestion();
    ResetQuestion(const ResetQuestion&) = delete;
    ResetQuestion& operator=(const ResetQuestion&) = delete;

    // On the game window's dialogue layer, with the two labels as title and
    // text; nothing without a game window.
    void Show(const char* titleLabel, const char* textLabel);
    YesNoContent& GetContent() { return *content; }

private:
    boost::shared_ptr<YesNoContent> content;
    boost::weak_ptr<DialogueSurface> shownOn;
};

}  // namespace lantern_works
