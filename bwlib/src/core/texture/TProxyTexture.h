#pragma once

#include <boost/shared_ptr.hpp>

#include "core/foundation/TRect.h"
#include "core/texture/TTexture.h"

namespace KS50 {

// A rectangle of another texture (an atlas page), possibly lying turned by 90
// degrees in it.
class TProxyTexture : public TTexture {
public:
    KS50_CLASS_ID

    TProxyTexture() = default;
    ~TProxyTexture() override;

    const char* GetClassName() const override { return "TProxyTexture"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;

    void DrawWithParams(const TDrawParams& params) override;
    void CopyTo(int, int, const TRect*, boost::shared_ptr<TTexture>) override {}
    bool Lock(uint32_t**, int*, int) override { return false; }
    void Unlock() override {}
    int GetWidth() override;
    int GetHeight() override;
    str GetName() const override { return mName; }
    bool IsSlow() override;
    bool IsRenderTarget() const override;
    bool HasAlpha() override;
    void Clear() override {}
    bool Save(const str&, float) override { return false; }
    void GetQuad(const TDrawParams& params, TVec2 corners[4], TVec2* uv) override;
    bool IsRotated() const override { return mRotated; }
    bool IsNoRotate() const override { return mNoRotate; }
    bool GetUVTransform(float out[4], bool* rotated) const override;
    void OnLoaded() override {}

    // A proxy for pixelRect of source (in the source's pixels; for a rotated
    // member the turned rectangle), registered under name and its aliases.
    // Empty without a source.
    static boost::shared_ptr<TTexture> Create(const str& name, const TRect& pixelRect,
                                              boost::shared_ptr<TTexture> source, bool rotated);

    const boost::shared_ptr<TTexture>& GetSource() const { return mSource; }
    const TRect& GetPixelRect() const { return mPixelRect; }

private:
    boost::shared_ptr<TTexture> mSource;
    // left, top, width, height over the source's storage size.
    float mUVRect[4] = {0, 0, 0, 0};
    TRect mPixelRect;
    bool mRotated = false;
    bool mNoRotate = false;
    str mName;
};

}  // namespace KS50
