#pragma once
// The scrolling-puzzle evaluation's counting, free of items and sounds: the
// objects counted up to the bill, then the total paid out in jewels.

#include <cstdint>

namespace lantern_works {

class EvaluationCount {
public:
    enum State { kCounting, kBillShown, kAddingJewels, kDone };

    // The jewels a player can hold.
    static const uint32_t kMaxJewels = 999;
    // Granted while Restart is hidden.
    static const uint32_t kBonus = 5;

    // Back to counting from 0 with no target, no bonus.
    void Reset();
    void SetCounterTarget(uint32_t target) { counterTarget = target; }
    void SetRestartHidden(bool hidden) { restartHidden = hidden; }

    // One count step: answers the value to show. The step that shows the
    // target shows the bill.
    uint32_t CountStep();
    // The count jumps to its target and the bill shows.
    void FinishCounting();
    // False once Continue was taken; else the count finishes and the
    // jewel count starts from 0 towards the total.
    bool Continue();
    // False once Continue was taken; else the count finishes.
    bool Restart();
    // One jewel step: true while jewels are still added, each raising
    // jewels by one up to kMaxJewels; false on the step after the last.
    bool JewelStep(uint32_t& jewels);

    State GetState() const { return state; }
    uint32_t GetCurrent() const { return current; }
    uint32_t GetCounterTarget() const { return counterTarget; }
    uint32_t GetJewelTarget() const { return jewelTarget; }
    bool IsRestartHidden() const { return restartHidden; }
    uint32_t GetBonus() const { return restartHidden ? kBonus : 0; }
    uint32_t GetTotal() const { return counterTarget + GetBonus(); }
    // Continue was accepted.
    bool IsDone() const { return state == kAddingJewels || state == kDone; }

private:
    State state = kCounting;
    uint32_t counterTarget = 0;
    uint32_t jewelTarget = 0;
    uint32_t current = 0;
    bool restartHidden = false;
};

}  // namespace lantern_works
