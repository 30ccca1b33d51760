// The jewel board's rules on a full 9 x 9 board of four plain types: finding
// the largest group and processing it (the grid copied afresh each round),
// the swap test over every pair of neighbours, full cascades (resolve, fall,
// refill by weighted pick until nothing matches) and the move scan of a dead
// board.
#include <benchmark/benchmark.h>

#include <string>

#include "core/foundation/TMersenneTwister.h"
#include "implementation/surfaces/minigame/JewelGrids.h"
#include "implementation/surfaces/minigame/JewelRules.h"

using lantern_works::BoardCell;
using lantern_works::JewelRules;

namespace {

// Four types without a line but for one of five in the middle row, so that
// the scan meets a group to keep.
const jewel_test::Grid kBoard = {
    "ABCDABCDA",  //
    "CDABCDABC",  //
    "ABCDABCDA",  //
    "CDABCDABC",  //
    "BAAAAACDA",  //
    "CDABCDABC",  //
    "ABCDABCDA",  //
    "CDABCDABC",  //
    "ABCDABCDA",  //
};

void BM_FindLargestGroupAndProcess(benchmark::State& state) {
    const JewelRules board = jewel_test::Rules(kBoard);
    for (auto _ : state) {
        JewelRules rules = board;
        benchmark::DoNotOptimize(rules.FindLargestGroup());
        benchmark::DoNotOptimize(rules.ProcessGroup());
    }
}
BENCHMARK(BM_FindLargestGroupAndProcess);

void BM_TrySwapEveryNeighbourPair(benchmark::State& state) {
    JewelRules rules = jewel_test::Rules(kBoard);
    int64_t pairs = 0;
    for (auto _ : state) {
        for (int32_t r = 0; r < rules.Rows(); ++r) {
            for (int32_t c = 0; c < rules.Columns(); ++c) {
                if (c + 1 < rules.Columns()) {
                    benchmark::DoNotOptimize(rules.TrySwap({r, c}, {r, c + 1}, false, false));
                    rules.swapOrigin = BoardCell();
                    ++pairs;
                }
                if (r + 1 < rules.Rows()) {
                    benchmark::DoNotOptimize(rules.TrySwap({r, c}, {r + 1, c}, false, false));
                    rules.swapOrigin = BoardCell();
                    ++pairs;
                }
            }
        }
    }
    state.SetItemsProcessed(pairs);
}
BENCHMARK(BM_TrySwapEveryNeighbourPair);

// The board of kBoard resolved: each round explodes the largest group, lets
// the jewels fall and refills every slot by the weighted pick, until no group
// is left. Counted in cascades (one board settled) per second.
void BM_FullCascade(benchmark::State& state) {
    const JewelRules board = jewel_test::Rules(kBoard);
    KS50::TMersenneTwister random;
    random.Seed(5489u);
    int64_t rounds = 0;
    for (auto _ : state) {
        JewelRules rules = board;
        int32_t lastType = -1;
        while (rules.FindLargestGroup()) {
            rules.ProcessGroup();
            while (!rules.Fall(false).empty()) {
            }
            for (int32_t c = rules.Columns() - 1; c >= 0; --c) {
                for (const lantern_works::FillStep& step : rules.QueueColumnFill(c, 1, false)) {
                    lantern_works::JewelCell& cell = rules.At(step.cell);
                    cell.jewel = rules.PickRandomJewel(false, -1, lastType, random);
                    lastType = int32_t(cell.jewel);
                    cell.kind = cell.storedKind = 2;
                    ++rules.types[cell.jewel].count;
                }
            }
            ++rounds;
        }
        int32_t total = 0;
        benchmark::DoNotOptimize(rules.ScorePass(total));
    }
    state.counters["rounds"] = benchmark::Counter(double(rounds), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullCascade);

// No swap and no step makes a line anywhere: the scan visits every cell
// and every neighbour.
const jewel_test::Grid kDead = {
    "ABABABABA",  //
    "CDCDCDCDC",  //
    "ABABABABA",  //
    "CDCDCDCDC",  //
    "ABABABABA",  //
    "CDCDCDCDC",  //
    "ABABABABA",  //
    "CDCDCDCDC",  //
    "ABABABABA",  //
};

void BM_HintScanDeadBoard(benchmark::State& state) {
    JewelRules rules = jewel_test::Rules(kDead);
    KS50::TMersenneTwister random;
    random.Seed(5489u);
    for (auto _ : state) benchmark::DoNotOptimize(rules.FindAnyMove(random, false));
}
BENCHMARK(BM_HintScanDeadBoard);

}  // namespace
