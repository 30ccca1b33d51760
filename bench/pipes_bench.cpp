// The pipes board's rules: whole boards (path search, fillers, rotations)
// built per second on the largest grid, 14 x 10, with input and output
// placements that make the search work, and traces of a solved path.
#include <benchmark/benchmark.h>

#include "core/foundation/TMersenneTwister.h"
#include "engine/core/Random.h"
#include "implementation/surfaces/minigame/PipeBoard.h"

using namespace lantern_works;

namespace {

struct Placement {
    PipeCell input;
    uint32_t inputSide;
    PipeCell output;
};

// 0: corner to the far corner; 1: in on the left, out just past the left
// edge three rows up; 2: in at the middle of the top, out past the bottom.
const Placement kPlacements[] = {
    {{0, 0}, 0, {13, 10}},
    {{0, 6}, 3, {-1, 3}},
    {{7, 0}, 0, {7, 10}},
};

PipeBoardConfig LargeBoard(const Placement& placement) {
    PipeBoardConfig config;
    config.geometry.startX = 100;
    config.geometry.startY = 60;
    config.geometry.width = PipeGeometry::kMaxWidth;
    config.geometry.height = PipeGeometry::kMaxHeight;
    config.inputCell = placement.input;
    config.inputSide = placement.inputSide;
    config.outputCell = placement.output;
    config.outputSide = 0;
    config.difficulty = 40;
    return config;
}

uint32_t gSeed = 1;

void BM_PipeBoardBuild(benchmark::State& state) {
    const SeedSource previous = SetSeedSource([] { return ++gSeed; });
    const PipeBoardConfig config = LargeBoard(kPlacements[state.range(0)]);
    KS50::TMersenneTwister generator;
    generator.Seed(uint32_t(state.range(0)) + 1);
    PipeBoard board(config, generator);
    size_t pathPieces = 0;
    for (auto _ : state) {
        board.Build();
        pathPieces += board.GetPath().size();
    }
    state.counters["boards/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["path pieces"] = double(pathPieces) / double(state.iterations());
    SetSeedSource(previous);
}
BENCHMARK(BM_PipeBoardBuild)->DenseRange(0, 2);

void BM_PipeBoardTrace(benchmark::State& state) {
    const SeedSource previous = SetSeedSource([] { return ++gSeed; });
    KS50::TMersenneTwister generator;
    generator.Seed(11);
    PipeBoard board(LargeBoard(kPlacements[0]), generator);
    board.Build();
    board.Solve();
    for (auto _ : state) benchmark::DoNotOptimize(board.Trace());
    state.counters["traces/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["path pieces"] = double(board.GetPath().size());
    SetSeedSource(previous);
}
BENCHMARK(BM_PipeBoardTrace);

}  // namespace
