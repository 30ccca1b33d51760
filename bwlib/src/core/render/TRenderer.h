#pragma once

#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <vector>

#include "core/foundation/TMatrix.h"
#include "core/foundation/TMutex.h"
#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/render/TFrameStatistics.h"
#include "core/render/TRenderTypes.h"

namespace KS50 {

class TDrawCache;
class TEffect;
class T2dEffect;
class TRendererImpl;
class TTexture;

// Everything the renderer remembers between calls. The draw cache keeps a
// pointer to it.
struct TRendererState {
    TRendererState() = default;
    TRendererState(const TRendererState&) = delete;
    TRendererState& operator=(const TRendererState&) = delete;

    // Frame time, frames per second and texture thrash, with the overlay's text.
    TFrameStatistics statistics;
    bool debugOverlay = false;

    // The texture most recently handed to ResolveTexture.
    boost::shared_ptr<TTexture> lastTexture;
    // What the pending batch samples (an atlas member's page, not the member).
    boost::shared_ptr<TTexture> boundImage;
    boost::shared_ptr<TTexture> screenCapture;
    // The open render target, so fills clamp to its size instead of the screen's.
    boost::shared_ptr<TTexture> renderTarget;

    std::vector<TRect> clipStack;
    std::vector<TRect> viewportStack;

    int32_t screenWidth = 0;
    int32_t screenHeight = 0;

    bool in2d = false;
    bool in3d = false;
    bool inDraw = false;
    bool inRenderTarget = false;
    // Frames begun (BeginDraw) since the renderer was made.
    uint64_t framesBegun = 0;

    bool fpsLine = true;
    // Whether the frames begun from now on are rasterized (SetFramesRasterized).
    bool framesRasterized = true;

    bool viewIsIdentity = false;
    bool worldIsIdentity = false;
    bool projection2dValid = false;
    bool fixed2dStateApplied = false;

    std::vector<TLight> lights;
    TVec4 ambientColor{0, 0, 0, -1};
    TMaterial material;

    TDrawCache* drawCache = nullptr;
    TMutex mutex;

    boost::shared_ptr<TEffect> effect;
    boost::shared_ptr<T2dEffect> effect2d;
};

// The one object every drawer goes through to reach the graphics hardware. It
// owns the state machine (frame, render target, 2D block), the effects, the
// clip and viewport stacks, the draw cache and the renderer mutex; its back
// end does the actual drawing. Main thread only, apart from GetMutex.
class TRenderer {
public:
    // Makes the back end when the renderer is built.
    using TBackendFactory = TRendererImpl* (*)();

    // Creates the renderer on first use.
    static TRenderer* GetInstance();
    // The renderer when it exists; never creates one.
    static TRenderer* PeekInstance();
    static void Destroy();
    // Used by the next GetInstance that builds a renderer; null means the back
    // end that draws nothing. Returns the factory set before.
    static TBackendFactory SetBackendFactory(TBackendFactory factory);
    // Called by Destroy, renderer and back end still alive, so holders of
    // graphics resources that outlive frames can drop them while the context
    // exists. Each hook is kept once.
    using TReleaseHook = void (*)();
    static void AddReleaseHook(TReleaseHook hook);

    TRenderer(const TRenderer&) = delete;
    TRenderer& operator=(const TRenderer&) = delete;

    // A frame holds the renderer mutex from a successful BeginDraw to EndDraw.
    bool BeginDraw();
    void EndDraw(bool flush);
    // Only between frames; targets do not nest. Holds the mutex until
    // EndRenderTarget when it succeeds.
    bool BeginRenderTarget(const boost::shared_ptr<TTexture>& texture);
    void EndRenderTarget();
    bool Begin2d();
    void End2d();
    bool IsIn2d() const;
    // 3D drawing inside a frame or render target: the caller sets the effects
    // and the world, view and projection matrices; the next Begin2d puts the
    // 2D state back.
    bool Begin3d();
    void End3d();
    bool IsDrawing() const;
    bool IsNotInRenderTarget() const;

    const boost::shared_ptr<T2dEffect>& Get2dEffect() const;
    boost::shared_ptr<TEffect> GetEffect() const;
    // Ignored inside a 2D block: 2D drawing always uses the 2D effect.
    void SetEffect(const boost::shared_ptr<TEffect>& effect);

