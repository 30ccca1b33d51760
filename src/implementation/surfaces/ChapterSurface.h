#pragma once
// The chapter title screen: whenever it comes to the top, the HUD goes out
// of sight at once.

#include "implementation/VisualItemSurface.h"

namespace lantern_works {

class ChapterSurface : public VisualItemSurface {
public:
    explicit ChapterSurface(const KS50::str& surfaceRoot);

    bool IsKindOf(int32_t kind) const override;
    void Activate() override;
};

}  // namespace lantern_works
