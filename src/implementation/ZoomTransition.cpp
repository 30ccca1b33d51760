/*
 * Draws the captured picture growing out of an origin or into it, with position, size and opacity
 * all derived from one progress value.
 */
#include "implementation/ZoomTransition.h"

#include <algorithm>

#include "engine/core/Common.h"

namespace lantern_works {

void ZoomTransition::SetOrigin(const KS50::TRect& rect) {
    const int32_t cx = rect.left + (rect.right - rect.left) / 2;
    const int32_t cy = rect.top + (rect.bottom - rect.top) / 2;
    // The clamps keep the origin's x within -384 to 384: a rectangle centred at 600 gives 384 -
    // 472 = -88.
    origin.x = float(384 - std::min(std::max(cx - 128, 0), 768));
    origin.y = float(256 - std::min(std::max(cy - 85, 0), 513));
}

void ZoomTransition::DrawClipped(float x, float y, float alpha, float scale) const {
    ScreenClip clip(surfaceRect.left, surfaceRect.top, surfaceRect.right, surfaceRect.bottom);
    if (clip.IsActive()) DrawCapture(x, y, alpha, scale);
}

void ZoomInTransition::Render() {
    float p = 0.0f;
    if (!GetDrawProgress(p)) return;
    const float s = 1.0f + (1.0f - p) * 3.0f;
    // Halfway, s is 2.5 and p * s is 1.25, so the centre lies a quarter origin past the middle.
    DrawClipped(origin.x * (1.0f - p * s) + 512.0f, origin.y * (1.0f - p * s) + 384.0f, p, s);
}

void ZoomOutTransition::Render() {
    float p = 0.0f;
    if (!GetDrawProgress(p)) return;
    const float s = 1.0f + p * 3.0f;
    DrawClipped(origin.x * p * s + 512.0f, origin.y * p * s + 384.0f, 1.0f - p, s);
}

}  // namespace lantern_works
