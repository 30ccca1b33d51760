#include "core/texture/TSurfaceTexture.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cstdint>

#include "core/assets/TAssetManager.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TBwTLS.h"
#include "core/foundation/TMutex.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TEffect.h"
#include "core/render/TRenderer.h"
#include "core/texture/TGLTextureData.h"
#include "core/texture/TProxyTexture.h"

namespace KS50 {

namespace {

// The name a texture made without one is cached under.
str GeneratedName(const void* texture) {
    return str::sprintf("%lx:tex:r", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(texture)));
}

// "softwaretextureculling", read at the first draw and kept.
bool SoftwareCulling() {
    static const bool culling = GetBoolSetting("softwaretextureculling");
    return culling;
}

bool IsOutsideClip(const TLitVert vertices[4], TRenderer* renderer) {
    const TRect clip = renderer->GetClipRect();
    if (clip.left >= clip.right) return false;
    const TRect viewport = renderer->GetViewport();
    float minX = vertices[0].position.x, maxX = minX;
    float minY = vertices[0].position.y, maxY = minY;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, vertices[i].position.x);
        maxX = std::max(maxX, vertices[i].position.x);
        minY = std::min(minY, vertices[i].position.y);
        maxY = std::max(maxY, vertices[i].position.y);
    }
    const float vx = float(viewport.left);
    const float vy = float(viewport.top);
    return minX > float(clip.right) - vx || maxX < float(clip.left) - vx || minY > float(clip.bottom) - vy ||
           maxY < float(clip.top) - vy;
}

}  // namespace

TSurfaceTexture::TSurfaceTexture() : mStorage(new TGLTextureData()) {}

TSurfaceTexture::~TSurfaceTexture() {
    // The renderer mutex a lock holds would otherwise stay taken for good.
    if (IsLocked()) Unlock();
    if (mStorage->mName.byteLength() == 0) {
        if (TAssetManager* manager = TAssetManager::GetInstance())
            manager->UnregisterAsset(GeneratedName(this));
    }
    delete mStorage;
    mStorage = nullptr;
}

bool TSurfaceTexture::IsKindOf(TClassIdFn id) const {
    return id == ClassIdOf<TSurfaceTexture>() || TTexture::IsKindOf(id);
}

bool TSurfaceTexture::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TSurfaceTexture>()) || TTexture::IsKindOf(id);
}

void TSurfaceTexture::LoadIfNeeded() {
    if (GetLoadState() == kNotLoaded) Load();
}

void TSurfaceTexture::Unload() {
    if (mStorage) mStorage->Hook2();
}

void TSurfaceTexture::Reload() {
    if (!mStorage) return;
    mStorage->Hook3();
    if ((mStorage->mFlags & kTexFlagNoReload) || mStorage->mName.byteLength() == 0) return;
    QueueLoad(false);
}

bool TSurfaceTexture::DoLoad() {
    if (!LoadFromName()) return false;
    UpdateUVScale();
    OnLoaded();
    return true;
}

bool TSurfaceTexture::LoadFromName() {
    LogLine(str::sprintf("TSurfaceTexture: no image loader for %s", GetName().c_str()));
    return false;
}

bool TSurfaceTexture::Save(const str& file, float quality) {
    (void)quality;
    LogLine(str::sprintf("TSurfaceTexture: cannot save %s", file.c_str()));
    return false;
}

void TSurfaceTexture::DrawWithParams(const TDrawParams& params) {
    LoadIfNeeded();
    TRenderer* renderer = TRenderer::PeekInstance();
    if (!mStorage || !renderer || !renderer->IsIn2d() || (mStorage->mFlags & kTexFlagSlow)) return;

    TVec2 corners[4];
    TVec2 uv[2];
    GetQuad(params, corners, uv);
    TLitVert vertices[4];
    BuildQuadVerticesAt(vertices, corners, uv, params.alpha,
                        TVec3(params.tint.x, params.tint.y, params.tint.z));

    if (SoftwareCulling() && IsOutsideClip(vertices, renderer)) return;

    const boost::shared_ptr<TAsset> self = weak_from_this().lock();
    boost::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
    if (!self || !effect) return;
    effect->SetTexture(boost::static_pointer_cast<TTexture>(self));
    const bool replaceBlend = params.blendMode != -1;
    const int previousBlend = effect->GetBlendMode();
    if (replaceBlend) effect->SetBlendMode(params.blendMode);
    renderer->DrawVertices(kPrimTriangleFan, TVertexSet(vertices, 4));
    if (replaceBlend) effect->SetBlendMode(previousBlend);
}

