#pragma once
// The jigsaw's measures, apart from any picture: whether a release is a
// click or a drop, when a part snaps to its slot or a group to another, the
// in-slot test of the win, where a drag may go and where a shuffled part
// lands.

#include <cstdint>

#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/TRect.h"
#include "core/foundation/TVector.h"

namespace lantern_works {

class JigsawRules {
public:
    // A release this soon and this close to the press turns the group.
    static constexpr uint32_t kClickMs = 200;
    static constexpr int32_t kClickDistance = 4;
    // How close (on each axis) a part must come to its slot or its neighbour.
    static constexpr int32_t kSnapDistance = 70;
    // How close a part must lie to its slot, and how upright, to count.
    static constexpr int32_t kSlotTolerance = 15;
    static constexpr float kUprightBelow = 0.5235988f;
    static constexpr float kUprightAbove = 5.759587f;

    static bool IsClick(uint32_t pressTime, const KS50::TPoint& pressPoint, uint32_t releaseTime,
                        const KS50::TPoint& releasePoint);
    // Differences truncated toward zero, at most limit on each axis.
    static bool IsNear(const KS50::TVec2& a, const KS50::TVec2& b, int32_t limit);
    // Only an upright part snaps.
    static bool CanSnapToSlot(uint32_t steps, const KS50::TVec2& part, const KS50::TVec2& slotCentre) {
        return steps == 0 && IsNear(part, slotCentre, kSnapDistance);
    }
    // The slots' offset v seen through a group turned by steps quarter turns.
    static KS50::TVec2 TurnOffset(const KS50::TVec2& v, uint32_t steps);
    // Within 15 pixels of the slot and 30 degrees of upright (angle in radians).
    static bool IsInSlot(const KS50::TVec2& part, const KS50::TVec2& slot, float angle);
    // Where a dragged group's centre may go.
    static KS50::TVec2 ClampDragTarget(const KS50::TVec2& target);
    // A random place more than 14 pixels from the slot on each axis.
    static KS50::TVec2 PlaceAwayFrom(const KS50::TVec2& slot, KS50::TMersenneTwister& generator);
};

}  // namespace lantern_works
