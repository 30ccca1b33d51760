#pragma once
// The transparent layer the guide's balloons live on. Its own sets serve
// only as the balloons' pictures. A click on a shown balloon closes it
// through the guide, unless the balloon waits for an item still in state 1.

#include <list>

#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/Balloon.h"

namespace lantern_works {

class BalloonSurface : public VisualItemSurface {
public:
    explicit BalloonSurface(const KS50::str& surfaceRoot);
    ~BalloonSurface() override;

    bool IsKindOf(int32_t kind) const override;
    // Disables every "balloons_" set.
    void Initialize() override;
    // Moves the fades on; a hidden balloon leaves the list.
    void Update() override;
    // The balloons in creation order; the surface's own items are not drawn.
    void RenderContent() override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;

    Balloon::Ptr AddBalloon(const KS50::TPoint& anchor, const KS50::str& text, const KS50::str& itemName,
                            bool keepWhileItemWaits);
    const std::list<Balloon::Ptr>& GetBalloons() const { return balloons; }

private:
    std::list<Balloon::Ptr> balloons;
};

}  // namespace lantern_works
