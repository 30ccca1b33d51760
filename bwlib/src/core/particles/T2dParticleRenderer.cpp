/*
 * Turns the records of live particles into textured quads and hands them to the renderer in runs.
 * Draw grows the shared buffers, sets up the 2D effect, then writes one quad per particle and
 * flushes the pending ones when the animation frame changes, the run is full or the list ends.
 * Texture coordinates and indices are written when the buffers are made, so drawing fills in
 * positions and colours only. The buffers belong to all instances together and are released with
 * the last one.
 */
#include "core/particles/T2dParticleRenderer.h"

#include <algorithm>
#include <vector>

#include "core/foundation/TColor32.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TRect.h"
#include "core/particles/TParticleFunction.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/TAnimatedTexture.h"

namespace KS50 {

namespace {

// Member offsets in a record.
enum : int { kPosition = 0, kUp = 2, kScale = 4, kColor = 5, kFrame = 9 };

// These members must come out at the offsets of the enum above, 0 to 9 in this order. Script,
// enum, mDefaults and kFloatsPerParticle have to change together.
const char kMemberScript[] =
    "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = Allocate(4);\npFrame = "
    "Allocate(1);\n";

// The corners of a quad as two triangles, when particles are drawn without indices.
const int kUnindexedCorners[6] = {0, 1, 2, 1, 3, 2};
const TVec2 kCornerUV[4] = {TVec2(0, 0), TVec2(1, 0), TVec2(0, 1), TVec2(1, 1)};

// Shared by every 2D particle renderer; main thread only.
struct TSharedBuffers {
    std::vector<TLitVert> vertices;
    std::vector<uint16_t> indices;
    // The layout the buffers were made for.
    bool unindexed = false;
    int32_t renderers = 0;
};
TSharedBuffers gShared;

int32_t VerticesPerParticle(bool unindexed) { return unindexed ? 6 : 4; }

int32_t LongestRun(bool unindexed) {
    return unindexed ? T2dParticleRenderer::kMaxUnindexedParticles : T2dParticleRenderer::kMaxIndexedQuads;
}

}  // namespace

// The defaults follow the record order: position (0, 0), up (0, -1), scale 1, opaque white and
// frame 0.
T2dParticleRenderer::T2dParticleRenderer()
    : mDefaults{0, 0, 0, -1, 1, 1, 1, 1, 1, 0},
      mBrokenIndexedVerts(TPlatform::GetConfig("brokenindexedverts", str()).toInt() != 0) {
    ++gShared.renderers;
}

T2dParticleRenderer::~T2dParticleRenderer() {
    if (--gShared.renderers > 0) return;
    // Swapping with an empty vector gives the memory back, which clear() need not do.
    std::vector<TLitVert>().swap(gShared.vertices);
    std::vector<uint16_t>().swap(gShared.indices);
}

void T2dParticleRenderer::SetTexture(const boost::shared_ptr<TTexture>& texture) {
    mTexture = texture;
    // A null texture leaves the last size in place.
    if (mTexture) mTextureSize = TVec2(float(mTexture->GetWidth()), float(mTexture->GetHeight()));
}

void T2dParticleRenderer::SetOption(const str& name, const float* values) {
    // Negative modes become 0 before the unsigned cast.
    if (name == "blendmode") mBlendMode = uint32_t(std::max(ParticleInt(values[0]), 0));
}

str T2dParticleRenderer::GetMemberScript() { return str(kMemberScript); }

// Makes room for twice the number asked for, so a slowly growing system does not rebuild the
// buffers each time. For n = 100 with indices, 400 vertices are needed and 800 are made, with 1200
// indices; n = 10000 would double to 20000 and is held at 16383 quads. A change of layout rebuilds
// even buffers that are large enough, since their texture coordinates are ordered differently.
void T2dParticleRenderer::EnsureCapacity(int32_t n) {
    const bool unindexed = mBrokenIndexedVerts;
    const int32_t perParticle = VerticesPerParticle(unindexed);
    // Nothing past the longest run is ever written.
    const int64_t longest = LongestRun(unindexed);
    const int64_t needed = std::min<int64_t>(std::max(n, 0), longest) * perParticle;
    if (int64_t(gShared.vertices.size()) >= needed && gShared.unindexed == unindexed) return;

    const int64_t particles = std::min<int64_t>(2 * int64_t(std::max(n, 0)), longest);
    gShared.unindexed = unindexed;
    gShared.vertices.assign(size_t(particles * perParticle), TLitVert());
    for (size_t i = 0; i < gShared.vertices.size(); ++i) {
        const size_t corner = i % size_t(perParticle);
        gShared.vertices[i].uv = kCornerUV[unindexed ? kUnindexedCorners[corner] : corner];
    }
    gShared.indices.clear();
    if (unindexed) return;
    gShared.indices.resize(size_t(particles * 6));
    for (int64_t q = 0; q < particles; ++q) {
        // The last possible quad starts at 4 * 16382 = 65528 and ends at 65531, which still fits
        // 16 bits.
        const uint16_t first = uint16_t(4 * q);
        uint16_t* quad = &gShared.indices[size_t(q * 6)];
        quad[0] = first;
        quad[1] = uint16_t(first + 1);
        quad[2] = uint16_t(first + 2);
        quad[3] = uint16_t(first + 1);
        quad[4] = uint16_t(first + 3);
        quad[5] = uint16_t(first + 2);
    }
}

void T2dParticleRenderer::BuildQuad(TLitVert* vertices, const float* particle, const TVec3& offset,
                                    float alpha) const {
    const float scale = particle[kScale];
    const float a = mTextureSize.x * scale;
    const float b = mTextureSize.y * scale;
    const float cx = particle[kPosition] + offset.x;
    const float cy = particle[kPosition + 1] + offset.y;
    const float ux = particle[kUp];
    const float uy = particle[kUp + 1];
    TColor32 color(TVec4(particle[kColor], particle[kColor + 1], particle[kColor + 2], particle[kColor + 3]));
    // Clamped before the cast, which would otherwise wrap a product above 255.
    color.SetAlpha(uint8_t(std::clamp(ParticleInt(float(color.GetAlpha()) * alpha), 0, 255)));
    static const float kCorners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        const float sx = kCorners[i][0];
        const float sy = kCorners[i][1];
        // The up vector gives both axes of the quad. With up (0, -1), a texture of 32 by 16 and
        // scale 1, corner (-0.5, -0.5) lands at (cx - 16, cy - 8), the top left. With up (1, 0)
        // the same corner lands at (cx + 8, cy - 16), a quarter turn on.
        vertices[i].position =
            TVec3(cx - a * uy * sx - b * ux * sy, cy - b * uy * sy + a * ux * sx, offset.z);
        vertices[i].color = color;
    }
}

