#pragma once
// The arithmetic of the two text windows that size themselves to their text,
// kept apart from items and drawing so that it can be checked on its own.
// Every rectangle is in the content's coordinates: the text area and the
// background region as loaded, the text as laid out.

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"

namespace lantern_works {

struct InfoWindowLayout {
    // Where the body text is laid out: as wide as the text area, as high as
    // the taller of the text and the portrait.
    KS50::TRect textRect;
    KS50::TRect bounds;
    // The portrait touches the window's left edge and is centred on the text's height.
    KS50::TVec2 portraitCentre;
};

// portraitSize is (0, 0) without a portrait; its parts are truncated to whole pixels.
InfoWindowLayout LayoutInfoWindow(const KS50::TRect& textArea, const KS50::TRect& background,
                                  const KS50::TRect& textExtents, const KS50::TVec2& portraitSize);

// The background region's width; never lower than 50.
KS50::TRect LayoutTextualWindow(const KS50::TRect& textArea, const KS50::TRect& background,
                                const KS50::TRect& textExtents);

}  // namespace lantern_works
