#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/texture/TTexture.h"
#include "core/texture/TTextureData.h"

namespace KS50 {

class TMutex;

// An image held in a texture storage: decoded from an image file or created
// blank (render targets, atlas pages, scratch textures). Owns its storage.
class TSurfaceTexture : public TTexture {
public:
    KS50_CLASS_ID

    // Kinds of CreateBlank.
    enum : int {
        kBlankPlain = 0,
        kBlankRenderTarget = 1,
        kBlank40 = 2,
        kBlankSlow = 3,
        kBlankNoReload = 4,
        kBlankNoReload40 = 5,
    };

    TSurfaceTexture();
    ~TSurfaceTexture() override;

    const char* GetClassName() const override { return "TSurfaceTexture"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    void Unload() override;
    void Reload() override;
    bool DoLoad() override;

    void DrawWithParams(const TDrawParams& params) override;
    void CopyTo(int x, int y, const TRect* source, boost::shared_ptr<TTexture> destination) override;
    bool Lock(uint32_t** pixels, int* pitch, int mode) override;
    void Unlock() override;
    bool IsLocked() const override;
    int GetWidth() override;
    int GetHeight() override;
    str GetName() const override;
    bool IsSlow() override;
    bool IsRenderTarget() const override;
    bool HasAlpha() override;
    void Clear() override;
    bool Save(const str& file, float quality) override;
    bool IsNoRotate() const override;
    bool GetUVTransform(float out[4], bool* rotated) const override;
    void GetStorageSize(int& width, int& height) override;
    void OnLoaded() override {}

    // A blank texture of width x height in load state 1; empty when the
    // storage cannot be made. kind is one of kBlank...
    static boost::shared_ptr<TSurfaceTexture> CreateBlank(int width, int height, bool alpha, int kind,
                                                          bool noRegister, bool clear);
    // A new texture with a fresh storage, registered under name unless
    // noRegister. An empty name becomes "<address>:tex:r", also in the
    // caller's string.
    static boost::shared_ptr<TSurfaceTexture> Create(str& name, bool noRegister);
    // The texture itself when it is a surface texture, a proxy's source
    // looked up the same way, else empty.
    static boost::shared_ptr<TSurfaceTexture> FindSurfaceTexture(const boost::shared_ptr<TTexture>& texture);
    static TSurfaceTexture* FindSurfaceTexture(TTexture* texture);

    // The texture cached under name when it is a surface texture; otherwise a
    // new one registered under the full name (no aliases) and queued for
    // loading, unless the options hold "noqueue". With wait, empty when the
    // load failed. Empty when no image file is found for name.
    static boost::shared_ptr<TSurfaceTexture> GetOrLoad(const str& name, bool wait);
    // A texture whose alpha comes from the red channel of mask, cached under
    // name + "?mask=" + mask. Without wait it loads at its first use.
    static boost::shared_ptr<TSurfaceTexture> GetOrLoadMasked(const str& name, const str& mask, bool wait);
    // The image file for name, its options kept: name itself when it exists
    // with an image extension, else the first of name + ".pvr", ".jpg",
    // ".png", ".jp2" that exists. Empty when none does.
    static str FindFile(const str& name);
    // Frees decoded pixels with the release routine of the codec that reads
    // fileName's kind.
    static void ReleasePixels(const str& fileName, uint8_t* pixels);
    // Decodes the named image (options after "?" applied to the flags) and
    // its mask, if any, into storage.
    static bool LoadFromName(TTextureData* storage, const char* name, const char* mask);

    // Sets or clears the uv-scale flag and the scales from image and storage sizes.
    void UpdateUVScale();
    // Decodes the image named by the storage's name and mask name into the storage.
    bool LoadFromName();

    TTextureData* GetStorage() const { return mStorage; }

private:
    void LoadIfNeeded();

    TTextureData* mStorage;
    // The renderer mutex a successful Lock holds until Unlock.
    TMutex* mLockMutex = nullptr;
};

}  // namespace KS50
