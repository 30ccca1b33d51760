#pragma once
// The last ten click positions of the game window, oldest overwritten first.

#include <cstdint>

#include "core/foundation/TRect.h"

namespace lantern_works {

class CursorTrail {
public:
    static constexpr int32_t kSize = 10;

    // Advances to the next entry and stores the point there.
    void Add(const KS50::TPoint& point) {
        index = (index >= 0 && index < kSize - 1) ? index + 1 : 0;
        points[index] = point;
    }
    const KS50::TPoint& GetPoint(int32_t i) const { return points[i]; }
    // The entry written last.
    int32_t GetIndex() const { return index; }

private:
    KS50::TPoint points[kSize];
    int32_t index = kSize - 1;
};

}  // namespace lantern_works
