#pragma once

#include "core/foundation/TColor32.h"
#include "core/foundation/TMatrix.h"
#include "core/foundation/TRect.h"
#include "core/render/TRenderTypes.h"

namespace KS50 {

// The outline of a mesh as seen from the renderer's current camera: one
// screen-space strip per triangle the silhouette curve crosses. Made on the
// stack for one draw; the buffers it fills are shared by every silhouette and
// only grow, so building is single-threaded.
class TSilhouette {
public:
    // Captures world * view * projection and the viewport of the renderer.
    TSilhouette(float width, float red, float green, float blue, float alpha);
    // The same with world * view, the projection and the viewport given.
    TSilhouette(float width, const TVec4& color, const TMat4& worldView, const TMat4& projection,
                const TRect& viewport);
    virtual ~TSilhouette();

    // Six outline vertices per crossed triangle, in viewport pixels from the
    // top-left corner. Triangles are consecutive triples of the index list, or
    // of the vertices without one; a triple naming a vertex past the count is
    // skipped. The buffer stays valid until the next Build.
    TLitVert* Build(const TVert* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                    int* outCount);

private:
    void AddSegment(int n, const TVec3& p, const TVec3& q);

    float mWidth;
    TMat4 mTransform;
    // Where the eye is in model space.
    TVec3 mEye;
    TColor32 mColor;
    TRect mViewport;
};

}  // namespace KS50
