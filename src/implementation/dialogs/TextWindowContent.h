#pragma once
// What the info and text windows share: a caption and a body text fitted into
// the regions of their layout ("<prefix>_rg_bg", "<prefix>_rg_textarea",
// "<prefix>_rg_caption", only measured), a window that grows with the text,
// and a voice that starts once the dialogue surface has appeared.

#include "implementation/dialogs/DialogVoice.h"
#include "implementation/dialogs/VisualItemContent.h"

namespace lantern_works {

class TextWindowContent : public VisualItemContent {
public:
    // A sound-database name, empty for none; assigned by the opener.
    KS50::str voice;

    void SetCaption(const KS50::str& text);
    // Computes the window from the current text; follows the last text change.
    virtual void LayoutText() = 0;

    KS50::TRect GetBounds() override { return bounds; }
    // Lays the text out again at the new place.
    void MoveTo(const KS50::TPoint& point) override;
    void Initialize() override;
    void Activate() override;
    void Deactivate() override;

    const DialogVoice& GetVoice() const { return voicePlayer; }

protected:
    explicit TextWindowContent(const char* prefix);

    KS50::str RegionName(const char* region) const;
    KS50::TRect RegionRect(const char* region) const;
    VisualItem& Text() const;

    KS50::TRect bounds;
    // Goes with the window, and a start still waiting for the surface with it.
    DialogVoice voicePlayer;

private:
    const char* prefix;
};

}  // namespace lantern_works