void TSurfaceTexture::CopyTo(int x, int y, const TRect* source, boost::shared_ptr<TTexture> destination) {
    LoadIfNeeded();
    if (!mStorage) return;
    TRenderer* renderer = TRenderer::GetInstance();
    TMutexLocker lock(renderer->GetMutex());

    const boost::shared_ptr<TSurfaceTexture> dest = FindSurfaceTexture(destination);
    // Copying onto something without pixels is not a copy to the screen.
    if (destination && !dest) return;
    if (renderer->IsDrawing() && GetCurrentThreadIndex() == 0) return;

    const int width = mStorage->mWidth;
    const int height = mStorage->mHeight;
    TRect rect(0, 0, width, height);
    if (source) {
        rect = TRect(std::max(source->left, 0), std::max(source->top, 0), std::min(source->right, width),
                     std::min(source->bottom, height));
    }
    if (x < 0) {
        rect.left -= x;
        x = 0;
    }
    if (y < 0) {
        rect.top -= y;
        y = 0;
    }
    if (dest) {
        const int destWidth = dest->GetWidth();
        const int destHeight = dest->GetHeight();
        if (destWidth < rect.right + x - rect.left) rect.right = rect.left + destWidth - x;
        if (destHeight < rect.bottom + y - rect.top) rect.bottom = rect.top + destHeight - y;
    }
    mStorage->CopyTo(x, y, &rect, dest.get());
}

bool TSurfaceTexture::Lock(uint32_t** pixels, int* pitch, int mode) {
    if (IsLocked()) return false;
    if (GetCurrentThreadIndex() == 0) LoadIfNeeded();
    if (!mStorage) return false;
    if ((mStorage->mFlags & kTexFlagRenderTarget) && mode != 1) return false;

    TMutex* mutex = TRenderer::GetInstance()->GetMutex();
    mutex->Lock(-1);
    if (mStorage->Lock(pixels, pitch, mode)) {
        mStorage->mFlags |= kTexFlagLocked;
        mLockMutex = mutex;
    } else {
        mStorage->mFlags &= ~uint32_t(kTexFlagLocked);
        mutex->Unlock();
    }
    return IsLocked();
}

void TSurfaceTexture::Unlock() {
    if (!IsLocked()) return;
    mStorage->mFlags &= ~uint32_t(kTexFlagLocked);
    mStorage->Unlock();
    TMutex* mutex = mLockMutex;
    mLockMutex = nullptr;
    // The renderer, and its mutex with it, may have gone since the lock.
    TRenderer* renderer = TRenderer::PeekInstance();
    if (mutex && renderer && renderer->GetMutex() == mutex) mutex->Unlock();
}

bool TSurfaceTexture::IsLocked() const { return mStorage && (mStorage->mFlags & kTexFlagLocked); }

int TSurfaceTexture::GetWidth() {
    if (!mStorage) return 0;
    if (mStorage->mWidth == 0) LoadIfNeeded();
    return mStorage->mWidth;
}

int TSurfaceTexture::GetHeight() {
    if (!mStorage) return 0;
    if (mStorage->mHeight == 0) LoadIfNeeded();
    return mStorage->mHeight;
}

str TSurfaceTexture::GetName() const { return mStorage ? mStorage->mName : str(); }

bool TSurfaceTexture::IsSlow() {
    LoadIfNeeded();
    return mStorage && (mStorage->mFlags & kTexFlagSlow);
}

bool TSurfaceTexture::IsRenderTarget() const { return mStorage && (mStorage->mFlags & kTexFlagRenderTarget); }

bool TSurfaceTexture::HasAlpha() {
    LoadIfNeeded();
    return mStorage && (mStorage->mFlags & kTexFlagAlpha);
}

void TSurfaceTexture::Clear() {
    LoadIfNeeded();
    if (!mStorage) return;
    const boost::shared_ptr<TAsset> self = weak_from_this().lock();
    if ((mStorage->mFlags & kTexFlagRenderTarget) && self) {
        TRenderer::GetInstance()->FillRect(
            TRect(0, 0, int(mStorage->mStorageWidth), int(mStorage->mStorageHeight)), TVec4(0, 0, 0, 0),
            boost::static_pointer_cast<TTexture>(self));
        return;
    }
    mStorage->Clear();
}

bool TSurfaceTexture::IsNoRotate() const { return mStorage && (mStorage->mFlags & kTexFlagNoRotate); }

