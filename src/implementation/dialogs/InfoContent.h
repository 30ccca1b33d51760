#pragma once
// The info window: a caption, a text and an optional portrait at the left
// edge, centred on the text's height and fading with it.

#include <memory>

#include "engine/visualitem/Image.h"
#include "implementation/dialogs/TextWindowContent.h"

namespace lantern_works {

class InfoContent : public TextWindowContent {
public:
    InfoContent();

    void SetText(const KS50::str& text);
    // Drops the portrait; a name loads "images/<name>".
    void SetPortrait(const KS50::str& name);
    void LayoutText() override;
    // Ready for the next showing: no voice armed or held, no voice name, no
    // portrait. The caption and text stay.
    void Clear();

    void Draw() override;

    const KS50::TVec2& GetPortraitPosition() const { return portraitPosition; }
    bool HasPortrait() const { return portrait != nullptr; }

private:
    KS50::TVec2 portraitPosition;
    std::unique_ptr<Image> portrait;
};

}  // namespace lantern_works
