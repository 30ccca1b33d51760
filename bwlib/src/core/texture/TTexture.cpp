/*
 * Holds what textures have in common: turning draw parameters into a quad, and finding textures by
 * name. Draw packs its arguments and passes them to the virtual DrawWithParams, which can call
 * GetQuad for corners and uv. Get and GetMasked ask the asset manager first and fall back on
 * TSurfaceTexture to load the file. The quad mode is one switch shared by all textures.
 */
#include "core/texture/TTexture.h"

#include <atomic>
#include <utility>

#include "core/assets/TAssetManager.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TRenderer.h"
#include "core/texture/TSurfaceTexture.h"

namespace KS50 {

namespace {

// Atomic, so it can be switched on one thread while another is drawing.
std::atomic<bool> gGlobalQuadMode{false};

// a / b, or 0 for an empty extent, so a picture without an image gets plain
// coordinates instead of infinities.
float Ratio(float a, int b) { return b != 0 ? a / float(b) : 0.0f; }

}  // namespace

TTexture::~TTexture() = default;

bool TTexture::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TTexture>() || TAsset::IsKindOf(id); }

bool TTexture::IsKindOf(TClassIdInt id) const {
    return id == AsClassIdInt(ClassIdOf<TTexture>()) || TAsset::IsKindOf(id);
}

void TTexture::Draw(float x, float y, float alpha, float scale, float angle, int flags) {
    // Without a renderer there is no 2D block to draw into, and none is made here.
    TRenderer* renderer = TRenderer::PeekInstance();
    if (!renderer || !renderer->IsIn2d()) return;

    TDrawParams params(TVec2(x, y), alpha, scale, uint32_t(flags));
    // Read at each call; when on, it forces blend mode 0 in place of the default.
    if (GetBoolSetting("fixdrawsprite")) params.blendMode = 0;
    params.transform.Rotate(angle);
    DrawWithParams(params);
}

// Steps run in a fixed order: size, origin, flips, then the transform. Without a centre a 100 x 50
// picture spans (-50, -25) to (50, 25) about the origin.
void TTexture::GetQuad(const TDrawParams& params, TVec2 corners[4], TVec2* uv) {
    const uint32_t flags = params.flags;

    float l = 0, t = 0, r = 0, b = 0, w = 0, h = 0;
    if (flags & TDrawParams::kUseSourceRect) {
        const TRect& source = params.sourceRect;
        l = float(source.left);
        t = float(source.top);
        r = float(source.right);
        b = float(source.bottom);
        w = r - l;
        h = b - t;
        // The source lies turned, so its sides change places: 30 x 80 in the texture is drawn 80 x
        // 30. The corner order below starts one corner further on for the same reason.
        if (flags & TDrawParams::kSourceRotated) std::swap(w, h);
    } else {
        r = w = float(GetWidth());
        b = h = float(GetHeight());
    }

    const TVec2 o = (flags & TDrawParams::kUseCenter) ? -params.center : TVec2(-w / 2, -h / 2);
    if (flags & TDrawParams::kSourceRotated) {
        corners[0] = o + TVec2(w, 0);
        corners[1] = o + TVec2(w, h);
        corners[2] = o + TVec2(0, h);
        corners[3] = o;
    } else {
        corners[0] = o;
        corners[1] = o + TVec2(w, 0);
        corners[2] = o + TVec2(w, h);
        corners[3] = o + TVec2(0, h);
    }

    if ((flags & TDrawParams::kFlipInPlace) || gGlobalQuadMode.load(std::memory_order_relaxed)) {
        // The picture flips within its own rectangle.
        if (flags & TDrawParams::kFlipY) {
            // Opposite corners differ in both x and y in either corner order, so swapping between
            // them flips turned sources too.
            std::swap(corners[0].y, corners[2].y);
            std::swap(corners[1].y, corners[3].y);
        }
        if (flags & TDrawParams::kFlipX) {
            std::swap(corners[0].x, corners[2].x);
            std::swap(corners[1].x, corners[3].x);
        }
    } else {
        // The picture mirrors about the transform's origin.
        for (int i = 0; i < 4; ++i) {
            // With the centre at (0, 0), a picture from x 0 to 100 lands at -100 to 0.
            if (flags & TDrawParams::kFlipY) corners[i].y = -corners[i].y;
            if (flags & TDrawParams::kFlipX) corners[i].x = -corners[i].x;
        }
    }

    for (int i = 0; i < 4; ++i) corners[i] = params.transform.Transform(corners[i]);

    if (uv) {
        const int width = GetWidth();
        const int height = GetHeight();
        // Fractions of the picture's size: 100 to 200 in a width of 400 gives 0.25 to 0.5.
        uv[0] = TVec2(Ratio(l, width), Ratio(t, height));
        uv[1] = TVec2(Ratio(r, width), Ratio(b, height));
    }
}

void TTexture::SetGlobalQuadMode(bool on) { gGlobalQuadMode.store(on); }

bool TTexture::GetGlobalQuadMode() { return gGlobalQuadMode.load(); }

boost::shared_ptr<TTexture> TTexture::FindTexture(const str& name) {
    TAssetManager* manager = TAssetManager::GetInstance();
    if (!manager) return boost::shared_ptr<TTexture>();
    return TAsset::GetCast<TTexture>(manager->FindAsset(name));
}

// Another kind of asset under the same name (a sound's alias, say) is not
// taken for a texture.
boost::shared_ptr<TTexture> TTexture::Find(const str& name) { return FindTexture(name); }

// Does not wait, so the texture returned may not be loaded yet.
boost::shared_ptr<TTexture> TTexture::Get(const str& name) {
    if (boost::shared_ptr<TTexture> found = Find(name)) return found;
    return TSurfaceTexture::GetOrLoad(name, false);
}

boost::shared_ptr<TTexture> TTexture::GetMasked(const str& name, const str& mask) {
    // This dotted name differs from the "?mask=" key, which GetOrLoadMasked looks up itself.
    if (boost::shared_ptr<TTexture> found = Find(name + str(".") + mask)) return found;
    return TSurfaceTexture::GetOrLoadMasked(name, mask, false);
}

namespace {

boost::shared_ptr<TAsset> CreateTextureAsset(const str& name) { return TTexture::Get(name); }

}  // namespace

void RegisterTextureCreators() {
    // Extensions are given without the dot, and all four share one creator.
    for (const char* extension : {"jpg", "png", "jp2", "pvr"})
        TAssetManager::RegisterCreator(extension, &CreateTextureAsset);
}

}  // namespace KS50
