/*
 * Two functions without state of their own drive a count-up: one moves a value a step nearer its
 * target, the other names the line that follows. The caller keeps the value and the phase between
 * steps.
 */
#include "implementation/dialogs/TallyCount.h"

#include <initializer_list>

namespace lantern_works {

uint32_t NextTallyValue(uint32_t current, uint32_t target) {
    // A value at or past its target stays as it is, which also keeps the subtraction below from
    // wrapping around.
    if (current >= target) return current;
    const uint32_t remaining = target - current;
    for (uint32_t step : {10000u, 1000u, 100u, 10u}) {
        // True from remaining == step on, so an exact distance takes the whole step. From 0 to
        // 1234 the values are 1000, 1100, 1200, 1210, 1220, 1230, 1231 and on by ones.
        if (remaining > step - 1) return current + step;
    }
    return current + 1;
}

TallyPhase NextTallyPhase(TallyPhase phase) {
    switch (phase) {
        case kTallySearch:
            return kTallyJewelBoard;
        case kTallyJewelBoard:
            return kTallyTimeBonus;
        case kTallyTimeBonus:
            return kTallyHintBonus;
        case kTallyHintBonus:
            return kTallyTotal;
        default:
            return kTallyFinished;
    }
}

}  // namespace lantern_works
