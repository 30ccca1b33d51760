#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/window/TWindow.h"

namespace KS50 {

class TTexture;

// A window showing one texture at a scale, optionally mirrored or turned by
// a quarter turn; its size is the texture's. Scripts make it as "Bitmap";
// button states and slider thumbs are image windows too.
class TImage : public TWindow {
public:
    // The "Bitmap" creator: the screen bit set.
    static TWindow* Create();
    static TClassIdFn ClassId() { return AsClassId(&Create); }

    // screenBit sets kWindowScreen; image windows start opaque.
    explicit TImage(bool screenBit);
    const char* GetClassName() const override { return "TImage"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;
    ~TImage() override;
    // Reads "image", "mask", "scale", "alpha", "mipmap", "hflip", "vflip",
    // "rotate" and "autoscale", then the window's own keys, which may place
    // and size the window differently.
    void Init(TWindowStyle* style) override;
    void Draw() override;

    // With a texture, the window takes its size times the scale (rounded),
    // width and height exchanged when turned.
    void SetTexture(const boost::shared_ptr<TTexture>& texture, float scale);
    const boost::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
    float GetScale() const { return mScale; }
    // TDrawParams flags: kFlipX | kFlipInPlace for "hflip", kFlipY | kFlipInPlace for "vflip".
    void SetDrawFlags(uint32_t flags);
    uint32_t GetDrawFlags() const { return mDrawFlags; }
    void SetRotate(bool on);
    bool IsRotated() const { return mRotate; }
    void SetAlpha(float alpha) { mAlpha = alpha; }

    static constexpr uint32_t kHorizontalFlip = 0x11;
    static constexpr uint32_t kVerticalFlip = 0x12;

private:
    void SizeToTexture();

    boost::shared_ptr<TTexture> mTexture;
    float mScale = 1.0f;
    float mAlpha = 1.0f;
    uint32_t mDrawFlags = 0;
    bool mRotate = false;
};

template <>
inline TClassIdFn ClassIdOf<TImage>() {
    return TImage::ClassId();
}

}  // namespace KS50
