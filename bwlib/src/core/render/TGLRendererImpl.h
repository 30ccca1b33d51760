#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TMatrix.h"
#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/render/TRendererImpl.h"

namespace KS50 {

class TFrameBuffer;
class TTexture;

// The back end on the fixed-function OpenGL pipeline. Rectangles arrive in
// the engine's top-left-origin pixels; OpenGL's window coordinates start at
// the bottom left, so a draw on the screen converts them just around itself,
// while a render target is drawn with a projection flipped in y, so that row
// 0 of a texture is the top row of its picture, as in loaded images.
//
// Every call needs the drawing thread's OpenGL context to be current.
class TGLRendererImpl : public TRendererImpl {
public:
    static constexpr int kTextureUnits = 8;

    TGLRendererImpl();
    ~TGLRendererImpl() override;
    TGLRendererImpl(const TGLRendererImpl&) = delete;
    TGLRendererImpl& operator=(const TGLRendererImpl&) = delete;

    // The renderer's factory.
    static TRendererImpl* Create();
    // The one back end while it lives, else null.
    static TGLRendererImpl* GetInstance();

    bool BeginFrame() override;
    void Flush(bool flush) override;
    // With true, copies the finished frame into the renderer's screen-capture
    // texture, if one is set, and clears it.
    void EndFrame(bool flush) override;
    bool Begin2dState() override;
    void End2dState() override {}

    void SetBlendMode(int mode) override;
    void SetColorWrite(bool on) override;
    void SetAlphaWrite(bool on) override;
    void SetAlphaRef(uint8_t reference) override;
    void SetCullMode(int mode) override;
    void SetDepthTest(bool on) override;
    void SetDepthWrite(bool on) override;
    void SetShadeModel(int model) override;
    void SetFilter(int filter) override { mFilter = filter; }
    void SetWrap(int wrapS, int wrapT, int unit) override;
    void SetMaterial(const TMaterial& material) override;
    void SetAmbient(const TVec4& color) override;
    void SetLight(int index, const TLight* light) override;

    void SetTexture(const boost::shared_ptr<TTexture>& texture) override { mTexture = texture; }
    boost::shared_ptr<TTexture> GetTexture() const override { return mTexture; }
    void SetToonTexture(const boost::shared_ptr<TTexture>& texture) override { mToonTexture = texture; }

    void SetWorld(const TMat4& m) override;
    void SetView(const TMat4& m) override;
    void SetProjection(const TMat4& m) override;
    TMat4 GetWorld() const override { return mWorld; }
    TMat4 GetView() const override { return mView; }
    TMat4 GetProjection() const override { return mProjection; }
    void SetOrtho(float nearZ, float farZ) override;

    void SetScissor(const TRect& r) override;
    void SetViewport(const TRect& r) override;
    TRect GetViewport() const override { return mViewport; }
    void ClearDepth() override;

    bool BeginRenderTarget(const boost::shared_ptr<TTexture>& texture) override;
    void EndRenderTarget() override;

    void DrawVertices(int kind, const TVertexSet& set, const uint16_t* indices = nullptr,
                      int indexCount = 0) override;
    // Fills the inclusive rectangle: (10, 10, 19, 19) covers 10 x 10 pixels.
    void FillRect(int left, int top, int right, int bottom, const TVec4& color,
                  const boost::shared_ptr<TTexture>& texture) override;

    void ApplySetting(const str&, const str&) override {}
    str LookupResource(const str&) override { return str(); }

    // The calling thread's render-target stack, made on first use, and its
    // release (the loader thread's context set-up and release use these).
    TFrameBuffer& GetThreadState();
    void ReleaseThreadState();

    // Toon shading needs a ramp texture set too; inking draws outlines after
    // every draw. Nothing in the engine switches them on yet.
    void SetToonShading(bool on) { mToonShading = on; }
    void SetInking(bool on) { mInking = on; }
    void SetInkColor(const TVec4& color) { mInkColor = color; }
    void SetInkLineWidth(float width) { mInkLineWidth = width; }

    TRect GetScissor() const { return mScissor; }
    boost::shared_ptr<TTexture> GetRenderTarget() const { return mRenderTarget; }
    int GetBlendMode() const { return mBlendMode; }
    // The render target's size, else the current display mode's.
    void GetTargetSize(int& width, int& height) const;

private:
    // Binds the current texture on unit 0 with the recorded filter and the
    // wraps of every unit; false when nothing was bound.
    bool BindCurrentTexture();
    void LoadModelView();
    void LoadProjection();
    // The window height the screen conversions flip against.
    int GetScreenHeight() const;
    // r in top-left pixels flipped to OpenGL's bottom-left window coordinates
    // and cut to the screen, as a rectangle.
    TRect ToWindow(const TRect& r, int screenWidth, int screenHeight) const;
    void CaptureScreen();

    bool mInking = false;
    bool mToonShading = false;
    TVec4 mInkColor{0, 0, 0, 1};
    float mInkLineWidth = 3.0f;
    boost::shared_ptr<TTexture> mToonTexture;
    TRect mScissor;
    boost::shared_ptr<TTexture> mRenderTarget;
    boost::shared_ptr<TTexture> mTexture;
    int32_t mBlendMode = 0;
    int32_t mFilter = 1;
    int32_t mWrapS[kTextureUnits] = {};
    int32_t mWrapT[kTextureUnits] = {};
    TMat4 mWorld;
    TMat4 mView;
    TMat4 mProjection;
    TRect mViewport;
    // Screen-space depth range, kept far first.
    float mDepthFar = 1.0f;
    float mDepthNear = -1.0f;
};

}  // namespace KS50
