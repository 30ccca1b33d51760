#pragma once
// The plain text window: a caption and a text, as wide as its background
// region. Its voice plays at most once in its life.

#include "implementation/dialogs/TextWindowContent.h"

namespace lantern_works {

class TextualContent : public TextWindowContent {
public:
    TextualContent();

    // Lays the text out in an 800-pixel-high box, so that LayoutText measures all of it.
    void SetText(const KS50::str& text);
    void LayoutText() override;
};

}  // namespace lantern_works
