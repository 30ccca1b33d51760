#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/render/TRendererImpl.h"

namespace KS50 {

// A back end that draws nothing but keeps what the renderer's logic reads
// back (viewport, scissor, matrices, current texture and render target), so
// the renderer runs unchanged without a graphics device. It answers the
// resource "gfxnull" with "1".
class TNullRendererImpl : public TRendererImpl {
public:
    TNullRendererImpl() = default;
    ~TNullRendererImpl() override = default;

    bool BeginFrame() override { return true; }
    void Flush(bool) override {}
    void EndFrame(bool) override {}
    bool Begin2dState() override { return true; }
    void End2dState() override {}

    void SetBlendMode(int mode) override { mBlendMode = mode; }
    void SetColorWrite(bool) override {}
    void SetAlphaWrite(bool) override {}
    void SetAlphaRef(uint8_t) override {}
    void SetCullMode(int) override {}
    void SetDepthTest(bool) override {}
    void SetDepthWrite(bool) override {}
    void SetShadeModel(int) override {}
    void SetFilter(int filter) override { mFilter = filter; }
    void SetWrap(int, int, int) override {}
    void SetMaterial(const TMaterial&) override {}
    void SetAmbient(const TVec4&) override {}
    void SetLight(int, const TLight*) override {}

    void SetTexture(const boost::shared_ptr<TTexture>& texture) override { mTexture = texture; }
    boost::shared_ptr<TTexture> GetTexture() const override { return mTexture; }
    const TTexture* PeekTexture() const override { return mTexture.get(); }
    void SetToonTexture(const boost::shared_ptr<TTexture>& texture) override { mToonTexture = texture; }

    void SetWorld(const TMat4& m) override { mWorld = m; }
    void SetView(const TMat4& m) override { mView = m; }
    void SetProjection(const TMat4& m) override { mProjection = m; }
    TMat4 GetWorld() const override { return mWorld; }
    TMat4 GetView() const override { return mView; }
    TMat4 GetProjection() const override { return mProjection; }
    void SetOrtho(float nearZ, float farZ) override;

    void SetScissor(const TRect& r) override { mScissor = r; }
    void SetViewport(const TRect& r) override { mViewport = r; }
    TRect GetViewport() const override { return mViewport; }
    void ClearDepth() override {}

    // Pushes a viewport and clip rectangle of the texture's size on the
    // renderer, as a drawing back end does; EndRenderTarget pops them.
    bool BeginRenderTarget(const boost::shared_ptr<TTexture>& texture) override;
    void EndRenderTarget() override;

    void DrawVertices(int kind, const TVertexSet& set, const uint16_t* indices = nullptr,
                      int indexCount = 0) override;
    void FillRect(int, int, int, int, const TVec4&, const boost::shared_ptr<TTexture>&) override {}

    // Takes the screen size from "width" and "height".
    void ApplySetting(const str& key, const str& value) override;
    str LookupResource(const str& name) override;

    TRect GetScissor() const { return mScissor; }
    boost::shared_ptr<TTexture> GetRenderTarget() const { return mRenderTarget; }
    // Draw submissions that would have reached the device.
    int64_t GetDrawCount() const { return mDrawCount; }
    void ResetDrawCount() { mDrawCount = 0; }
    // The render target's size, else the screen's.
    void GetTargetSize(int& width, int& height) const;

private:
    boost::shared_ptr<TTexture> mTexture;
    boost::shared_ptr<TTexture> mToonTexture;
    boost::shared_ptr<TTexture> mRenderTarget;
    TMat4 mWorld;
    TMat4 mView;
    TMat4 mProjection;
    TRect mViewport;
    TRect mScissor;
    int mBlendMode = 0;
    int mFilter = 1;
    int mScreenWidth = 0;
    int mScreenHeight = 0;
    int64_t mDrawCount = 0;
};

}  // namespace KS50
