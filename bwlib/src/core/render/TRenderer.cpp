/*
 * Turns drawing calls into batches for a back end and keeps the state that decides which calls are
 * accepted. A frame or render target is opened first, then a 2D or 3D block inside it; a draw then
 * runs the passes of the current effect, and each pass resolves its texture and either fills the
 * draw cache or draws by itself. Changes to matrices, viewport, clipping or effect flush the cache
 * first, so pending vertices are drawn under the state they were built for. Flags in the shared
 * state record which parts of the 2D setup still hold, and Begin2d restores the rest.
 */
#include "core/render/TRenderer.h"

#include <algorithm>
#include <atomic>

#include "core/assets/TAsset.h"
#include "core/assets/TLoader.h"
#include "core/foundation/LogLine.h"
#include "core/render/TDrawCache.h"
#include "core/render/TEffect.h"
#include "core/render/TNullRendererImpl.h"
#include "core/render/TRendererImpl.h"
#include "core/render/TTextureTracker.h"
#include "core/texture/TAnimatedTexture.h"
#include "core/texture/TProxyTexture.h"
#include "core/texture/TTexture.h"

namespace KS50 {

namespace {

// Loaded (or loading) and with storage the back end can draw from.
bool IsReadyToDraw(TTexture& texture) {
    return texture.GetLoadState() != TAsset::kNotLoaded && !texture.IsSlow();
}

// Written on the main thread; the loader's wait reads it through the
// gfx-null query from whichever thread waits.
std::atomic<TRenderer*> gInstance{nullptr};
std::atomic<TRenderer::TBackendFactory> gBackendFactory{nullptr};

TRendererImpl* MakeNullBackend() { return new TNullRendererImpl(); }

// On the heap so that a Destroy run late in the exit still finds it.
std::vector<TRenderer::TReleaseHook>& ReleaseHooks() {
    static std::vector<TRenderer::TReleaseHook>* const hooks = new std::vector<TRenderer::TReleaseHook>();
    return *hooks;
}

// A back end that draws nothing uploads nothing either, so waiting for a
// load on its behalf would be pointless.
bool IsGfxNull() {
    // Peeks at the pointer instead of calling GetInstance, so a loader thread that asks cannot
    // create a renderer; while there is none, the answer is false.
    TRenderer* renderer = gInstance.load();
    return renderer && renderer->LookupResource("gfxnull") == "1";
}

}  // namespace

// The pointer is published only after the constructor returns, so a back end factory must not call
// GetInstance: it would find null and build another renderer. The loader gets the mutex and the
// query last, when a finished renderer stands behind both.
TRenderer* TRenderer::GetInstance() {
    TRenderer* renderer = gInstance.load();
    if (renderer) return renderer;
    renderer = new TRenderer();
    gInstance.store(renderer);
    TLoader::SetRenderLock(&renderer->mState->mutex);
    TLoader::SetGfxNullQuery(&IsGfxNull);
    return renderer;
}

TRenderer* TRenderer::PeekInstance() { return gInstance.load(); }

// Hooks and tracker run first, while GetInstance still returns this renderer. Then the loader
// loses its pointers, the global pointer is cleared, and the object goes last. A hook added by
// another hook waits for the next Destroy; the list is not emptied, so the same hooks run again
// when a later renderer is destroyed.
void TRenderer::Destroy() {
    TRenderer* renderer = gInstance.load();
    if (!renderer) return;
    // A copy: a hook may add another.
    const std::vector<TReleaseHook> hooks = ReleaseHooks();
    for (TReleaseHook hook : hooks) hook();
    // Before the back end goes.
    TTextureTracker::GetInstance()->Reset();
    TLoader::SetGfxNullQuery(nullptr);
    // The loader was given the address of a mutex inside the renderer's state, which the delete
    // below frees.
    TLoader::SetRenderLock(nullptr);
    gInstance.store(nullptr);
    delete renderer;
}

TRenderer::TBackendFactory TRenderer::SetBackendFactory(TBackendFactory factory) {
    return gBackendFactory.exchange(factory);
}

void TRenderer::AddReleaseHook(TReleaseHook hook) {
    std::vector<TReleaseHook>& hooks = ReleaseHooks();
    // A null hook is dropped here because Destroy calls the entries unchecked.
    if (hook && std::find(hooks.begin(), hooks.end(), hook) == hooks.end()) hooks.push_back(hook);
}

TRenderer::TRenderer() {
    mState = new TRendererState();
    TBackendFactory factory = gBackendFactory.load();
    mImpl = factory ? factory() : nullptr;
    // From here until the destructor mImpl is not null, which lets the other methods call it
    // unchecked. Having no factory is a valid choice and stays silent; only a factory that returns
    // null is logged.
    if (!mImpl) {
        if (factory) LogLine("TRenderer: the back end could not be made; nothing will be drawn");
        mImpl = MakeNullBackend();
    }
    // The cache is given both pointers, so the state and the back end have to exist by now.
    mState->drawCache = new TDrawCache(mState, mImpl);
    mState->effect2d = boost::static_pointer_cast<T2dEffect>(T2dEffect::Create());
}

TRenderer::~TRenderer() {
    // The back end may still refer to textures and effects of the state; the
    // state's own pointers die with it.
    delete mImpl;
    mImpl = nullptr;
    delete mState->drawCache;
    mState->drawCache = nullptr;
    delete mState;
    mState = nullptr;
}

void TRenderer::FlushCache() { mState->drawCache->Flush(); }

// ---------------------------------------------------------------------------
// Frame and target

bool TRenderer::BeginDraw() {
    TRendererState& s = *mState;
    if (s.inDraw && !s.inRenderTarget) {
        // A second hold would outlive the frame and lock the loader out for good.
        LogLine("BeginDraw called when already in BeginDraw state");
        return true;
    }
    TTextureTracker::GetInstance()->BeginFrame();
    // Taken before the back end starts and given back at once if BeginFrame refuses, so the mutex
    // stays held only when the caller gets true and owes an EndDraw.
    s.mutex.Lock(-1);
    s.inDraw = mImpl->BeginFrame();
    if (!s.inDraw) s.mutex.Unlock();
    if (s.inDraw) ++s.framesBegun;
    return s.inDraw;
}

void TRenderer::EndDraw(bool flush) {
    TRendererState& s = *mState;
    // Runs before the check, so a pending batch goes out even when no frame is open.
    FlushCache();
    if (!s.inDraw) {
        LogLine("EndDraw called when not in BeginDraw state");
        return;
    }
    s.statistics.EndFrame(TFrameStatistics::Now(),
                          static_cast<uint32_t>(TTextureTracker::GetInstance()->GetFrameTotal()), s.fpsLine);
    // Drawn before inDraw is cleared, since Begin2d refuses to open a block outside a frame or
    // render target.
    if (s.debugOverlay) {
        s.statistics.DrawOverlay(*this);
        // The overlay's text is still batched and belongs to this frame.
        FlushCache();
    }
    mImpl->Flush(flush);
    s.inDraw = false;
    s.mutex.Unlock();
    mImpl->EndFrame(flush);
}

bool TRenderer::BeginRenderTarget(const boost::shared_ptr<TTexture>& texture) {
    TRendererState& s = *mState;
    FlushCache();
    if (s.inDraw || s.inRenderTarget) return false;
    s.mutex.Lock(-1);
    // Already true while the back end works, because it may call back into the renderer, as the
    // null back end does to push a viewport and a clip rectangle. The real result replaces it
    // right after.
    s.inRenderTarget = true;
    const bool result = mImpl->BeginRenderTarget(texture);
    // An open target also counts as a frame: with inDraw set, a further BeginRenderTarget is
    // refused until EndRenderTarget clears both flags.
    s.inRenderTarget = s.inDraw = result;
    if (result) {
        s.renderTarget = texture;
    } else {
        s.mutex.Unlock();
    }
    ClearDepthBuffer();
    return s.inRenderTarget;
}

void TRenderer::EndRenderTarget() {
    TRendererState& s = *mState;
    FlushCache();
    if (!s.inRenderTarget) {
        // Popping the back end's target and unlocking would undo someone else's.
        LogLine("EndRenderTarget called when not in BeginRenderTarget state");
        return;
    }
    mImpl->EndRenderTarget();
    s.inRenderTarget = s.inDraw = false;
    s.renderTarget.reset();
    s.mutex.Unlock();
}

// Resets the 2D effect to its defaults, then repairs only those matrices and fixed states whose
// flags say they were disturbed. A second block after one that touched none of them skips all four
// repairs.
bool TRenderer::Begin2d() {
    TRendererState& s = *mState;
    if (s.in2d) {
        LogLine("Begin2d called when already in Begin2d state");
        return false;
    }
    if (s.in3d) {
        LogLine("Begin2d called when already in Begin3d state");
        return false;
    }
    if (!s.inDraw && !s.inRenderTarget) {
        LogLine("ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!");
        return false;
    }

    // Has to come before in2d is set, because SetEffect does nothing inside a 2D block.
    SetEffect(s.effect2d);
    T2dEffect& effect = *s.effect2d;
    effect.SetColorWrite(true);
    effect.SetAlphaWrite(true);
    effect.SetWrap(TBasicEffect::kWrapClamp, TBasicEffect::kWrapClamp);
    effect.SetBlendMode(TEffect::kBlendNormal);
    effect.SetFilter(TBasicEffect::kFilterLinear);
    // With depth test and depth writes off, 2D content is layered by draw order alone.
    effect.SetDepthTest(false);
    effect.SetDepthWrite(false);
    effect.SetCullMode(TEffect::kCullNone);

    if (!s.viewIsIdentity) {
        SetViewMatrix(TMat4());
        // Set after the call, because SetViewMatrix itself clears the flag. The world and
        // projection flags below need the same order.
        s.viewIsIdentity = true;
    }
    if (!s.worldIsIdentity) {
        SetWorldMatrix(TMat4());
        s.worldIsIdentity = true;
    }
    if (!s.fixed2dStateApplied) {
        mImpl->Begin2dState();
        s.fixed2dStateApplied = true;
    }
    s.in2d = true;
    if (!s.projection2dValid) {
        SetOrthoProjection(0.0f, 1.0f);
        s.projection2dValid = true;
    }
    return true;
}

// Does not flush unless a matrix has to be restored. What is still batched goes out with a later
// flush, at the latest in EndDraw or EndRenderTarget.
void TRenderer::End2d() {
    TRendererState& s = *mState;
    if (!s.in2d) {
        LogLine("End2d called when not in Begin2d state");
        return;
    }
    if (!s.inDraw && !s.inRenderTarget) LogLine("ERROR: Calling End2d after EndDraw or EndRenderTarget!");
    mImpl->End2dState();
    // Someone changed a matrix inside the block; the setters clear the flags
    // again, so the next Begin2d restores them.
    if (!s.viewIsIdentity) SetViewMatrix(TMat4());
    if (!s.worldIsIdentity) SetWorldMatrix(TMat4());
    s.in2d = false;
}

bool TRenderer::IsIn2d() const { return mState->in2d; }

bool TRenderer::Begin3d() {
    TRendererState& s = *mState;
    if (s.in3d) {
        LogLine("Begin3d called when already in Begin3d state");
        return false;
    }
    if (s.in2d) {
        LogLine("Begin3d called when already in Begin2d state");
        return false;
    }
    if (!s.inDraw && !s.inRenderTarget) {
        LogLine("ERROR: Calling Begin3d outside of a BeginDraw or BeginRenderTarget block!");
        return false;
    }
    // 3D effects change culling and lighting behind the 2D state's back.
    s.fixed2dStateApplied = false;
    s.in3d = true;
    return true;
}

void TRenderer::End3d() {
    TRendererState& s = *mState;
    if (!s.in3d) {
        LogLine("End3d called when not in Begin3d state");
        return;
    }
    // The pending 3D batch goes out while the caller's 3D state still applies, before a 2D block
    // can change it.
    FlushCache();
    s.in3d = false;
}

bool TRenderer::IsDrawing() const { return mState->inDraw || mState->inRenderTarget; }

bool TRenderer::IsNotInRenderTarget() const { return !mState->inRenderTarget; }

// ---------------------------------------------------------------------------
// Effects and drawing

const boost::shared_ptr<T2dEffect>& TRenderer::Get2dEffect() const { return mState->effect2d; }

boost::shared_ptr<TEffect> TRenderer::GetEffect() const { return mState->effect; }

void TRenderer::SetEffect(const boost::shared_ptr<TEffect>& effect) {
    TRendererState& s = *mState;
    if (s.in2d) return;
    // Setting the same effect again keeps the batch; a different one flushes it first, so its
    // vertices are drawn with the effect they were added under.
    if (effect == s.effect) return;
    FlushCache();
    s.effect = effect;
}

void TRenderer::DrawVertices(int kind, const TVertexSet& set) {
    if (!mState->in2d && !mState->in3d) {
        LogLine("DrawVertices called when not in Begin2d or Begin3d state");
        return;
    }
    DrawPasses(kind, set, nullptr, 0, false);
}

void TRenderer::DrawIndexedVertices(int kind, const TVertexSet& set, const uint16_t* indices,
                                    int indexCount) {
    if (!mState->in2d && !mState->in3d) {
        LogLine("DrawIndexedVertices called when not in Begin2d or Begin3d state");
        return;
    }
    DrawPasses(kind, set, indices, indexCount, true);
}

// Runs the effect and the chain behind it, one pass per effect. Apply decides how a pass reaches
// the device: on true the vertices go into the draw cache, on false the effect's own Draw takes
// them. With no effect set, nothing is drawn.
void TRenderer::DrawPasses(int kind, const TVertexSet& set, const uint16_t* indices, int indexCount,
                           bool indexed) {
    // Held for the whole loop: a pass may set another effect while it draws.
    const boost::shared_ptr<TEffect> first = mState->effect;
    if (!first) return;
    TDrawCache& cache = *mState->drawCache;
    // Vertices batched under the old settings of the effect must be drawn before Apply brings in
    // the new ones.
    if (first->HasChanged()) cache.Flush();

    TEffect* pass = first.get();
    while (pass) {
        // Resolution flushes before the back end learns the new texture, so
        // the pending batch is drawn with the texture it was built for.
        const TTexture* texture = pass->PeekTexture();
        // Compares raw pointers to spare the reference count. An animated texture does not match
        // here, because lastTexture holds the frame it resolved to; it takes the other branch on
        // each draw, and that is how a change of frame is noticed.
        if (texture && texture == mState->lastTexture.get() && IsReadyToDraw(*mState->lastTexture)) {
            // Sprite after sprite of one picture: no reference taken or dropped.
            mImpl->SetTexture(mState->lastTexture);
        } else {
            mImpl->SetTexture(ResolveTexture(pass->GetTexture()));
        }
        if (pass->Apply(mImpl, this)) {
            if (indexed) {
                cache.AddIndexedVertices(kind, set, indices, indexCount);
            } else {
                cache.AddVertices(kind, set);
            }
        } else {
            pass->Draw(this, kind, set, indexed ? indices : nullptr, indexed ? indexCount : 0);
        }
        // The chain must end in null or lead back to its first effect, since only a return to the
        // first one is recognised as the end of a loop.
        TEffect* next = pass->GetNext().get();
        // A chain that loops back to its start has run all its passes.
        if (next == first.get()) next = nullptr;
        // A pass has to reach the device before the next one changes the state. The last pass
        // stays in the cache, so draws with a single-pass effect can go on filling one batch.
        if (next) cache.Flush();
        pass = next;
    }
}

// Tracks two things: lastTexture is what was resolved last, boundImage is what the batch samples.
// Going from member A to member B of page P moves lastTexture but keeps the batch, because
// boundImage stays P. A plain texture after that flushes and becomes boundImage itself, and so
// does P when it is requested directly.
boost::shared_ptr<TTexture> TRenderer::ResolveTexture(const boost::shared_ptr<TTexture>& requested) {
    TRendererState& s = *mState;
    // Sprite after sprite of one picture: nothing to load, nothing to break.
    if (requested && requested == s.lastTexture && IsReadyToDraw(*requested)) return requested;
    boost::shared_ptr<TTexture> texture = requested;
    if (texture && texture->GetLoadState() == TAsset::kNotLoaded) texture->Load();
    if (texture && texture->IsSlow()) texture.reset();
    // Empty is remembered like a texture: after one request that resolved to empty, the next
    // returns here without a flush.
    if (texture == s.lastTexture) return texture;

    boost::shared_ptr<TTexture> image;
    if (ResolveSharedImage(texture, image)) {
        if (image != s.boundImage) {
            FlushCache();
            s.boundImage = image;
        }
    } else {
        FlushCache();
        s.boundImage = texture;
    }
    s.lastTexture = texture;
    return texture;
}

bool TRenderer::ResolveSharedImage(boost::shared_ptr<TTexture>& texture, boost::shared_ptr<TTexture>& image) {
    if (!texture) return false;
    if (const boost::shared_ptr<TProxyTexture> member = TAsset::GetCast<TProxyTexture>(texture)) {
        image = member->GetSource();
        return true;
    }
    const boost::shared_ptr<TAnimatedTexture> animated = TAsset::GetCast<TAnimatedTexture>(texture);
    if (!animated) return false;
    // The frames of one image are members of one page, so a change of frame
    // keeps the batch.
    const boost::shared_ptr<TProxyTexture> frame =
        TAsset::GetCast<TProxyTexture>(animated->GetCurrentFrameTexture());
    // A current frame that is not an atlas member leaves both texture and image empty. The result
    // is still true, so the caller ends up binding nothing instead of treating the animation as a
    // plain texture.
    texture = frame;
    image = frame ? frame->GetSource() : boost::shared_ptr<TTexture>();
    return true;
}

void TRenderer::FillRect(const TRect& rect, const TVec4& color, const boost::shared_ptr<TTexture>& target) {
    // Fills go straight to the back end and bypass the draw cache, so the batch has to go out
    // first; otherwise earlier draws would land on top of the fill.
    FlushCache();
    if (target && target->IsRenderTarget()) {
        FillRenderTarget(rect, color, target);
        return;
    }
    if (target) {
        FillTexture(rect, color, target);
    } else {
        FillTarget(rect, color);
    }
    // Makes the next Begin2d set the orthographic projection again, whatever the back end did to
    // it during the fill.
    mState->projection2dValid = false;
}

// Opens the target and calls FillRect again with an empty texture, which now means the open
// target. The viewport starts at 0, 0, so rect keeps its texture coordinates. Inside a frame or
// another target BeginRenderTarget refuses; the fill is then logged and skipped, and the pops run
// all the same.
void TRenderer::FillRenderTarget(const TRect& rect, const TVec4& color,
                                 const boost::shared_ptr<TTexture>& target) {
    const TRect whole(0, 0, target->GetWidth(), target->GetHeight());
    PushViewport(whole);
    PushClipRect(whole);
    if (BeginRenderTarget(target)) {
        FillRect(rect, color, boost::shared_ptr<TTexture>());
        EndRenderTarget();
    } else {
        LogLine("Attempt to draw to a render target texture with FillRect, and BeginRenderTarget() failed");
    }
    PopClipRect();
    PopViewport();
}

void TRenderer::FillTexture(const TRect& rect, const TVec4& color,
                            const boost::shared_ptr<TTexture>& target) {
    const int w = target->GetWidth();
    const int h = target->GetHeight();
    // A quick way out for rectangles wholly outside. One that only touches the edge, such as left
    // == w, gets past this test, is clamped to left w and right w, and is dropped as empty below.
    if (rect.left > w || rect.top > h || rect.right < 0 || rect.bottom < 0) return;
    const TRect r(std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, w),
                  std::min(rect.bottom, h));
    // The back end's fill includes its right and bottom edges, so an empty
    // rectangle would still colour a line.
    if (r.IsEmpty()) return;
    mImpl->FillRect(r.left, r.top, r.right, r.bottom, color, target);
}

