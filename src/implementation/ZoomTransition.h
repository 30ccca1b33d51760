#pragma once
// The picture grows out of (zoom in) or into (zoom out) an origin over
// 1500 ms, clipped to the surface's rectangle as it was when the transition
// was attached. The origin is the offset of the picture's centre from the
// screen's centre at full size; (0, 0) until SetOrigin.

#include "core/foundation/TVector.h"
#include "implementation/TimedTransition.h"

namespace lantern_works {

class ZoomTransition : public TimedTransition {
public:
    void SetOrigin(const KS50::TRect& rect) override;
    const KS50::TVec2& GetOrigin() const { return origin; }

protected:
    ZoomTransition() : TimedTransition(1500) {}
    // The picture inside the surface's rectangle.
    void DrawClipped(float x, float y, float alpha, float scale) const;

    KS50::TVec2 origin;
};

// From four times the size, transparent, about the origin to full size,
// opaque, in the centre.
class ZoomInTransition : public ZoomTransition {
public:
    void Render() override;
    int GetType() const override { return 6; }
};

// From full size in the centre to four times the size about four times the
// origin, fading out.
class ZoomOutTransition : public ZoomTransition {
public:
    void Render() override;
    int GetType() const override { return 2; }
};

}  // namespace lantern_works
