/*
 * Draws one masked texture, scaled up, over the play area and marks presses as handled. Initialize
 * must run before rendering, since it fetches the texture from the shared cache or makes and
 * caches it; without a texture rendering does nothing.
 */
#include "implementation/ImageOverlaySurface.h"

#include "core/foundation/LogLine.h"
#include "core/texture/TTexture.h"
#include "engine/core/Common.h"
#include "engine/visualitem/TextureCache.h"

namespace lantern_works {

namespace {

// The play area, above the HUD's band.
const int32_t kPlayWidth = 1024;
const int32_t kPlayHeight = 683;
const float kScale = 8.1f;

}  // namespace

ImageOverlaySurface::ImageOverlaySurface(const KS50::str& surfaceRoot) : BasicSurface(surfaceRoot) {}

ImageOverlaySurface::~ImageOverlaySurface() { overlayTexture.reset(); }

bool ImageOverlaySurface::IsKindOf(int32_t kind) const {
    return kind == SurfaceKind::kImageOverlaySurface || BasicSurface::IsKindOf(kind);
}

void ImageOverlaySurface::Initialize() {
    const KS50::str image = KS50::str::getFormatted("%soverlays_pr_zoominoverlay.jpg", surfaceRoot);
    const KS50::str mask = KS50::str::getFormatted("%soverlays_pr_zoominoverlay_alpha.png", surfaceRoot);
    // Both paths form the key, so surfaces with the same root share one texture and different
    // roots stay apart.
    const KS50::str key = image + mask;
    if (TextureCache::Contains(key)) {
        overlayTexture = TextureCache::Find(key);
        return;
    }
    overlayTexture = KS50::TTexture::GetMasked(image, mask);
    // A picture that cannot be made leaves the overlay empty: it draws nothing.
    if (!overlayTexture) {
        KS50::LogLine(
            KS50::str::getFormatted("The overlay %s cannot be made; the overlay stays empty", image));
        return;
    }
    if (overlayTexture->GetLoadState() == KS50::TAsset::kNotLoaded) overlayTexture->Load();
    TextureCache::Insert(key, overlayTexture);
}

void ImageOverlaySurface::RenderContent() {
    if (!overlayTexture) return;
    ScreenClip clip(0, 0, kPlayWidth, kPlayHeight);
    // The halves are integer divisions: the centre is 512, 341. At scale 8.1 a picture of 127 by
    // 85 already covers the 1024 by 683 area; the clip cuts off the rest.
    overlayTexture->Draw(float(kPlayWidth / 2), float(kPlayHeight / 2), 1.0f, kScale, 0.0f, 0);
}

void ImageOverlaySurface::OnMouseDown(const KS50::TPoint& /*point*/, bool& handled) {
    if (!handled) handled = true;
}

}  // namespace lantern_works
