// The tally's and the evaluation's counting without items: the values a
// line shows, the phase order, the bill, the bonus and the jewel cap.
#include <gtest/gtest.h>

#include <vector>

#include "implementation/dialogs/EvaluationCount.h"
#include "implementation/dialogs/TallyCount.h"

using namespace lantern_works;

namespace {

// Every value a line shows, one per step, up to and with its target.
std::vector<uint32_t> TallyValues(uint32_t target) {
    // A line shows 0 before it counts, so the list opens with it and a target of 0 gives just {0}.
    std::vector<uint32_t> shown{0};
    // The size limit ends the loop if the next value ever stops advancing, so a broken step shows
    // up as a failed comparison instead of a hang.
    for (uint32_t value = 0; value < target && shown.size() < 1000;) {
        value = NextTallyValue(value, target);
        shown.push_back(value);
    }
    return shown;
}

TEST(CountingCoresTest, ATallyLineStepsByTheLargestFittingPowerOfTen) {
    const struct {
        uint32_t target;
        std::vector<uint32_t> shown;
    } cases[] = {
        {12345,
         {0, 10000, 11000, 12000, 12100, 12200, 12300, 12310, 12320, 12330, 12340, 12341, 12342, 12343, 12344,
          12345}},
        {0, {0}},
        {9, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {10, {0, 10}},
        {99999, {0,     10000, 20000, 30000, 40000, 50000, 60000, 70000, 80000, 90000, 91000, 92000,
                 93000, 94000, 95000, 96000, 97000, 98000, 99000, 99100, 99200, 99300, 99400, 99500,
                 99600, 99700, 99800, 99900, 99910, 99920, 99930, 99940, 99950, 99960, 99970, 99980,
                 99990, 99991, 99992, 99993, 99994, 99995, 99996, 99997, 99998, 99999}},
    };
    // Each step adds the largest power of ten that still fits in what is left. For 12345, 10000
    // fits first; 2345 then remains, so thousands follow up to 12000, then hundreds, tens and
    // ones.
    for (const auto& each : cases) EXPECT_EQ(TallyValues(each.target), each.shown) << each.target;
    // A value at or past its target stays.
    EXPECT_EQ(NextTallyValue(7, 7), 7u);
    // The target lies below the value here, where an unsigned target minus value would wrap to a
    // huge remainder instead of going negative.
    EXPECT_EQ(NextTallyValue(8, 7), 8u);
}

TEST(CountingCoresTest, TheTallyPhasesRunInOrderAndSkipTwo) {
    std::vector<int> phases{kTallySearch};
    while (phases.back() != kTallyFinished && phases.size() < 10)
        phases.push_back(NextTallyPhase(TallyPhase(phases.back())));
    // Five moves lead from the search phase to the finished one, with 2 left out. The dialog's
    // four value lines and its total are counted in those five phases.
    EXPECT_EQ(phases, (std::vector<int>{0, 1, 3, 4, 5, 6}));
    EXPECT_EQ(NextTallyPhase(kTallyFinished), kTallyFinished);
}

// Steps a fresh evaluation until the bill shows: the values shown.
std::vector<uint32_t> CountToBill(EvaluationCount& count) {
    std::vector<uint32_t> shown;
    // The step that returns the target also leaves the counting state, so a target of 3 gives four
    // values and a target of 0 still takes one step.
    while (count.GetState() == EvaluationCount::kCounting && shown.size() < 100)
        shown.push_back(count.CountStep());
    return shown;
}

TEST(CountingCoresTest, TheEvaluationCountsToItsTargetThenShowsTheBill) {
    const struct {
        uint32_t target;
        bool restartHidden;
        std::vector<uint32_t> shown;
        uint32_t bonus, total;
    } cases[] = {
        {0, false, {0}, 0, 0},
        {0, true, {0}, 5, 5},
        {3, false, {0, 1, 2, 3}, 0, 3},
        {3, true, {0, 1, 2, 3}, 5, 8},
    };
    // The bonus of 5 depends on the hidden Restart alone and not on the count: a target of 0 still
    // totals 5, and a target of 3 totals 8.
    for (const auto& each : cases) {
        SCOPED_TRACE(testing::Message() << each.target << (each.restartHidden ? " hidden" : " shown"));
        EvaluationCount count;
        count.SetCounterTarget(each.target);
        count.SetRestartHidden(each.restartHidden);
        EXPECT_EQ(CountToBill(count), each.shown);
        EXPECT_EQ(count.GetState(), EvaluationCount::kBillShown);
        EXPECT_EQ(count.GetBonus(), each.bonus);
        EXPECT_EQ(count.GetTotal(), each.total);
        // Further steps change nothing.
        EXPECT_EQ(count.CountStep(), each.target);
        EXPECT_EQ(count.GetState(), EvaluationCount::kBillShown);
    }
}

TEST(CountingCoresTest, ContinueJumpsToTheBillAndPaysTheTotalOnce) {
    EvaluationCount count;
    count.SetCounterTarget(4);
    count.SetRestartHidden(true);
    count.CountStep();
    ASSERT_TRUE(count.Continue());
    EXPECT_EQ(count.GetState(), EvaluationCount::kAddingJewels);
    // After Continue the current value starts again from zero, now counting jewels paid towards
    // the target of 4 + 5 = 9.
    EXPECT_EQ(count.GetCurrent(), 0u);
    EXPECT_EQ(count.GetJewelTarget(), 9u);
    EXPECT_FALSE(count.Continue());
    EXPECT_FALSE(count.Restart());
    uint32_t jewels = 100;
    int steps = 0;
    while (count.JewelStep(jewels)) ++steps;
    // JewelStep returns true once per jewel paid, so nine calls succeed and the tenth ends the
    // loop.
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(jewels, 109u);
    EXPECT_EQ(count.GetState(), EvaluationCount::kDone);
    EXPECT_FALSE(count.JewelStep(jewels));
    EXPECT_EQ(jewels, 109u);
}

TEST(CountingCoresTest, JewelsStopAt999WhileTheCountGoesOn) {
    EvaluationCount count;
    count.SetCounterTarget(12);
    ASSERT_TRUE(count.Continue());
    uint32_t jewels = 990;
    std::vector<uint32_t> seen;
    while (count.JewelStep(jewels)) seen.push_back(jewels);
    // Nine steps raise 990 to 999. The last three still return true and advance the count without
    // adding a jewel, so the payment takes the same number of steps with or without the cap.
    EXPECT_EQ(seen, (std::vector<uint32_t>{991, 992, 993, 994, 995, 996, 997, 998, 999, 999, 999, 999}));
    EXPECT_EQ(count.GetCurrent(), 12u);
}

TEST(CountingCoresTest, RestartFinishesTheCountButLeavesTheNextEvaluationFree) {
    EvaluationCount count;
    count.SetCounterTarget(6);
    count.CountStep();
    ASSERT_TRUE(count.Restart());
    EXPECT_EQ(count.GetState(), EvaluationCount::kBillShown);
    EXPECT_EQ(count.GetCurrent(), 6u);
    EXPECT_FALSE(count.IsDone());
    uint32_t jewels = 0;
    // Restart leaves the state at the shown bill, and jewels are paid only after Continue, so this
    // step must not touch the balance.
    EXPECT_FALSE(count.JewelStep(jewels));
    EXPECT_EQ(jewels, 0u);
    // The same object serves several evaluations. Reset has to clear the effect of Restart, or the
    // count below would not begin at 0 and Continue would be refused.
    count.Reset();
    count.SetCounterTarget(2);
    EXPECT_EQ(CountToBill(count), (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_TRUE(count.Continue());
}

}  // namespace
