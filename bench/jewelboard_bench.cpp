// The jewel board's rules on a full 9 x 9 board of four plain types: finding
// the largest group and processing it (the grid copied afresh each round),
// and the swap test over every pair of neighbours.
#include <benchmark/benchmark.h>

#include <string>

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

}  // namespace