void T2dParticleRenderer::DrawPending(int32_t quads) {
    if (quads <= 0) return;
    TRenderer* renderer = TRenderer::GetInstance();
    if (mBrokenIndexedVerts) {
        renderer->DrawVertices(kPrimTriangleList, TVertexSet(gShared.vertices.data(), quads * 6));
    } else {
        renderer->DrawIndexedVertices(kPrimTriangleList, TVertexSet(gShared.vertices.data(), quads * 4),
                                      gShared.indices.data(), quads * 6);
    }
}

void T2dParticleRenderer::Draw(const TVec3& position, float alpha, TBwList<float*>& live, int32_t capacity) {
    if (capacity <= 0) return;
    TRenderer* renderer = TRenderer::GetInstance();
    const boost::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
    if (!effect) return;
    // The buffers hold every live particle even when the caller says less.
    EnsureCapacity(std::max(capacity, live.size()));
    effect->SetTexture(mTexture);
    effect->SetBlendMode(int32_t(mBlendMode));

    const TVec3 origin(position.x - 0.5f, position.y - 0.5f, position.z);
    const int32_t longest = LongestRun(mBrokenIndexedVerts);
    const boost::shared_ptr<TAnimatedTexture> animated = TAsset::GetCast<TAnimatedTexture>(mTexture);
    TPoint firstOffset;
    float firstWidth = 0.0f;
    float firstHeight = 0.0f;
    if (animated) {
        firstOffset = animated->GetFrameOffset(0);
        const TRect firstRect = animated->GetFrameRect(0);
        firstWidth = float(firstRect.right - firstRect.left);
        firstHeight = float(firstRect.bottom - firstRect.top);
    }
    // No frame is selected yet, so even frame 0 goes through SetFrame on the first particle.
    int32_t frame = -1;
    TVec2 shift;
    TVec3 offset = origin;
    int32_t pending = 0;
    TLitVert quad[4];
    const TBwList<float*>::TIterator end = live.end();
    for (TBwList<float*>::TIterator it = live.begin(); it != end; ++it) {
        const float* particle = *it;
        if (animated) {
            const int32_t wanted = ParticleInt(particle[kFrame]);
            if (wanted != frame) {
                // The pending quads show the frame selected now.
                DrawPending(pending);
                pending = 0;
                animated->SetFrame(wanted);
                const TPoint frameOffset = animated->GetFrameOffset(wanted);
                shift = TVec2(float(firstOffset.x - frameOffset.x), float(firstOffset.y - frameOffset.y));
                mTextureSize = TVec2(float(animated->GetWidth()), float(animated->GetHeight()));
                frame = wanted;
            }
            // Frames of other sizes and offsets stay anchored to frame 0.
            const float s = particle[kScale];
            // With frame 0 being 32 wide, this one 48 and s = 1, the centre moves by (48 - 32) *
            // 0.5 = 8, which lines up the left edges before the frame offsets shift them.
            offset = TVec3(shift.x * s + origin.x + (mTextureSize.x - firstWidth) * 0.5f * s,
                           shift.y * s + origin.y + (mTextureSize.y - firstHeight) * 0.5f * s, 1.0f);
        }
        // Checked before the write: the buffers are never larger than the longest run, so one more
        // quad would land past their end.
        if (pending == longest) {
            DrawPending(pending);
            pending = 0;
        }
        if (mBrokenIndexedVerts) {
            BuildQuad(quad, particle, offset, alpha);
            TLitVert* out = &gShared.vertices[size_t(pending) * 6];
            for (int i = 0; i < 6; ++i) {
                // Only position and colour are copied; the texture coordinates stay as
                // EnsureCapacity set them.
                out[i].position = quad[kUnindexedCorners[i]].position;
                out[i].color = quad[kUnindexedCorners[i]].color;
            }
        } else {
            BuildQuad(&gShared.vertices[size_t(pending) * 4], particle, offset, alpha);
        }
        ++pending;
    }
    DrawPending(pending);
    // The effect comes from the renderer and not from this object, so its blend mode is put back
    // to 0.
    effect->SetBlendMode(0);
}

int32_t T2dParticleRenderer::GetVertexCapacity() { return int32_t(gShared.vertices.size()); }

int32_t T2dParticleRenderer::GetIndexCount() { return int32_t(gShared.indices.size()); }

const TLitVert* T2dParticleRenderer::GetVertices() { return gShared.vertices.data(); }

const uint16_t* T2dParticleRenderer::GetIndices() { return gShared.indices.data(); }

}  // namespace KS50
