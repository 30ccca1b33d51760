/*
 * Shows one texture as a window whose size follows the texture. Init builds the texture name from
 * the style and passes the texture to SetTexture, which stores it and has SizeToTexture compute
 * the window size from scale and rotation. Draw reads the same scale, rotation and flip flags, so
 * the setters that change them also invalidate the screen.
 */
#include "core/widgets/TImage.h"

#include <cmath>

#include "core/foundation/SaturatedCast.h"
#include "core/foundation/TPlatform.h"
#include "core/render/TDrawParams.h"
#include "core/render/TRenderer.h"
#include "core/texture/TTexture.h"
#include "core/window/TWindowStyle.h"

namespace KS50 {

namespace {

// The scale that fills the display's height, or failing that its width.
float AutoScale(TTexture& texture) {
    int width = 0;
    int height = 0;
    bool fullScreen = false;
    if (TPlatform* platform = TPlatform::GetInstance()) platform->GetDisplayMode(width, height, fullScreen);
    const int textureWidth = texture.GetWidth();
    const int textureHeight = texture.GetHeight();
    const float horizontal = textureWidth == 0 ? 1.0f : float(width) / float(textureWidth);
    if (textureHeight == 0) return horizontal;
    // On a 1024x768 display a 512x384 texture gets 768 / 384 = 2. An 800x1000 one gets 0.768 here,
    // which is not above 1, so the width decides: 1024 / 800 = 1.28. Without a platform the
    // display size stays 0, and so does the scale of a texture that has pixels.
    const float vertical = float(height) / float(textureHeight);
    return vertical > 1.0f ? vertical : horizontal;
}

}  // namespace

TWindow* TImage::Create() { return new TImage(true); }

TImage::TImage(bool screenBit) {
    AddConstructionFlags(kWindowOpaque);
    if (screenBit) AddConstructionFlags(kWindowScreen);
}

bool TImage::IsKindOf(TClassIdFn id) const { return id == ClassIdOf<TImage>() || TWindow::IsKindOf(id); }

bool TImage::IsKindOf(TClassIdInt id) const { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }

TImage::~TImage() = default;

void TImage::Init(TWindowStyle* style) {
    if (style) {
        str name = style->GetString("image", str());
        const str mask = style->GetString("mask", str());
        float scale = static_cast<float>(style->GetNumber("scale", 1.0));
        const bool alpha = style->GetBool("alpha", false);
        if (alpha) {
            // Options follow the name after a single question mark: "pic" with both keys becomes
            // "pic?alpha,mipmap,", and with mipmap alone "pic?mipmap,".
            name += str("?alpha,");
            RemoveFlags(kWindowOpaque);
        }
        if (style->GetBool("mipmap", false)) {
            if (!alpha) name += str("?");
            name += str("mipmap,");
        }
        boost::shared_ptr<TTexture> texture;
        if (mask.length() > 0 && name.length() > 0) {
            texture = TTexture::GetMasked(name, mask);
        } else if (name.length() > 0) {
            texture = TTexture::Get(name);
            if (texture && texture->HasAlpha()) RemoveFlags(kWindowOpaque);
        }
        if (scale == 1.0f && texture && style->GetBool("autoscale", false)) scale = AutoScale(*texture);
        uint32_t flags = 0;
        if (style->GetBool("hflip", false)) flags |= kHorizontalFlip;
        if (style->GetBool("vflip", false)) flags |= kVerticalFlip;
        // Set directly and before SetTexture, so the size is computed once and already with the
        // rotation.
        mDrawFlags = flags;
        mRotate = style->GetBool("rotate", false);
        SetTexture(texture, scale);
    }
    TWindow::Init(style);
}

void TImage::Draw() {
    if (!mTexture) return;
    T2dScope scope;
    if (!T2dScope::Begin(scope)) return;
    TDrawParams params(TVec2(0.0f, 0.0f), mAlpha, mScale, mDrawFlags | TDrawParams::kUseCenter);
    if (mRotate) {
        // Turned about its bottom left corner, which lands on the window's origin.
        params.center = TVec2(0.0f, float(mTexture->GetHeight()));
        // The quarter turn makes the picture as wide as the texture is high, which is the size
        // SizeToTexture sets.
        params.transform.Rotate(float(M_PI / 2));
    }
    mTexture->DrawWithParams(params);
}

void TImage::SetTexture(const boost::shared_ptr<TTexture>& texture, float scale) {
    mTexture = texture;
    mScale = scale;
    SizeToTexture();
    InvalidateScreen();
}

void TImage::SetDrawFlags(uint32_t flags) {
    mDrawFlags = flags;
    InvalidateScreen();
}

void TImage::SetRotate(bool on) {
    // Only a real change resizes, so repeating the current value keeps a size that was set from
    // elsewhere.
    if (on != mRotate) {
        mRotate = on;
        SizeToTexture();
    }
    InvalidateScreen();
}

void TImage::SizeToTexture() {
    if (!mTexture) return;
    // Adding 0.5 rounds to the nearest pixel: 33 at scale 0.5 gives 16.5 + 0.5 = 17.
    const int32_t width = SaturatedInt32(double(mTexture->GetWidth()) * mScale + 0.5);
    const int32_t height = SaturatedInt32(double(mTexture->GetHeight()) * mScale + 0.5);
    if (mRotate) {
        SetSize(height, width);
    } else {
        SetSize(width, height);
    }
}

}  // namespace KS50
