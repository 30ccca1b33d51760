/*
 * Fills an info window's text and portrait and places both from a single layout result. LayoutText
 * measures the current text and portrait, so it has to run after SetText and SetPortrait for the
 * window to fit them.
 */
#include "implementation/dialogs/InfoContent.h"

#include "implementation/dialogs/DialogLayout.h"

namespace lantern_works {

InfoContent::InfoContent() : TextWindowContent("info") {}

void InfoContent::SetText(const KS50::str& text) { Text().SetText(text); }

void InfoContent::SetPortrait(const KS50::str& name) {
    portrait.reset();
    if (name.byteLength() == 0) return;
    portrait.reset(new Image());
    portrait->LoadFromFile(KS50::str::getFormatted("images/%s", name), KS50::str());
}

void InfoContent::LayoutText() {
    KS50::TVec2 size;
    if (portrait) {
        const KS50::TPoint pixels = portrait->GetSize();
        size = KS50::TVec2(float(pixels.x), float(pixels.y));
    }
    const InfoWindowLayout layout =
        LayoutInfoWindow(RegionRect("textarea"), RegionRect("bg"), Text().GetTextExtents(), size);
    Text().SetTextRect(layout.textRect);
    // The bounds and the portrait's centre come from the same result as the text rectangle, so the
    // three have to be updated together.
    bounds = layout.bounds;
    portraitPosition = layout.portraitCentre;
}

void InfoContent::Clear() {
    voicePlayer.Forget();
    voice = KS50::str();
    portrait.reset();
}

void InfoContent::Draw() {
    VisualItemContent::Draw();
    // Drawn after the base content, so the portrait lies over the window's own items.
    if (portrait) portrait->DrawAtScaled(portraitPosition, 1.0f, Text().GetAlpha(), 0);
}

}  // namespace lantern_works