    void DrawVertices(int kind, const TVertexSet& set);
    void DrawIndexedVertices(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount);
    // color: red, green, blue, alpha in 0..1. An empty target fills the
    // current screen or render target.
    void FillRect(const TRect& rect, const TVec4& color,
                  const boost::shared_ptr<TTexture>& target = boost::shared_ptr<TTexture>());

    // Loads the texture if needed and returns what can be bound for it (empty
    // for a texture that lives in main memory only); breaks the pending batch
    // when the image it samples changes.
    boost::shared_ptr<TTexture> ResolveTexture(const boost::shared_ptr<TTexture>& texture);

    void PushClipRect(const TRect& rect);
    // The bottom entry stays.
    void PopClipRect();
    // The zero rectangle while the stack is empty.
    TRect GetClipRect() const;
    int GetClipDepth() const;

    void PushViewport(const TRect& rect);
    // The bottom entry stays.
    void PopViewport();
    void SetViewport(const TRect& rect);
    TRect GetViewport() const;
    int GetViewportDepth() const;

    void SetWorldMatrix(const TMat4& m);
    void SetViewMatrix(const TMat4& m);
    void SetProjectionMatrix(const TMat4& m);
    // The pixel-exact projection of the current viewport.
    void SetOrthoProjection(float nearZ, float farZ);
    TMat4 GetWorldMatrix() const;
    TMat4 GetViewMatrix() const;
    TMat4 GetProjectionMatrix() const;
    void ClearDepthBuffer();

    // Used by 3D effects that have no ambient colour of their own.
    TVec4 GetAmbientColor() const;
    const std::vector<TLight>& GetLights() const;

    // "fps", "initcache", "width", "height"; every key but "initcache" is
    // then offered to the back end.
    void ApplySetting(const str& key, const str& value);
    int GetScreenWidth() const;
    int GetScreenHeight() const;
    bool IsFpsLineOn() const;

    // Returns the previous state of the debug overlay.
    bool ToggleDebugInfo();
    bool IsDebugInfoOn() const;
    const TFrameStatistics& GetFrameStatistics() const { return mState->statistics; }
    // Frames begun so far: draws recorded under an earlier count belong to a
    // frame the device has been given in full.
    uint64_t GetFramesBegun() const { return mState->framesBegun; }

    // A frame that nobody looks at (a check's frames between the ones it reads)
    // may leave its pixels out: every draw call still runs, the rasterizer
    // discards what they would cover. Applies from the next frame begun;
    // drawing into a texture is always rasterized.
    void SetFramesRasterized(bool rasterized) { mState->framesRasterized = rasterized; }
    bool AreFramesRasterized() const { return mState->framesRasterized; }

    // Takes only a texture of the screen's size; empty clears it.
    void SetScreenCaptureTexture(const boost::shared_ptr<TTexture>& texture);
    boost::shared_ptr<TTexture> GetScreenCaptureTexture() const;

    str LookupResource(const str& name);

    // Recursive; any thread may wait for it.
    TMutex* GetMutex();
    TRendererImpl* GetImpl() const { return mImpl; }
    TDrawCache* GetDrawCache() const;

private:
    TRenderer();
    ~TRenderer();

    void DrawPasses(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount, bool indexed);
    // Atlas members and animated textures share the image of an atlas page:
    // true when texture is one of them, with image set to that page (texture
    // may be replaced by the frame it shows).
    bool ResolveSharedImage(boost::shared_ptr<TTexture>& texture, boost::shared_ptr<TTexture>& image);
    void FillRenderTarget(const TRect& rect, const TVec4& color, const boost::shared_ptr<TTexture>& target);
    void FillTexture(const TRect& rect, const TVec4& color, const boost::shared_ptr<TTexture>& target);
    void FillTarget(const TRect& rect, const TVec4& color);
    void FlushCache();

    TRendererState* mState = nullptr;
    TRendererImpl* mImpl = nullptr;
};

// Pairs Begin2d with End2d only when the begin succeeded.
class T2dScope {
public:
    T2dScope() = default;
    T2dScope(const T2dScope&) = delete;
    T2dScope& operator=(const T2dScope&) = delete;
    // Ends the block if it is still open.
    ~T2dScope() { End(*this); }

    static bool Begin(T2dScope& scope);
    static void End(T2dScope& scope);

    bool IsOpen() const { return mBegun; }

private:
    bool mBegun = false;
};

}  // namespace KS50
