#pragma once
// The chapter tally's counting, free of items and sounds: how far one step
// moves a line and which line follows.

#include <cstdint>

namespace lantern_works {

// The tally's lines in the order they count; 2 is never entered.
enum TallyPhase {
    kTallySearch = 0,
    kTallyJewelBoard = 1,
    kTallyTimeBonus = 3,
    kTallyHintBonus = 4,
    kTallyTotal = 5,
    kTallyFinished = 6,
};

// The value one step shows after current: up by the largest of 10000, 1000,
// 100, 10 and 1 that the distance left exceeds, never past the target.
uint32_t NextTallyValue(uint32_t current, uint32_t target);

// The phase after the given one; the finished phase stays.
TallyPhase NextTallyPhase(TallyPhase phase);

}  // namespace lantern_works