// Takes rect relative to the viewport and cuts it to the viewport and then to the target. With a
// viewport of 10, 10, 110, 110 on a 100 by 100 screen, the rectangle 0, 0, 200, 20 moves to 10,
// 10, 210, 30, is cut to 10, 10, 110, 30 and then to 10, 10, 100, 30, and reaches the back end as
// 10, 10, 99, 29.
void TRenderer::FillTarget(const TRect& rect, const TVec4& color) {
    const TRendererState& s = *mState;
    const TRect viewport = GetViewport();
    TRect r(rect.left + viewport.left, rect.top + viewport.top, rect.right + viewport.left,
            rect.bottom + viewport.top);
    r = TRect::Intersection(r, viewport);
    int w = s.screenWidth;
    int h = s.screenHeight;
    if (s.inRenderTarget && s.renderTarget) {
        w = s.renderTarget->GetWidth();
        h = s.renderTarget->GetHeight();
    }
    if (r.left > w || r.top > h || r.right < 0 || r.bottom < 0) return;
    r = TRect(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, w), std::min(r.bottom, h));
    if (r.IsEmpty()) return;
    // The back end's screen fill includes its right and bottom edges; the
    // rectangle here is half-open like every engine rectangle.
    mImpl->FillRect(r.left, r.top, r.right - 1, r.bottom - 1, color, boost::shared_ptr<TTexture>());
}

