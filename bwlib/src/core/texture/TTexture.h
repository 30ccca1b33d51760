#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/assets/TAsset.h"
#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/render/TDrawParams.h"

namespace KS50 {

// The one interface through which images are drawn. A texture is an asset:
// it has a name, a load state and a place in the asset cache. The kinds fill
// in the abstract operations; "loads first" below means a kind loads and waits
// when its load state is still kNotLoaded.
class TTexture : public TAsset {
public:
    KS50_CLASS_ID

    TTexture() = default;

    const char* GetClassName() const override { return "TTexture"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TTexture() override;
    void Unload() override {}
    void Reload() override {}
    bool DoLoad() override { return false; }

    // Draws the whole picture centred on (x, y), scaled, then turned by angle
    // (radians), inside a 2D block only.
    virtual void Draw(float x, float y, float alpha, float scale, float angle, int flags);
    virtual void DrawWithParams(const TDrawParams& params) = 0;
    // Copies source (the whole image when null) to (x, y) of destination.
    virtual void CopyTo(int x, int y, const TRect* source, boost::shared_ptr<TTexture> destination) = 0;
    // Modes: 0 read and write, 1 read, 2 write only. The pitch is in pixels.
    virtual bool Lock(uint32_t** pixels, int* pitch, int mode) = 0;
    virtual void Unlock() = 0;
    virtual bool IsLocked() const { return false; }
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    virtual str GetName() const = 0;
    // Kept in main memory only; cannot be drawn.
    virtual bool IsSlow() = 0;
    virtual bool IsRenderTarget() const = 0;
    virtual bool HasAlpha() = 0;
    virtual void Clear() = 0;
    virtual bool Save(const str& file, float quality) = 0;
    // Corners of the quad after the params' transform (top-left, top-right,
    // bottom-right, bottom-left before any flip) and, when uv is given, the
    // texture coordinates of the top-left and bottom-right corners relative to
    // the image.
    virtual void GetQuad(const TDrawParams& params, TVec2 corners[4], TVec2* uv);
    // Lies turned by 90 degrees in its source.
    virtual bool IsRotated() const { return false; }
    // May not be turned when packed into an atlas.
    virtual bool IsNoRotate() const { return false; }
    // out = (u offset, v offset, u scale, v scale) or, for an atlas member, its
    // uv rectangle; false when coordinates need no change.
    virtual bool GetUVTransform(float out[4], bool* rotated) const = 0;
    // Size of the storage holding the pixels; (0, 0) for kinds without one.
    virtual void GetStorageSize(int& width, int& height) {
        width = 0;
        height = 0;
    }
    // Called once the pixels are in place.
    virtual void OnLoaded() {}

    // Makes every flip of every quad exchange corners in place, as
    // TDrawParams::kFlipInPlace does. Process-wide, set before drawing starts.
    static void SetGlobalQuadMode(bool on = true);
    static bool GetGlobalQuadMode();

    // The texture cached under exactly name; empty when there is none or the
    // asset there is not a texture.
    static boost::shared_ptr<TTexture> FindTexture(const str& name);
    static boost::shared_ptr<TTexture> Find(const str& name);
    // The cached texture of that name, else a surface texture loaded from its
    // image file (queued to the loader). Empty when no image file is found.
    static boost::shared_ptr<TTexture> Get(const str& name);
    // The image with its alpha taken from mask's red channel.
    static boost::shared_ptr<TTexture> GetMasked(const str& name, const str& mask);
    // Largest side of a texture that is not slow.
    static int GetMaxSize() { return 2048; }

    // A blank surface texture, registered under its generated name and
    // cleared; kind as TSurfaceTexture::CreateBlank takes it.
    static boost::shared_ptr<TTexture> Create(int width, int height, bool alpha, int kind);
};

// Makes the asset manager's LoadAsset hand image files ("jpg", "png", "jp2",
// "pvr") to TTexture::Get.
void RegisterTextureCreators();

}  // namespace KS50
