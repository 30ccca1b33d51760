#pragma once
// A screen transition: while a surface appears or disappears, a picture of
// it taken once when the transition starts is drawn faded, slid or zoomed in
// place of the surface. The surface attaches the transition (its rectangle
// and a render callback) before it starts it, and hears of the end through
// Finished.

#include <boost/shared_ptr.hpp>
#include <cstdint>

#include "core/foundation/TRect.h"
#include "core/foundation/str.h"
#include "engine/core/Events.h"
#include "implementation/SurfaceTypes.h"

namespace KS50 {
class TTexture;
}

namespace lantern_works {

class TransitionBase {
public:
    typedef boost::shared_ptr<ParametricSubscriber<RenderType::Type>> RenderCallback;

    TransitionBase() = default;
    TransitionBase(const TransitionBase&) = delete;
    TransitionBase& operator=(const TransitionBase&) = delete;
    // Drops the Finished subscribers and the render callback.
    virtual ~TransitionBase();

    // Takes the picture and runs from the beginning, also when running.
    virtual void Start() = 0;
    // Once a frame while running; the end is reported from inside.
    virtual void Update() = 0;
    // In place of the surface's own drawing.
    virtual void Render() = 0;
    virtual int GetType() const = 0;
    // Where a zoom grows from: the centre of the rectangle.
    virtual void SetOrigin(const KS50::TRect& /*rect*/) {}
    virtual void FireFinished();
    // How long it has run on its clock, in ms; 0 before it starts.
    virtual uint32_t GetRunMs() const = 0;

    // Fills slot with a full-screen picture of what the render callback
    // draws. Without a texture or a render target the slot stays empty and
    // the transition draws nothing.
    void Capture(boost::shared_ptr<KS50::TTexture>& slot, RenderType::Type type);

    SubscriberList& GetFinishedEvent() { return finished; }
    void SetSurfaceRect(const KS50::TRect& rect) { surfaceRect = rect; }
    const KS50::TRect& GetSurfaceRect() const { return surfaceRect; }
    void SetRenderCallback(const RenderCallback& callback) { renderCallback = callback; }
    const RenderCallback& GetRenderCallback() const { return renderCallback; }
    // What the surface that gives the transition up does.
    void Detach();

protected:
    SubscriberList finished;
    KS50::TRect surfaceRect;
    RenderCallback renderCallback;
};

// A new transition of the kind named, ASCII case ignored ("fade_in",
// "fade_out", "slide_left_in", "slide_right_out", "slide_bottom_top_in",
// "slide_top_bottom_out", "zoom_in", "zoom_out"); any other name is fatal.
TransitionBase* CreateTransition(const KS50::str& name);

}  // namespace lantern_works