// ---------------------------------------------------------------------------
// Clipping, viewport and matrices

void TRenderer::PushClipRect(const TRect& rect) {
    // The scissor acts when a batch is drawn, not when it is built, so pending vertices must go
    // out under the old rectangle.
    FlushCache();
    mState->clipStack.push_back(rect);
    mImpl->SetScissor(rect);
}

void TRenderer::PopClipRect() {
    std::vector<TRect>& stack = mState->clipStack;
    if (stack.size() < 2) return;
    FlushCache();
    stack.pop_back();
    mImpl->SetScissor(stack.back());
}

TRect TRenderer::GetClipRect() const {
    const std::vector<TRect>& stack = mState->clipStack;
    return stack.empty() ? TRect() : stack.back();
}

int TRenderer::GetClipDepth() const { return static_cast<int>(mState->clipStack.size()); }

// Replaces the top entry, or makes the first one. A new rectangle flushes the batch and
// invalidates the 2D projection, which depends on the viewport. An equal one keeps both, though
// the back end is still told.
void TRenderer::SetViewport(const TRect& rect) {
    TRendererState& s = *mState;
    if (s.viewportStack.empty()) {
        s.viewportStack.push_back(rect);
        s.projection2dValid = false;
        FlushCache();
    } else if (s.viewportStack.back() != rect) {
        s.projection2dValid = false;
        FlushCache();
        s.viewportStack.back() = rect;
    }
    mImpl->SetViewport(rect);
}

