#pragma once

#include <cstdint>

#include "core/foundation/TMatrix.h"
#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/render/TRenderTypes.h"

namespace KS50 {

// Where and how a picture is drawn. A texture's GetQuad turns it into corners
// and texture coordinates.
struct TDrawParams {
    enum : uint32_t {
        kFlipX = 0x01,          // mirror horizontally
        kFlipY = 0x02,          // mirror vertically
        kUseSourceRect = 0x04,  // draw sourceRect instead of the whole texture
        kUseCenter = 0x08,      // put center at the transform's origin instead of the middle
        kFlipInPlace = 0x10,    // mirror by exchanging corners instead of negating coordinates
        kSourceRotated = 0x20,  // sourceRect is stored turned by 90 degrees (rotated atlas member)
    };

    // Row 2 is the translation; points are row vectors.
    TMat3 transform;
    // Pivot in pixels from the picture's top-left corner; used with kUseCenter.
    TVec2 center;
    // Red, green, blue, alpha in 0..1; quads take red, green and blue from it.
    TVec4 tint{1, 1, 1, 1};
    float alpha = 1.0f;
    // In texture pixels; used with kUseSourceRect.
    TRect sourceRect;
    uint32_t flags = 0;
    // -1 keeps the 2D effect's blend mode; anything else is used for this one draw.
    int32_t blendMode = -1;

    TDrawParams() = default;
    TDrawParams(const TVec2& position, float alpha, float scale, uint32_t flags);

    void CopyFrom(const TDrawParams& other) { *this = other; }
};

// Clears out, transforms each corner (written back to corners) and builds the
// four vertices at corner + offset, z 0.1. uv holds the top-left (left u, top v)
// and the bottom-right (right u, bottom v). Colour channels are in 0..1.
void BuildQuadVertices(const TVec2& offset, TLitVert out[4], TVec2 corners[4], const TVec2 uv[2],
                       const TMat3& transform, float alpha, const TVec3& rgb);

// The same with the corners taken as they are.
void BuildQuadVerticesAt(TLitVert out[4], const TVec2 corners[4], const TVec2 uv[2], float alpha,
                         const TVec3& rgb);

}  // namespace KS50
