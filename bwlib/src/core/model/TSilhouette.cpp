/*
 * Finds where a mesh turns from facing the eye to facing away and lays a flat strip along that
 * curve in screen space. The constructor fixes the camera as one projecting matrix and an eye
 * position in model space. Build rates each vertex, looks for sign changes along triangle edges
 * and hands each pair of crossings to AddSegment, which appends six vertices to the shared outline
 * buffer.
 */
#include "core/model/TSilhouette.h"

#include <cmath>
#include <vector>

#include "core/render/TRenderer.h"

namespace KS50 {

namespace {

// One thread draws: both buffers are shared by every silhouette.
std::vector<float>& FacingBuffer() {
    static std::vector<float> buffer;
    return buffer;
}

std::vector<TLitVert>& OutlineBuffer() {
    static std::vector<TLitVert> buffer;
    return buffer;
}

// Makes index last exist in the outline buffer; new entries take the colour.
void ReserveOutline(int last, TColor32 color) {
    std::vector<TLitVert>& buffer = OutlineBuffer();
    // Growth takes half as much again, so adding six at a time seldom reallocates: an empty buffer
    // gets 50 entries, and asking for index 60 then gives 90.
    size_t wanted = buffer.empty() ? 50 : buffer.size();
    if (static_cast<size_t>(last) >= wanted) wanted = static_cast<size_t>(last) * 3 / 2;
    if (wanted <= buffer.size()) return;
    TLitVert blank = TLitVert();
    blank.color = color;
    buffer.resize(wanted, blank);
}

TMat4 RendererWorldView() {
    TRenderer* renderer = TRenderer::GetInstance();
    return renderer ? renderer->GetWorldMatrix() * renderer->GetViewMatrix() : TMat4();
}

TMat4 RendererProjection() {
    TRenderer* renderer = TRenderer::GetInstance();
    return renderer ? renderer->GetProjectionMatrix() : TMat4();
}

TRect RendererViewport() {
    TRenderer* renderer = TRenderer::GetInstance();
    return renderer ? renderer->GetViewport() : TRect();
}

}  // namespace

TSilhouette::TSilhouette(float width, float red, float green, float blue, float alpha)
    : TSilhouette(width, TVec4(red, green, blue, alpha), RendererWorldView(), RendererProjection(),
                  RendererViewport()) {}

// The eye is the view-space origin carried back through the inverse of world * view, so that
// matrix has to be invertible.
TSilhouette::TSilhouette(float width, const TVec4& color, const TMat4& worldView, const TMat4& projection,
                         const TRect& viewport)
    : mWidth(width),
      mTransform(worldView * projection),
      mEye(worldView.Inverse().TransformPoint(TVec3())),
      mColor(color),
      mViewport(viewport) {}

TSilhouette::~TSilhouette() = default;

TLitVert* TSilhouette::Build(const TVert* vertices, int vertexCount, const uint16_t* indices, int indexCount,
                             int* outCount) {
    int count = 0;
    std::vector<float>& facing = FacingBuffer();
    if (vertexCount > 0 && static_cast<size_t>(vertexCount) > facing.size())
        facing.assign(static_cast<size_t>(vertexCount) * 3 / 2, 0.0f);
    ReserveOutline(0, mColor);
    if (vertexCount > 0 && vertices) {
        for (int i = 0; i < vertexCount; ++i) {
            // The sign tells the side: negative faces the eye, zero or more faces away. A vertex
            // at the eye itself gets 0 instead of a division by zero.
            const TVec3 d = vertices[i].position - mEye;
            const float length = d.Length();
            facing[i] = length > 0 ? d.Dot(vertices[i].normal) / length : 0.0f;
        }
        const int cornerCount = indices ? indexCount : vertexCount;
        for (int p = 0; p + 2 < cornerCount; p += 3) {
            int corner[3];
            bool inside = true;
            for (int k = 0; k < 3; ++k) {
                corner[k] = indices ? indices[p + k] : p + k;
                inside = inside && corner[k] < vertexCount;
            }
            if (!inside) continue;
            TVec3 crossing[3];
            int found = 0;
            for (int k = 0; k < 3; ++k) {
                const int a = corner[k];
                const int b = corner[(k + 1) % 3];
                // Zero counts as positive, so corners that differ here have a sum e above zero.
                // The crossing is where facing, taken as linear, reaches zero: -0.25 at a and 0.75
                // at b give a * 0.75 + b * 0.25.
                if ((facing[a] >= 0) == (facing[b] >= 0)) continue;
                const float fa = std::fabs(facing[a]);
                const float fb = std::fabs(facing[b]);
                const float e = fa + fb;
                crossing[found++] = vertices[a].position * (fb / e) + vertices[b].position * (fa / e);
            }
            // Three signs around a triangle change on two edges or on none, so this drops
            // triangles the curve misses.
            if (found != 2) continue;
            AddSegment(count, crossing[0], crossing[1]);
            count += 6;
        }
    }
    if (outCount) *outCount = count;
    return OutlineBuffer().data();
}

void TSilhouette::AddSegment(int n, const TVec3& p, const TVec3& q) {
    // Growing may move the buffer, so it has to happen before the data pointer is taken below.
    ReserveOutline(n + 6, mColor);
    const float width = static_cast<float>(mViewport.right - mViewport.left);
    const float height = static_cast<float>(mViewport.bottom - mViewport.top);
    auto toScreen = [&](const TVec3& point) {
        TVec4 h = TVec4(point.x, point.y, point.z, 1.0f) * mTransform;
        if (h.w != 0) h /= h.w;
        // The range -1..1 becomes pixels, with y turned downwards: at a width of 800, x = 0.5
        // lands on 600.
        return TVec3((h.x + 1) * 0.5f * width, (1 - h.y) * 0.5f * height, h.z);
    };
    const TVec3 a = toScreen(p);
    const TVec3 b = toScreen(q);
    TVec3 d(b.x - a.x, b.y - a.y, 0);
    const float length = d.Length();
    if (length > 0) d = d * (1.0f / length);
    // Half the width goes to each side: a horizontal segment of width 4 has an offset of 2 along
    // y. Ends that coincide leave d zero and the strip collapses to a point.
    const TVec3 o = TVec3(-d.y, d.x, 0) * (0.5f * mWidth);
    TLitVert* out = OutlineBuffer().data() + n;
    const TVec3 corners[6] = {a - o, a + o, b + o, b + o, b - o, a - o};
    for (int k = 0; k < 6; ++k) {
        out[k].position = corners[k];
        // Every silhouette draws in its own colour, whoever grew the buffer.
        out[k].color = mColor;
    }
}

}  // namespace KS50
