/*
 * Converts hue, saturation and lightness to red, green and blue by reading one piecewise-linear
 * curve between p and q three times, a third of a turn apart.
 */
#include "core/foundation/TColor32.h"

namespace KS50 {

namespace {

float HueToChannel(float p, float q, float t) {
    // One wrap suffices: a hue in 0..1 shifted by a third stays within -1/3..4/3.
    if (t < 0.0f) t += 1.0f;
    if (t > 1.0f) t -= 1.0f;
    if (t < 1.0f / 6.0f) return p + (q - p) * 6.0f * t;
    if (t < 0.5f) return q;
    if (t < 2.0f / 3.0f) return p + (q - p) * (2.0f / 3.0f - t) * 6.0f;
    return p;
}

}  // namespace

TVec4 HSLToRGB(float hue, float saturation, float lightness, float alpha) {
    const float q =
        lightness < 0.5f ? lightness * (1.0f + saturation) : lightness + saturation - lightness * saturation;
    const float p = 2.0f * lightness - q;
    return TVec4(HueToChannel(p, q, hue + 1.0f / 3.0f), HueToChannel(p, q, hue),
                 HueToChannel(p, q, hue - 1.0f / 3.0f), alpha);
}

}  // namespace KS50