void TRenderer::PushViewport(const TRect& rect) {
    // The copy of the current viewport is replaced by rect at once, leaving
    // the current one below it.
    mState->viewportStack.push_back(mImpl->GetViewport());
    SetViewport(rect);
}

void TRenderer::PopViewport() {
    std::vector<TRect>& stack = mState->viewportStack;
    if (stack.size() < 2) return;
    // Goes through SetViewport so that the batch is flushed and the 2D projection invalidated only
    // if the two entries differ. The stack [A, B] becomes [A, A] here, and the pop leaves [A].
    SetViewport(stack[stack.size() - 2]);
    stack.pop_back();
}

TRect TRenderer::GetViewport() const { return mImpl->GetViewport(); }

int TRenderer::GetViewportDepth() const { return static_cast<int>(mState->viewportStack.size()); }

void TRenderer::SetWorldMatrix(const TMat4& m) {
    FlushCache();
    // Cleared even when m is the identity; only Begin2d sets the flag, after it has put the
    // identity there itself.
    mState->worldIsIdentity = false;
    mImpl->SetWorld(m);
}

void TRenderer::SetViewMatrix(const TMat4& m) {
    FlushCache();
    mState->viewIsIdentity = false;
    mImpl->SetView(m);
}

void TRenderer::SetProjectionMatrix(const TMat4& m) {
    FlushCache();
    mState->projection2dValid = false;
    mImpl->SetProjection(m);
}

