/*
 * Collects vertex sets in one byte buffer and hands them to the back end as a single triangle
 * list. Both add methods take the same path: IsUsable rejects a bad set before any state changes,
 * SetVertexType fixes stride and capacity, Flush makes room when needed, and CopyIn appends the
 * data. While a batch is pending, mIndexed decides which kind of draw Flush submits. Texture
 * coordinates are adjusted with the texture current at copy time, so a batch has to be flushed
 * before that texture changes.
 */
#include "core/render/TDrawCache.h"

#include <algorithm>
#include <boost/shared_ptr.hpp>
#include <cstring>

#include "core/foundation/LogLine.h"
#include "core/foundation/str.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TTextureTracker.h"
#include "core/texture/TTexture.h"

namespace KS50 {

namespace {

// Byte offset of u (v follows) inside a vertex of each type.
int UVOffset(int type) {
    switch (type) {
        case kVertexLit3d:
            return 24;
        case kVertexColored3d:
        case kVertexLit2d:
            return 16;
        case kVertexScreen:
            return 20;
        default:
            return -1;
    }
}

}  // namespace

TDrawCache::TDrawCache(TRendererState* state, TRendererImpl* impl) : mState(state), mImpl(impl) {}

TDrawCache::~TDrawCache() {
    delete[] mVertexBuffer;
    delete[] mIndexBuffer;
}

void TDrawCache::Allocate() {
    if (mBufferSize >= kVertexBufferBytes) return;
    delete[] mVertexBuffer;
    mVertexBuffer = new uint8_t[kVertexBufferBytes];
    mBufferSize = kVertexBufferBytes;
    mDescriptor.vertices = mVertexBuffer;
    // A type chosen before allocation had no room; it gets its capacity now.
    if (mVertexSize > 0) mCapacity = std::min<int>(mBufferSize / mVertexSize, kMaxVertices);
    if (mIndexCapacity == 0) {
        mIndexBuffer = new uint16_t[kIndexBufferEntries];
        mIndexCapacity = kIndexBufferEntries;
        mIndexCount = 0;
    }
}

void TDrawCache::SetVertexType(int type) {
    if (type == mDescriptor.type) return;
    // The pending vertices were packed with the old stride, so they must be submitted before the
    // descriptor's type changes.
    Flush();
    mDescriptor.type = type;
    const int size = VertexSize(type);
    if (size == 0) return;
    mVertexSize = size;
    // The buffer holds 1835008 bytes: a 32-byte vertex gives 57344, while a 28-byte one gives
    // 65536 and is cut to 65535, which keeps batch indices within 16 bits. Before Allocate the
    // result is 0.
    mCapacity = std::min<int>(mBufferSize / size, kMaxVertices);
}

bool TDrawCache::IsUsable(const TVertexSet& set, const uint16_t* indices, int indexCount) const {
    if (VertexSize(set.type) == 0) {
        LogLine(str::sprintf("TDrawCache: vertices of type %d cannot be drawn", set.type));
        return false;
    }
    if (set.count < 0 || (set.count > 0 && !set.vertices)) {
        LogLine(
            str::sprintf("TDrawCache: a vertex set of %d vertices without vertices was dropped", set.count));
        return false;
    }
    if (indexCount < 0 || (indexCount > 0 && !indices)) {
        LogLine(str::sprintf("TDrawCache: %d indices without an index array were dropped", indexCount));
        return false;
    }
    for (int i = 0; i < indexCount; ++i) {
        if (indices[i] >= set.count) {
            LogLine(str::sprintf(
                "TDrawCache: index %d points past the %d vertices of its set; the draw was dropped",
                indices[i], set.count));
            return false;
        }
    }
    return true;
}

uint32_t TDrawCache::CopyIn(const TVertexSet& set, uint32_t offset) {
    // mVertexSize must already belong to set.type, and offset plus these bytes must fit the
    // buffer; the callers see to both through SetVertexType and their capacity checks.
    const uint32_t bytes = static_cast<uint32_t>(set.count) * static_cast<uint32_t>(mVertexSize);
    if (bytes == 0) return 0;
    std::memcpy(mVertexBuffer + offset, set.vertices, bytes);
    RemapUV(mVertexBuffer + offset, set.count);
    return bytes;
}

void TDrawCache::RemapUV(uint8_t* first, int count) const {
    const TTexture* texture = mImpl->PeekTexture();
    if (!texture) return;
    float transform[4];
    bool rotated = false;
    if (!texture->GetUVTransform(transform, &rotated)) return;
    const int uvOffset = UVOffset(mDescriptor.type);
    if (uvOffset < 0) return;
    uint8_t* uv = first + uvOffset;
    for (int i = 0; i < count; ++i, uv += mVertexSize) {
        float coords[2];
        std::memcpy(coords, uv, sizeof(coords));
        // Elements 0 and 1 are offsets, 2 and 3 are scales: with offset 0.5 and scale 0.25, u = 1
        // becomes 0.75.
        coords[0] = coords[0] * transform[2] + transform[0];
        coords[1] = coords[1] * transform[3] + transform[1];
        std::memcpy(uv, coords, sizeof(coords));
    }
}

void TDrawCache::TouchCurrentTexture() { TTextureTracker::GetInstance()->Touch(mImpl->GetTexture()); }

void TDrawCache::Flush() {
    if (!mPending) return;
    // Cleared before the draw, so a Flush reached from inside it would return at once instead of
    // submitting the batch twice.
    mPending = false;
    mDescriptor.count = mPendingVertices;
    TouchCurrentTexture();
    if (mIndexed) {
        mImpl->DrawVertices(kPrimTriangleList, mDescriptor, mIndexBuffer, mIndexCount);
        mIndexCount = 0;
    } else {
        mImpl->DrawVertices(kPrimTriangleList, mDescriptor);
    }
    mUsedBytes = 0;
    mPendingVertices = 0;
}

void TDrawCache::DrawAtOnce(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount) {
    // Batched geometry has to be drawn first to keep the drawing order, and because the copy below
    // starts at byte 0 and overwrites it. The pending counters stay at zero, so the next batch
    // reuses the same space.
    Flush();
    CopyIn(set, 0);
    TouchCurrentTexture();
    const TVertexSet copy(set.type, mVertexBuffer, set.count);
    mImpl->DrawVertices(kind, copy, indices, indexCount);
}

void TDrawCache::AddVertices(int kind, const TVertexSet& set) {
    if (!IsUsable(set, nullptr, 0)) return;
    SetVertexType(set.type);
    if (set.count > mCapacity || !mVertexBuffer) return;

    if (kind == kPrimTriangleList) {
        // Flush submits the whole batch as one kind of draw, so indexed and plain vertices cannot
        // share it. It reads mIndexed, hence the flag changes only afterwards.
        if (mIndexed) {
            Flush();
            mIndexed = false;
        }
        // The set is known to fit an empty buffer, so one flush makes enough room.
        if (mCapacity < mPendingVertices + set.count) Flush();
        mUsedBytes += CopyIn(set, mUsedBytes);
        mPendingVertices += set.count;
        mPending = true;
        return;
    }

    if (kind == kPrimTriangleFan && set.count == 4 && set.type == kVertexLit2d) {
        // A quad goes into the batch as two triangles, written in place.
        if (mCapacity < 6) return;
        if (mIndexed) {
            Flush();
            mIndexed = false;
        }
        if (mCapacity < mPendingVertices + 6) Flush();
        const TLitVert* quad = static_cast<const TLitVert*>(set.vertices);
        // The triangles 0, 1, 2 and 0, 2, 3 share corners 0 and 2, so four vertices become six,
        // the number the capacity checks above use.
        static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
        uint8_t* out = mVertexBuffer + mUsedBytes;
        for (int i = 0; i < 6; ++i)
            std::memcpy(out + i * sizeof(TLitVert), &quad[kOrder[i]], sizeof(TLitVert));
        RemapUV(out, 6);
        mUsedBytes += 6 * sizeof(TLitVert);
        mPendingVertices += 6;
        mPending = true;
        return;
    }

    DrawAtOnce(kind, set, nullptr, 0);
}

void TDrawCache::AddIndexedVertices(int kind, const TVertexSet& set, const uint16_t* indices,
                                    int indexCount) {
    if (!IsUsable(set, indices, indexCount)) return;
    SetVertexType(set.type);
    if (set.count > mCapacity || !mVertexBuffer) return;

    if (kind != kPrimTriangleList || indexCount > mIndexCapacity) {
        DrawAtOnce(kind, set, indices, indexCount);
        return;
    }

    if (!mIndexed) {
        Flush();
        mIndexed = true;
    }
    if (mCapacity < mPendingVertices + set.count || mIndexCapacity < mIndexCount + indexCount) Flush();

    uint16_t* out = mIndexBuffer + mIndexCount;
    // Read after the possible flush above, so a new batch starts at 0. With 100 vertices pending,
    // index 2 becomes 102; the sum stays below the capacity, at most 65535, and so fits 16 bits.
    const uint16_t base = static_cast<uint16_t>(mPendingVertices);
    for (int i = 0; i < indexCount; ++i) out[i] = static_cast<uint16_t>(indices[i] + base);
    mIndexCount += indexCount;

    mUsedBytes += CopyIn(set, mUsedBytes);
    mPendingVertices += set.count;
    mPending = true;
}

}  // namespace KS50
