#pragma once

#include <atomic>
#include <boost/shared_ptr.hpp>
#include <mutex>
#include <vector>

#include "core/anim/AnimationReaders.h"
#include "core/foundation/TRect.h"
#include "core/texture/TTexture.h"

namespace KS50 {

class TTask;

// A texture made of frames cut from one source image, as an animation
// description beside the image lists them. It shows one current frame at a
// time: drawing, size, locking and saving act on that frame's texture. Every
// frame is a proxy of the source image registered as "<name>[<index>]", so the
// atlas builder can replace frames one by one and the renderer batches the
// frames of one image together.
//
// The frame accessors load the texture first, waiting, while it is unloaded.
class TAnimatedTexture : public TTexture {
public:
    KS50_CLASS_ID

    explicit TAnimatedTexture(const str& name);
    ~TAnimatedTexture() override;

    const char* GetClassName() const override { return "TAnimatedTexture"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    void Unload() override;
    void Reload() override;
    bool DoLoad() override;

    void DrawWithParams(const TDrawParams& params) override;
    void CopyTo(int x, int y, const TRect* source, boost::shared_ptr<TTexture> destination) override;
    bool Lock(uint32_t** pixels, int* pitch, int mode) override;
    void Unlock() override;
    int GetWidth() override;
    int GetHeight() override;
    str GetName() const override { return mAssetName; }
    bool IsSlow() override;
    bool IsRenderTarget() const override;
    bool HasAlpha() override;
    void Clear() override;
    bool Save(const str& file, float quality) override;
    bool IsRotated() const override;
    bool IsNoRotate() const override { return mNoRotate; }
    bool GetUVTransform(float[4], bool*) const override { return false; }

    // The animated texture for name (a description file name, ".xml" may be
    // left out, with options after "?"): the cached one, or a new one queued
    // for loading ("proxyload": unloaded until first use). With wait it is
    // loaded on return. Empty when the description or a "mask=" file is missing.
    static boost::shared_ptr<TAnimatedTexture> Create(const str& name, bool wait = false);

    // -1 shows nothing; other indices outside the frames are ignored.
    void SetFrame(int index);
    int GetFrame() const { return mCurrentFrame.load(); }
    int GetFrameCount();
    // Loads the texture, and its source asset, now when they are unloaded.
    void EnsureLoaded();
    // (x, y, x + width, y + height) of the frame in the source image; the zero
    // rectangle for an index outside the frames.
    TRect GetFrameRect(int index);
    // The frame's registration point; (0, 0) for an index outside the frames.
    TPoint GetFrameOffset(int index);
    // The texture drawn for the current frame; empty when there is none.
    boost::shared_ptr<TTexture> GetCurrentFrameTexture();
    // Takes as frame textures whatever is registered as "<name>[<index>]" for
    // every frame, for frames that someone else (the atlas builder) made.
    void CollectFrameTextures();
    std::vector<boost::shared_ptr<TTexture>> GetFrameTextures();

    // A copy of what the description gave (frames, timelines, names).
    TAnimDescription GetDescription();
    boost::shared_ptr<TKeyFramedAnimation> GetTimeline(const str& name);
    str GetImageName();
    str GetMaskName();
    // The asset name's folder with its trailing separator; empty without one.
    str GetFolder();
    boost::shared_ptr<TTexture> GetSourceTexture();
    bool IsKeepSurface() const { return mKeepSurface; }

    // An asset that this texture depends on: it is loaded along with the
    // texture, and unloading or reloading is then left to it.
    void SetSourceAsset(const boost::shared_ptr<TAsset>& asset);
    // A task that plays the animation, owned: taken off the platform task
    // list and deleted with the texture.
    void SetAnimationTask(TTask* task);

private:
    // What drawing and the size queries need of the current frame.
    struct TFrameInfo {
        int32_t width = 0;
        int32_t height = 0;
        int32_t regX = 0;
        int32_t regY = 0;
        bool hasTransform = false;
        TMat3 transform;
        float alpha = 1.0f;
    };

    // Reads the description file; non-empty overrides replace the image and
    // mask names it gives.
    bool LoadDescription(const str& imageOverride, const str& maskOverride);
    bool LoadImage();
    void BuildFrameTextures();
    // Swaps in frames; the old ones come back in frames.
    void ReplaceFrameTextures(std::vector<boost::shared_ptr<TTexture>>& frames);
    // The texture that Lock, Clear and Save act on.
    boost::shared_ptr<TTexture> PixelTexture();
    // The current frame and its texture; false when either is missing.
    bool CurrentFrame(TFrameInfo* frame, boost::shared_ptr<TTexture>* texture);
    bool HasOption(const char* option) const;
    str BaseName() const;

    const str mAssetName;
    // The "image=" option, applied on every load.
    str mImageOverride;
    bool mNoRotate = false;
    bool mKeepSurface = false;
    std::atomic<int> mCurrentFrame{0};
    std::atomic<bool> mHasAlpha{false};

    // Guards what a load replaces while others may read it.
    mutable std::mutex mMutex;
    TAnimDescription mDescription;
    str mFolder;
    std::vector<boost::shared_ptr<TTexture>> mFrameTextures;
    boost::shared_ptr<TAsset> mSourceAsset;
    boost::shared_ptr<TTexture> mSourceTexture;
    TTask* mTask = nullptr;
};

// Makes the asset manager's LoadAsset hand animation descriptions ("xml",
// "anm") to TAnimatedTexture::Create.
void RegisterAnimatedTextureCreators();

}  // namespace KS50
