/*
 * Decides when a press counts as a click, when a part sits upright in its slot, and where parts
 * may be dragged or scattered. The functions work only from their arguments and constants, so the
 * caller keeps all state. The slot test builds on the nearness test, which compares each axis
 * separately.
 */
#include "implementation/surfaces/minigame/JigsawRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/core/Common.h"

namespace lantern_works {

using KS50::TVec2;

namespace {

constexpr float kFullTurn = 6.2831853f;

}  // namespace

bool JigsawRules::IsClick(uint32_t pressTime, const KS50::TPoint& pressPoint, uint32_t releaseTime,
                          const KS50::TPoint& releasePoint) {
    const int64_t dx = int64_t(releasePoint.x) - pressPoint.x;
    const int64_t dy = int64_t(releasePoint.y) - pressPoint.y;
    // Unsigned subtraction keeps the duration right when the millisecond counter wraps between
    // press and release.
    return releaseTime - pressTime <= kClickMs && dx * dx + dy * dy <= kClickDistance * kClickDistance;
}

bool JigsawRules::IsNear(const TVec2& a, const TVec2& b, int32_t limit) {
    const KS50::TPoint d = ToPoint(a - b);
    return std::abs(int64_t(d.x)) <= limit && std::abs(int64_t(d.y)) <= limit;
}

TVec2 JigsawRules::TurnOffset(const TVec2& v, uint32_t steps) {
    switch (steps % 4) {
        case 0:
            return v;
        case 1:
            // One step takes (1, 0) to (0, -1); four steps restore the offset.
            return TVec2(v.y, -v.x);
        case 2:
            return TVec2(-v.x, -v.y);
        default:
            return TVec2(-v.y, v.x);
    }
}

bool JigsawRules::IsInSlot(const TVec2& part, const TVec2& slot, float angle) {
    if (!IsNear(part, slot, kSlotTolerance)) return false;
    float a = std::fabs(angle);
    if (a >= kFullTurn) a = std::fmod(a, kFullTurn);
    // Upright lies at both ends of the range, since a slight negative turn may arrive as almost a
    // full one.
    return a < kUprightBelow || a > kUprightAbove;
}

TVec2 JigsawRules::ClampDragTarget(const TVec2& target) {
    return TVec2(std::min(std::max(target.x, 5.0f), 1019.0f), std::min(std::max(target.y, 5.0f), 585.0f));
}

TVec2 JigsawRules::PlaceAwayFrom(const TVec2& slot, KS50::TMersenneTwister& generator) {
    for (;;) {
        const double q1 = generator.NextReal53();
        const double q2 = generator.NextReal53();
        const float x = float(std::floor(q1 * 825) + 100);
        const float y = float(std::floor(q2 * 415) + 100);
        // Both axes must differ by more than 14, so a spot far away in x but level with the slot
        // is drawn again.
        if (std::fabs(x - slot.x) > 14 && std::fabs(y - slot.y) > 14) return TVec2(x, y);
    }
}

}  // namespace lantern_works
