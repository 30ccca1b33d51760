#pragma once
// The masked picture laid over the play area around zoom-ins. It swallows
// the presses that reach it, so the scene below does not react.

#include <boost/shared_ptr.hpp>

#include "implementation/BasicSurface.h"

namespace KS50 {
class TTexture;
}

namespace lantern_works {

class ImageOverlaySurface : public BasicSurface {
public:
    explicit ImageOverlaySurface(const KS50::str& surfaceRoot);
    ~ImageOverlaySurface() override;

    bool IsKindOf(int32_t kind) const override;
    // Takes the root's picture and mask, merged once per root and shared
    // through the texture cache; loaded now.
    void Initialize() override;
    // Enlarged about the play area's centre, cut at its edges.
    void RenderContent() override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;

    const boost::shared_ptr<KS50::TTexture>& GetOverlayTexture() const { return overlayTexture; }

private:
    boost::shared_ptr<KS50::TTexture> overlayTexture;
};

}  // namespace lantern_works
