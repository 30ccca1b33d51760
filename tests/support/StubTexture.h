#pragma once

#include "core/texture/TTexture.h"

// A loaded texture of a fixed size whose every slot answers "nothing"; test
// and benchmark doubles override what they watch.
class StubTexture : public KS50::TTexture {
public:
    StubTexture(int width, int height) : mWidth(width), mHeight(height) { SetLoadState(kLoaded); }

    void DrawWithParams(const KS50::TDrawParams&) override {}
    void CopyTo(int, int, const KS50::TRect*, boost::shared_ptr<KS50::TTexture>) override {}
    bool Lock(uint32_t**, int*, int) override { return false; }
    void Unlock() override {}
    int GetWidth() override { return mWidth; }
    int GetHeight() override { return mHeight; }
    KS50::str GetName() const override { return KS50::str(); }
    bool IsSlow() override { return false; }
    bool IsRenderTarget() const override { return false; }
    bool HasAlpha() override { return true; }
    void Clear() override {}
    bool Save(const KS50::str&, float) override { return false; }
    bool GetUVTransform(float*, bool*) const override { return false; }

protected:
    int mWidth;
    int mHeight;
};
