/*
 * Builds the transform of a TDrawParams and the four vertices of a quad. Both builders share
 * QuadColor and CornerUV, so corner i gets the same colour and texture coordinates either way;
 * they differ in whether the corners are transformed and offset first.
 */
#include "core/render/TDrawParams.h"

#include "core/foundation/TColor32.h"

namespace KS50 {

namespace {

constexpr float kQuadZ = 0.1f;

// Truncates like int(c * 255) but keeps the byte in 0..255 (NaN gives 0), so an
// out-of-range channel cannot wrap into a wrong colour.
uint8_t ChannelByte(float c) {
    const float scaled = c * 255.0f;
    // Written as a negation because comparisons with NaN are false, so NaN ends here along with
    // zero and negative values.
    if (!(scaled > 0.0f)) return 0;
    // Tested before the cast, since converting a float too large for int is undefined. A channel
    // of 0.5 gives 127.5 and becomes 127.
    if (scaled >= 255.0f) return 255;
    return uint8_t(int(scaled));
}

TColor32 QuadColor(float alpha, const TVec3& rgb) {
    return TColor32(ChannelByte(rgb.x), ChannelByte(rgb.y), ChannelByte(rgb.z), ChannelByte(alpha));
}

// Corner i takes these ends of the uv rectangle: top-left, top-right,
// bottom-right, bottom-left.
TVec2 CornerUV(const TVec2 uv[2], int corner) {
    const bool right = corner == 1 || corner == 2;
    const bool bottom = corner >= 2;
    return TVec2(right ? uv[1].x : uv[0].x, bottom ? uv[1].y : uv[0].y);
}

}  // namespace

TDrawParams::TDrawParams(const TVec2& position, float alpha_, float scale, uint32_t flags_)
    : alpha(alpha_), flags(flags_) {
    if (scale != 1.0f) transform.Scale(scale);
    // Set after scaling, so the position itself is not scaled.
    transform.rows[2] = TVec3(position.x, position.y, 1.0f);
}

void BuildQuadVertices(const TVec2& offset, TLitVert out[4], TVec2 corners[4], const TVec2 uv[2],
                       const TMat3& transform, float alpha, const TVec3& rgb) {
    const TColor32 color = QuadColor(alpha, rgb);
    for (int i = 0; i < 4; ++i) {
        out[i] = TLitVert();
        // The caller gets the transformed corner back without the offset; only the vertex includes
        // it.
        corners[i] = transform.Transform(corners[i]);
        const TVec2 p = corners[i] + offset;
        out[i].position = TVec3(p.x, p.y, kQuadZ);
        out[i].color = color;
        out[i].uv = CornerUV(uv, i);
    }
}

void BuildQuadVerticesAt(TLitVert out[4], const TVec2 corners[4], const TVec2 uv[2], float alpha,
                         const TVec3& rgb) {
    const TColor32 color = QuadColor(alpha, rgb);
    for (int i = 0; i < 4; ++i) {
        out[i] = TLitVert();
        out[i].position = TVec3(corners[i].x, corners[i].y, kQuadZ);
        out[i].color = color;
        out[i].uv = CornerUV(uv, i);
    }
}

}  // namespace KS50
