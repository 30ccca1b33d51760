#pragma once

#include <cstdint>

#include "core/render/TRenderTypes.h"

namespace KS50 {

struct TRendererState;
class TRendererImpl;

// Batches consecutive triangle lists (quads become triangle lists) that share
// all render state into one submission to the back end; other primitive kinds
// are drawn at once. The renderer flushes it whenever state changes. Vertices
// are copied in, and texture coordinates of textures that live inside a larger
// image are moved into that image's coordinates on the way.
class TDrawCache {
public:
    static constexpr uint32_t kVertexBufferBytes = 0x1C0000;
    static constexpr int kMaxVertices = 0xFFFF;
    static constexpr int kIndexBufferEntries = 0xFFFF;

    TDrawCache(TRendererState* state, TRendererImpl* impl);
    virtual ~TDrawCache();
    TDrawCache(const TDrawCache&) = delete;
    TDrawCache& operator=(const TDrawCache&) = delete;

    // Makes the buffers; until then every draw is dropped.
    void Allocate();
    // A change flushes the batch and recomputes the capacity.
    void SetVertexType(int type);
    void AddVertices(int kind, const TVertexSet& set);
    void AddIndexedVertices(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount);
    void Flush();

    // Whole vertices of the current type that fit in one batch.
    int GetCapacity() const { return mCapacity; }
    int GetVertexType() const { return mDescriptor.type; }
    bool IsPending() const { return mPending; }
    int GetPendingVertices() const { return mPendingVertices; }
    int GetIndexCount() const { return mIndexCount; }
    bool IsIndexed() const { return mIndexed; }
    bool IsAllocated() const { return mVertexBuffer != nullptr; }

private:
    // False (after logging) for sets that cannot be copied safely.
    bool IsUsable(const TVertexSet& set, const uint16_t* indices, int indexCount) const;
    // Copies to byte offset, remaps the copy; returns the bytes copied.
    uint32_t CopyIn(const TVertexSet& set, uint32_t offset);
    void RemapUV(uint8_t* first, int count) const;
    void TouchCurrentTexture();
    void DrawAtOnce(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount);

    TRendererState* mState;
    TRendererImpl* mImpl;
    uint8_t* mVertexBuffer = nullptr;
    uint32_t mBufferSize = 0;
    int32_t mVertexSize = 0;
    int32_t mCapacity = 0;
    uint32_t mUsedBytes = 0;
    bool mPending = false;
    int32_t mPendingVertices = 0;
    uint16_t* mIndexBuffer = nullptr;
    int32_t mIndexCapacity = 0;
    int32_t mIndexCount = 0;
    bool mIndexed = false;
    // Points at the vertex buffer; starts with no type so the first real one
    // takes effect.
    TVertexSet mDescriptor;
};

}  // namespace KS50
