/*
 * Takes the picture a transition draws, reports its end and makes transitions by name. For the
 * picture, the surface's own drawing is sent into a texture: the render callback runs while that
 * texture is the render target. Detach cuts both ties to the surface, the subscribers and the
 * callback, so a later Capture draws nothing into its texture.
 */
#include "implementation/TransitionBase.h"

#include "core/foundation/LogLine.h"
#include "core/render/TRenderer.h"
#include "core/texture/TSurfaceTexture.h"
#include "core/texture/TTexture.h"
#include "engine/core/Common.h"
#include "implementation/FadeInTransition.h"
#include "implementation/FadeOutTransition.h"
#include "implementation/SlideTransition.h"
#include "implementation/ZoomTransition.h"

namespace lantern_works {

namespace {

// The picture covers the whole virtual screen.
constexpr int kCaptureWidth = 1024;
constexpr int kCaptureHeight = 768;

}  // namespace

TransitionBase::~TransitionBase() { Detach(); }

void TransitionBase::FireFinished() { FireSimpleEvent(finished); }

void TransitionBase::Detach() {
    finished.clear();
    renderCallback.reset();
}

void TransitionBase::Capture(boost::shared_ptr<KS50::TTexture>& slot, RenderType::Type type) {
    slot = KS50::TTexture::Create(kCaptureWidth, kCaptureHeight, true,
                                  KS50::TSurfaceTexture::kBlankRenderTarget);
    if (!slot) {
        KS50::LogLine("Transition: no texture for the picture of the surface; it runs without one");
        return;
    }
    KS50::TRenderer* renderer = KS50::TRenderer::GetInstance();
    if (!renderer->BeginRenderTarget(slot)) {
        KS50::LogLine("Transition: can not draw into the picture of the surface; it runs without one");
        // An empty slot is the sign that there is no picture, so the texture that could not be
        // drawn into must go.
        slot.reset();
        return;
    }
    {
        // The inner block destroys the scope before the render target ends.
        KS50::T2dScope scope;
        if (KS50::T2dScope::Begin(scope) && renderCallback) renderCallback->Invoke(type);
    }
    // Reached also when nothing was drawn, because a target that was begun has to be ended.
    renderer->EndRenderTarget();
}

// The caller takes over the new object.
TransitionBase* CreateTransition(const KS50::str& name) {
    const auto is = [&name](const char* kind) { return name.compare(kind, KS50::str::kIgnoreCase) == 0; };
    if (is("zoom_out")) return new ZoomOutTransition();
    if (is("fade_in")) return new FadeInTransition();
    if (is("fade_out")) return new FadeOutTransition();
    if (is("slide_left_in")) return new SlideLeftInTransition();
    if (is("slide_right_out")) return new SlideRightOutTransition();
    if (is("zoom_in")) return new ZoomInTransition();
    if (is("slide_top_bottom_out")) return new SlideTopBottomOutTransition();
    if (is("slide_bottom_top_in")) return new SlideBottomTopInTransition();
    RaiseFatalError(KS50::str::getFormatted("Unknown transition %s", name));
}

}  // namespace lantern_works