bool TSurfaceTexture::GetUVTransform(float out[4], bool* rotated) const {
    if (!mStorage || !(mStorage->mFlags & kTexFlagUVScaled)) return false;
    out[0] = mStorage->mUOffset;
    out[1] = mStorage->mVOffset;
    out[2] = mStorage->mUScale;
    out[3] = mStorage->mVScale;
    if (rotated) *rotated = false;
    return true;
}

void TSurfaceTexture::GetStorageSize(int& width, int& height) {
    LoadIfNeeded();
    width = mStorage ? int(mStorage->mStorageWidth) : 0;
    height = mStorage ? int(mStorage->mStorageHeight) : 0;
}

void TSurfaceTexture::UpdateUVScale() {
    if (!mStorage) return;
    TTextureData& s = *mStorage;
    if (uint32_t(s.mWidth) == s.mStorageWidth && uint32_t(s.mHeight) == s.mStorageHeight) {
        s.mFlags &= ~uint32_t(kTexFlagUVScaled);
        return;
    }
    s.mFlags |= kTexFlagUVScaled;
    s.mUScale = s.mStorageWidth ? float(s.mWidth) / float(s.mStorageWidth) : 1.0f;
    s.mVScale = s.mStorageHeight ? float(s.mHeight) / float(s.mStorageHeight) : 1.0f;
}

boost::shared_ptr<TSurfaceTexture> TSurfaceTexture::Create(str& name, bool noRegister) {
    boost::shared_ptr<TSurfaceTexture> texture = boost::make_shared<TSurfaceTexture>();
    if (name.byteLength() == 0) {
        name = GeneratedName(texture.get());
    } else {
        texture->mStorage->mName = name;
    }
    if (!noRegister) {
        if (TAssetManager* manager = TAssetManager::GetInstance())
            manager->RegisterAsset(name, texture, false);
    }
    return texture;
}

boost::shared_ptr<TSurfaceTexture> TSurfaceTexture::CreateBlank(int width, int height, bool alpha, int kind,
                                                                bool noRegister, bool clear) {
    str name;
    boost::shared_ptr<TSurfaceTexture> texture = Create(name, noRegister);
    uint32_t& flags = texture->mStorage->mFlags;
    if (alpha) {
        flags |= kTexFlagAlpha;
    } else {
        flags &= ~uint32_t(kTexFlagAlpha);
    }
    flags |= kTexFlagBlank;
    switch (kind) {
        case kBlankRenderTarget:
            flags |= kTexFlagRenderTarget;
            break;
        case kBlank40:
            flags |= kTexFlagBlank40;
            break;
        case kBlankSlow:
            flags |= kTexFlagSlow;
            break;
        case kBlankNoReload:
            flags |= kTexFlagNoReload;
            break;
        case kBlankNoReload40:
            flags |= kTexFlagNoReload | kTexFlagBlank40;
            break;
        default:
            break;
    }
    if (!texture->mStorage->Create(width, height, clear)) return boost::shared_ptr<TSurfaceTexture>();
    texture->UpdateUVScale();
    texture->OnLoaded();
    texture->SetLoadState(kLoaded);
    return texture;
}

boost::shared_ptr<TSurfaceTexture> TSurfaceTexture::FindSurfaceTexture(
    const boost::shared_ptr<TTexture>& texture) {
    boost::shared_ptr<TTexture> current = texture;
    // Proxies of proxies are followed a few steps only, so a cycle cannot hang.
    for (int depth = 0; current && depth < 8; ++depth) {
        if (boost::shared_ptr<TSurfaceTexture> surface = TAsset::GetCast<TSurfaceTexture>(current))
            return surface;
        boost::shared_ptr<TProxyTexture> proxy = TAsset::GetCast<TProxyTexture>(current);
        if (!proxy) break;
        current = proxy->GetSource();
    }
    return boost::shared_ptr<TSurfaceTexture>();
}

TSurfaceTexture* TSurfaceTexture::FindSurfaceTexture(TTexture* texture) {
    TTexture* current = texture;
    for (int depth = 0; current && depth < 8; ++depth) {
        if (current->IsKindOf(ClassIdOf<TSurfaceTexture>())) return static_cast<TSurfaceTexture*>(current);
        if (!current->IsKindOf(ClassIdOf<TProxyTexture>())) break;
        current = static_cast<TProxyTexture*>(current)->GetSource().get();
    }
    return nullptr;
}

boost::shared_ptr<TTexture> TTexture::Create(int width, int height, bool alpha, int kind) {
    return TSurfaceTexture::CreateBlank(width, height, alpha, kind, false, true);
}

}  // namespace KS50
