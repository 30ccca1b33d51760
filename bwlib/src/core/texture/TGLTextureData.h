#pragma once

#include <cstdint>

#include "core/texture/TTextureData.h"

namespace KS50 {

// Texture storage on OpenGL: a texture name (possibly mipmapped, with a size
// padded for the hardware) or, for a slow texture, plain pixel memory.
// Uploads and read-backs use RGBA8 from BGRA with 8-8-8-8-reversed words.
class TGLTextureData : public TTextureData {
public:
    TGLTextureData();
    ~TGLTextureData() override;

    bool Upload(int width, int height, const uint32_t* pixels) override;
    bool Create(int width, int height, bool clear) override;
    void CopyTo(int x, int y, const TRect* source, TTexture* destination) override;
    void Clear() override;
    bool Lock(uint32_t** pixels, int* pitch, int mode) override;
    void Unlock() override;
    void FillRect(int left, int top, int right, int bottom, const TVec4& color) override;

    // Sampling parameters last set on the texture object (0: not known), so
    // that a draw sets only the ones that change.
    struct TSampling {
        int32_t minFilter = 0;
        int32_t magFilter = 0;
        int32_t wrapS = 0;
        int32_t wrapT = 0;
    };

    bool IsSlow() const { return (mFlags & kTexFlagSlow) != 0; }
    TSampling& GetSampling() { return mSampling; }
    // Texture names deleted so far in the process: a deleted name may be
    // given to the next texture made.
    static uint32_t GetDeletionCount();
    uint32_t GetTextureName() const { return mTextureName; }
    uint32_t* GetCpuPixels() const { return mCpuPixels; }

    // The overlap of two rectangles, or (-1, -1, -1, -1) when they do not overlap.
    static TRect Intersect(const TRect& a, const TRect& b);

private:
    // This texture as one quad at (x, y) of the current target, showing source
    // (clipToQuad: the scissor box is set to the quad).
    void DrawQuad(int x, int y, const TRect& source, bool clipToQuad);

    uint32_t mTextureName = 0;
    uint32_t* mLockBuffer = nullptr;
    uint32_t* mCpuPixels = nullptr;
    uint8_t mReserved = 0;
    int32_t mLockMode = 0;
    TSampling mSampling;
};

}  // namespace KS50
