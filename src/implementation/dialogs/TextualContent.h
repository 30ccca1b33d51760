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
    // A window taller than that shows its text cut until it fits (see
    // FitByCutting): its long words (a folder's path) in their middle, a
    // line's worth at a time, then words or lines in its middle; the log
    // keeps the whole text. Laid out again.
    void FitHeight(int32_t height) override;

private:
    KS50::str wholeText;
};

}  // namespace lantern_works
