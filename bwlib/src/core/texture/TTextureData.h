#pragma once

#include <atomic>
#include <cstdint>

#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"

namespace KS50 {

class TTexture;

// Storage flag bits (the texture kinds give them their meaning).
enum : uint32_t {
    kTexFlagUVScaled = 0x1,
    kTexFlagRenderTarget = 0x2,
    kTexFlagAlpha = 0x4,
    kTexFlagAlphaFromImage = 0x8,
    kTexFlagMipmap = 0x10,
    kTexFlagSlow = 0x20,
    kTexFlagBlank40 = 0x40,
    kTexFlagNoReload = 0x80,
    kTexFlagBlank = 0x100,
    kTexFlagLocked = 0x200,
    kTexFlagNoRotate = 0x400,
    kTexFlagDefault = 0x800,
};

// The pixels behind a surface texture: a hardware texture or, for a "slow"
// texture, plain memory. Pixels are 0xAARRGGBB words, rows top first, a row
// being the storage width long.
class TTextureData {
public:
    TTextureData() = default;
    virtual ~TTextureData() = default;
    TTextureData(const TTextureData&) = delete;
    TTextureData& operator=(const TTextureData&) = delete;

    virtual void Hook2() {}
    virtual void Hook3() {}
    virtual bool Upload(int width, int height, const uint32_t* pixels) = 0;
    virtual bool Create(int width, int height, bool clear) = 0;
    // Copies the source rectangle (default: the whole picture) to (x, y) of the
    // destination texture; no destination means the screen.
    virtual void CopyTo(int x, int y, const TRect* source, TTexture* destination) = 0;
    virtual void Clear() = 0;
    virtual bool Lock(uint32_t** pixels, int* pitch, int mode) = 0;
    virtual void Unlock() = 0;
    virtual void Hook10() {}
    virtual bool LoadPvr(const str& colorFile, const str& alphaFile);
    // colour: red, green, blue, alpha in 0..1.
    virtual void FillRect(int left, int top, int right, int bottom, const TVec4& color) = 0;

    str mName;
    str mSecondName;
    // Atomic: the main thread asks the size of a picture the loader thread is
    // still filling in, and sees 0 until it is set.
    std::atomic<int32_t> mWidth{0};
    std::atomic<int32_t> mHeight{0};
    uint32_t mStorageWidth = 0;
    uint32_t mStorageHeight = 0;
    void* mKeptPixels = nullptr;
    float mUOffset = 0;
    float mVOffset = 0;
    float mUScale = 1.0f;
    float mVScale = 1.0f;
    uint32_t mFlags = kTexFlagDefault;
};

}  // namespace KS50