void TRenderer::SetOrthoProjection(float nearZ, float farZ) {
    FlushCache();
    // Cleared here too, because a caller may ask for another depth range than the 0 to 1 of
    // Begin2d, which sets the flag again after its own call.
    mState->projection2dValid = false;
    mImpl->SetOrtho(nearZ, farZ);
}

TMat4 TRenderer::GetWorldMatrix() const { return mImpl->GetWorld(); }

TMat4 TRenderer::GetViewMatrix() const { return mImpl->GetView(); }

TMat4 TRenderer::GetProjectionMatrix() const { return mImpl->GetProjection(); }

void TRenderer::ClearDepthBuffer() {
    // Pending draws belong to the old depth contents, so they have to be drawn before these are
    // cleared.
    FlushCache();
    mImpl->ClearDepth();
}

TVec4 TRenderer::GetAmbientColor() const { return mState->ambientColor; }

const std::vector<TLight>& TRenderer::GetLights() const { return mState->lights; }

// ---------------------------------------------------------------------------
// Settings and the rest

void TRenderer::ApplySetting(const str& key, const str& value) {
    TRendererState& s = *mState;
    if (key == "initcache") {
        s.drawCache->Allocate();
        return;
    }
    if (key == "fps") {
        s.fpsLine = value.toInt() != 0;
    } else if (key == "width") {
        // Kept here to clamp fills and to check capture textures. The back end gets the same value
        // below for its own copy, from which the null back end works out its projection.
        s.screenWidth = value.toInt();
    } else if (key == "height") {
        s.screenHeight = value.toInt();
    }
    mImpl->ApplySetting(key, value);
}

