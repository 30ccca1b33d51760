#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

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
//
// The back end remembers what it last set in OpenGL and calls OpenGL only for
// what changes, so that setting the same state for every sprite costs
// nothing; it never reads state back while drawing. A frame or a render
// target begins with that memory cleared: between frames others may change
// the context, or the host may replace it. Between frames the scissor box,
// viewport and matrices are the engine's own again and no buffer object is
// bound. Each batch's vertices stream through one buffer object in their own
// layout; quads go as their four corners and a shared index list.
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

    void SetTexture(const boost::shared_ptr<TTexture>& texture) override {
        if (mTexture != texture) mTexture = texture;
    }
    boost::shared_ptr<TTexture> GetTexture() const override { return mTexture; }
    const TTexture* PeekTexture() const override { return mTexture.get(); }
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
    bool SamplesTextures() const override { return true; }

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
    static constexpr int32_t kUnknown = -1;

    // Which matrices OpenGL holds.
    enum : int32_t {
        kMatrixStored = 0,   // the stored projection; world x view
        kMatrixFlipped = 1,  // the stored projection flipped in y for a render target
        kMatrixOther = 2,    // a draw's or fill's own
    };

    // A box of OpenGL's: x, y, width, height.
    struct TBox {
        int32_t x = 0, y = 0, width = 0, height = 0;
        bool operator!=(const TBox& o) const {
            return x != o.x || y != o.y || width != o.width || height != o.height;
        }
    };

    // What OpenGL holds, as far as the back end knows; kUnknown (or false
    // for the known flags) until it sets it.
    struct TApplied {
        int32_t blendMode = kUnknown;
        int32_t alphaRef = kUnknown;
        int32_t scissorTest = kUnknown;
        int32_t cullMode = kUnknown;
        int32_t depthTest = kUnknown;
        int32_t depthWrite = kUnknown;
        int32_t shadeModel = kUnknown;
        int32_t lighting = kUnknown;
        int32_t texturing = kUnknown;
        bool colorMaskKnown = false;
        bool colorMask[4] = {true, true, true, true};
        bool textureKnown = false;
        uint32_t texture = 0;
        // Texture deletions seen when the binding was set: a deleted name may
        // come back for another texture.
        uint32_t textureDeletions = 0;
        int32_t wrapS[kTextureUnits];
        int32_t wrapT[kTextureUnits];
        bool arraysKnown = false;
        uint32_t arrays = 0;
        bool elementsKnown = false;
        uint32_t elements = 0;
        int32_t arrayLayout = kUnknown;
        bool scissorKnown = false;
        TBox scissor;
        bool viewportKnown = false;
        TBox viewport;
        int32_t projection = kUnknown;
        int32_t modelView = kUnknown;
        TApplied() {
            for (int i = 0; i < kTextureUnits; ++i) wrapS[i] = wrapT[i] = kUnknown;
        }
    };

    // Forgets what OpenGL holds, then UseCurrentContext.
    void ForgetAppliedState();
    // The first call after ForgetAppliedState takes the current context: one
    // of another share group gets a stream buffer of its own.
    void UseCurrentContext();
    // The current texture bound on unit 0 with the recorded filter and the
    // wraps of every unit, or texturing off when there is nothing to bind.
    void PrepareTexture();
    // Enables the arrays of the vertex type and streams the vertices into the
    // buffer, with quads > 0 as that many quads to draw from the shared quad
    // indices; kVertexNone switches every array off and unbinds the buffers.
    void PrepareArrays(int type, int stride, const uint8_t* vertices, int count, int quads);
    void ApplyEnabled(uint32_t cap, int32_t& applied, bool on);
    void ApplyColorMask(bool red, bool green, bool blue, bool alpha);
    // Red, green, blue, alpha.
    const bool* KnownColorMask();
    void ApplyDepthWrite(bool on);
    void ApplyScissorBox(const TBox& box);
    void ApplyViewportBox(const TBox& box);
    void ApplyMatrices(int32_t projection, int32_t modelView);
    // The boxes SetScissor and SetViewport give OpenGL for r.
    TBox ScissorBox(const TRect& r) const;
    TBox ViewportBox(const TRect& r) const;
    // The engine's own boxes and matrices, as between frames, and no buffer.
    void RestoreBetweenDraws();
    void LoadModelView();
    void LoadProjection();
    // The window height the screen conversions flip against.
    int GetScreenHeight() const;
    // r in top-left pixels flipped to OpenGL's bottom-left window coordinates
    // and cut to the screen, as a rectangle.
    TRect ToWindow(const TRect& r, int screenWidth, int screenHeight) const;
    void CaptureScreen();
    // Draws the 2D path's usual mixes of state once, with nothing reaching
    // the screen; see the definition.
    void WarmUpDrawStates();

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
    // The context whose draw states were warmed up.
    void* mWarmContext = nullptr;
    int32_t mWrapS[kTextureUnits] = {};
    int32_t mWrapT[kTextureUnits] = {};
    TMat4 mWorld;
    TMat4 mView;
    TMat4 mProjection;
    TRect mViewport;
    // Screen-space depth range, kept far first.
    float mDepthFar = 1.0f;
    float mDepthNear = -1.0f;

    TApplied mApplied;
    // Set once a context is in use (its identity, or this back end's when
    // the host tells none); null after ForgetAppliedState.
    void* mContext = nullptr;
    // The stream buffer, the shared quad indices and the context they were
    // made in.
    uint32_t mStreamBuffer = 0;
    uint32_t mQuadIndexBuffer = 0;
    void* mBufferContext = nullptr;
    // Colours can be read as stored (0xAARRGGBB words are blue, green, red,
    // alpha bytes); otherwise they are converted on their way to the buffer.
    bool mBgraColors = false;
    // A batch's vertices on their way to the buffer when they are changed first.
    std::vector<uint8_t> mStaging;
};

}  // namespace KS50
