/*
 * A small state machine counts up to a target, shows the bill and then pays out the total one
 * jewel at a time. One running value serves both counts and restarts at 0 in between.
 */
#include "implementation/dialogs/EvaluationCount.h"

namespace lantern_works {

void EvaluationCount::Reset() { *this = EvaluationCount(); }

uint32_t EvaluationCount::CountStep() {
    // The value is taken before the increment: with a target of 2 the calls answer 0, 1 and 2, and
    // the third one moves to kBillShown.
    const uint32_t shown = current;
    if (state != kCounting) return shown;
    if (current < counterTarget)
        ++current;
    else
        state = kBillShown;
    return shown;
}

void EvaluationCount::FinishCounting() {
    current = counterTarget;
    if (state == kCounting) state = kBillShown;
}

bool EvaluationCount::Continue() {
    if (IsDone()) return false;
    FinishCounting();
    current = 0;
    jewelTarget = GetTotal();
    state = kAddingJewels;
    return true;
}

bool EvaluationCount::Restart() {
    if (IsDone()) return false;
    FinishCounting();
    return true;
}

bool EvaluationCount::JewelStep(uint32_t& jewels) {
    if (state != kAddingJewels) return false;
    if (current >= jewelTarget) {
        state = kDone;
        return false;
    }
    ++current;
    // At the cap the steps go on, but the player's jewels stay at 999.
    jewels = jewels >= kMaxJewels ? kMaxJewels : jewels + 1;
    return true;
}

}  // namespace lantern_works
