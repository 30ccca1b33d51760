/*
 * Presents a rectangle of another texture, possibly stored turned, as a texture of its own. Create
 * ties the proxy to its source and computes the rectangle as fractions of the source's storage
 * size. Drawing shifts coordinates into the source and hands the work to it, and without a source
 * it does nothing.
 */
#include "core/texture/TProxyTexture.h"

#include <boost/make_shared.hpp>
#include <utility>

#include "core/assets/TAssetManager.h"

namespace KS50 {

TProxyTexture::~TProxyTexture() = default;

bool TProxyTexture::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TProxyTexture>() || TTexture::IsKindOf(id);
}

bool TProxyTexture::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TProxyTexture>()) || TTexture::IsKindOf(id);
}

// For a turned region the sides swap: a 64 x 32 rectangle reports 32 x 64.
int TProxyTexture::GetWidth() { return mRotated ? mPixelRect.Height() : mPixelRect.Width(); }

int TProxyTexture::GetHeight() { return mRotated ? mPixelRect.Width() : mPixelRect.Height(); }

bool TProxyTexture::IsSlow() { return mSource && mSource->IsSlow(); }

bool TProxyTexture::IsRenderTarget() const { return mSource && mSource->IsRenderTarget(); }

bool TProxyTexture::HasAlpha() { return mSource && mSource->HasAlpha(); }

void TProxyTexture::GetQuad(const TDrawParams& params, TVec2 corners[4], TVec2* uv) {
    if (!mRotated) {
        TTexture::GetQuad(params, corners, uv);
        return;
    }
    TDrawParams turned = params;
    turned.flags |= TDrawParams::kSourceRotated;
    TTexture::GetQuad(turned, corners, uv);
}

bool TProxyTexture::GetUVTransform(float out[4], bool* rotated) const {
    for (int i = 0; i < 4; ++i) out[i] = mUVRect[i];
    if (rotated) *rotated = mRotated;
    return true;
}

void TProxyTexture::DrawWithParams(const TDrawParams& params) {
    if (!mSource) return;
    TDrawParams p = params;
    if (p.flags & TDrawParams::kUseSourceRect) {
        TRect& r = p.sourceRect;
        if (mRotated) {
            // The caller's rectangle follows the proxy's upright axes, so a turned region swaps
            // them before the offset is added. With mPixelRect starting at (100, 50), (2, 3, 10,
            // 20) becomes (3, 2, 20, 10) and then (103, 52, 120, 60).
            std::swap(r.left, r.top);
            std::swap(r.right, r.bottom);
        }
        r.left += mPixelRect.left;
        r.right += mPixelRect.left;
        r.top += mPixelRect.top;
        r.bottom += mPixelRect.top;
    } else {
        p.sourceRect = mPixelRect;
    }
    if (mRotated) p.flags |= TDrawParams::kSourceRotated;
    p.flags |= TDrawParams::kUseSourceRect;
    mSource->DrawWithParams(p);
}

boost::shared_ptr<TTexture> TProxyTexture::Create(const str& name, const TRect& pixelRect,
                                                  boost::shared_ptr<TTexture> source, bool rotated) {
    if (!source) return boost::shared_ptr<TTexture>();
    boost::shared_ptr<TProxyTexture> proxy = boost::make_shared<TProxyTexture>();
    const int options = name.find('?');
    // Looks from the '?' onward, so a texture named norotate.png does not set it.
    proxy->mNoRotate = options >= 0 && name.find(str("norotate"), 0, options) >= 0;

    proxy->mSource = source;
    int sw = 0, sh = 0;
    source->GetStorageSize(sw, sh);
    // A source without a storage size gives plain coordinates, not infinities.
    const float fw = sw > 0 ? float(sw) : 0.0f;
    const float fh = sh > 0 ? float(sh) : 0.0f;
    proxy->mPixelRect = pixelRect;
    proxy->mUVRect[0] = fw > 0 ? float(pixelRect.left) / fw : 0.0f;
    proxy->mUVRect[1] = fh > 0 ? float(pixelRect.top) / fh : 0.0f;
    // The last two entries are sizes, not far edges: a region 64 wide starting at 128 in a
    // 256-wide storage gives 0.5 and 0.25.
    proxy->mUVRect[2] = fw > 0 ? float(pixelRect.Width()) / fw : 0.0f;
    proxy->mUVRect[3] = fh > 0 ? float(pixelRect.Height()) / fh : 0.0f;
    proxy->mRotated = rotated;

    if (TAssetManager* manager = TAssetManager::GetInstance()) manager->RegisterAsset(name, proxy, true);
    proxy->mName = name;
    proxy->SetLoadState(kLoaded);
    return proxy;
}

}  // namespace KS50
