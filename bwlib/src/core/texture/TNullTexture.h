/*
 * Declares a texture that can be used like any other but has no pixels: sizes are zero, the name
 * is empty, and draws, copies and clears are ignored.
 */
#pragma once

#include <boost/shared_ptr.hpp>

#include "core/texture/TTexture.h"

namespace KS50 {

// A placeholder texture whose operations do nothing; it never loads.
class TNullTexture : public TTexture {
public:
    KS50_CLASS_ID

    TNullTexture() = default;
    ~TNullTexture() override;

    // One shared instance, made on first use.
    static boost::shared_ptr<TNullTexture> GetInstance();

    const char* GetClassName() const override { return "TNullTexture"; }
    bool IsKindOf(TClassIdFn id) const override;
    bool IsKindOf(TClassIdInt id) const override;

    void DrawWithParams(const TDrawParams&) override {}
    void CopyTo(int, int, const TRect*, boost::shared_ptr<TTexture>) override {}
    // Returns without writing the pixel pointer or the pitch, so a caller must check the result
    // before using either.
    bool Lock(uint32_t**, int*, int) override { return false; }
    void Unlock() override {}
    int GetWidth() override { return 0; }
    int GetHeight() override { return 0; }
    str GetName() const override { return str(); }
    bool IsSlow() override { return false; }
    bool IsRenderTarget() const override { return false; }
    bool HasAlpha() override { return false; }
    void Clear() override {}
    bool Save(const str&, float) override { return false; }
    bool IsNoRotate() const override { return true; }
    // Leaves both outputs untouched, whereas TProxyTexture fills them and returns true.
    bool GetUVTransform(float[4], bool*) const override { return false; }
};

}  // namespace KS50
