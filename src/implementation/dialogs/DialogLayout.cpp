/*
 * Computes window rectangles from a text area, a background region and the measured text. Both
 * layouts keep the background's top left corner and the text's distance from its top, and let the
 * height follow the content.
 */
#include "implementation/dialogs/DialogLayout.h"

#include <algorithm>

namespace lantern_works {

namespace {

// The margin below the text (and the portrait) of the info window.
constexpr int32_t kInfoBottomMargin = 30;
// The info window's width beyond its text area and portrait.
constexpr int32_t kInfoExtraWidth = 40;
// Serves both as the margin below the text and as the least height.
constexpr int32_t kTextualMargin = 50;

// Rounds down for negative values too: -3 gives -2, where plain division would give -1.
int32_t FloorHalf(int32_t value) { return value >= 0 ? value / 2 : -((-value + 1) / 2); }

}  // namespace

InfoWindowLayout LayoutInfoWindow(const KS50::TRect& textArea, const KS50::TRect& background,
                                  const KS50::TRect& textExtents, const KS50::TVec2& portraitSize) {
    const int32_t pw = static_cast<int32_t>(portraitSize.x);
    const int32_t ph = static_cast<int32_t>(portraitSize.y);
    const int32_t dy = textArea.top - background.top;
    // The taller of portrait and text decides: with dy 20, a portrait of 100 and a text of 60, the
    // height is 150 and the text height 100.
    const int32_t height =
        std::max(dy + ph + kInfoBottomMargin, dy + textExtents.Height() + kInfoBottomMargin);
    const int32_t textHeight = height - dy - kInfoBottomMargin;

    InfoWindowLayout layout;
    layout.textRect = KS50::TRect(textArea.left, textArea.top, textArea.right, textArea.top + textHeight);
    layout.bounds =
        KS50::TRect(background.left, background.top,
                    background.left + textArea.Width() + pw + kInfoExtraWidth, background.top + height);
    layout.portraitCentre =
        KS50::TVec2(static_cast<float>(layout.bounds.left) + static_cast<float>(pw) * 0.5f,
                    static_cast<float>(layout.bounds.top + dy + FloorHalf(textHeight)));
    return layout;
}

KS50::TRect LayoutTextualWindow(const KS50::TRect& textArea, const KS50::TRect& background,
                                const KS50::TRect& textExtents) {
    const int32_t dy = textArea.top - background.top;
    // With dy 20 and a text of 100 the height is 170.
    const int32_t height = std::max(kTextualMargin, dy + textExtents.Height() + kTextualMargin);
    return KS50::TRect(background.left, background.top, background.right, background.top + height);
}

}  // namespace lantern_works