int TRenderer::GetScreenWidth() const { return mState->screenWidth; }

int TRenderer::GetScreenHeight() const { return mState->screenHeight; }

bool TRenderer::IsFpsLineOn() const { return mState->fpsLine; }

bool TRenderer::ToggleDebugInfo() {
    const bool previous = mState->debugOverlay;
    mState->debugOverlay = !previous;
    return previous;
}

bool TRenderer::IsDebugInfoOn() const { return mState->debugOverlay; }

void TRenderer::SetScreenCaptureTexture(const boost::shared_ptr<TTexture>& texture) {
    TRendererState& s = *mState;
    // Only an empty pointer clears the capture. A texture that fails the check below is ignored,
    // and the previous one stays.
    if (!texture) {
        s.screenCapture.reset();
        return;
    }
    // Only a drawable texture the size of the screen can take a whole frame.
    if (texture->IsSlow() || texture->GetWidth() != s.screenWidth || texture->GetHeight() != s.screenHeight)
        return;
    s.screenCapture = texture;
}

boost::shared_ptr<TTexture> TRenderer::GetScreenCaptureTexture() const { return mState->screenCapture; }

str TRenderer::LookupResource(const str& name) { return mImpl->LookupResource(name); }

TMutex* TRenderer::GetMutex() { return &mState->mutex; }

TDrawCache* TRenderer::GetDrawCache() const { return mState->drawCache; }

// ---------------------------------------------------------------------------

bool T2dScope::Begin(T2dScope& scope) {
    TRenderer* renderer = TRenderer::GetInstance();
    // A scope already open stays open, or its End2d would be lost.
    const bool begun = renderer->Begin2d();
    scope.mBegun = scope.mBegun || begun;
    // Reports this call alone: a second Begin on an open scope returns false, since Begin2d
    // refuses to nest, while the scope itself stays open.
    return begun;
}

void T2dScope::End(T2dScope& scope) {
    if (!scope.mBegun) return;
    scope.mBegun = false;
    // Peeks, so a scope that outlives Destroy does not create a new renderer just to close a
    // block. With mBegun already cleared, the destructor does nothing after an explicit End.
    if (TRenderer* renderer = TRenderer::PeekInstance()) renderer->End2d();
}

}  // namespace KS50
