// Start-up scan time against the number of data files, loose or packed, and the
// cost of reading one file from a pack against reading it loose.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchFolder.h"
#include "core/files/TFile.h"
#include "../tools/packtool/PackWriter.h"

namespace {

// n data names spread over folders of 100 files each.
std::string DataName(int i) {
    return "folder" + std::to_string(i / 100) + "/file" + std::to_string(i) + ".txt";
}

void BM_StartupScanLoose(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TBenchFolder folder;
    for (int i = 0; i < count; ++i) folder.Put("assets/" + DataName(i), "data");
    for (auto _ : state) {
        KS50::InitFileSystem();
        KS50::ShutdownFileSystem();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_StartupScanLoose)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

void BM_StartupScanPacked(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    TBenchFolder folder;
    std::vector<packtool::TPackEntry> entries;
    for (int i = 0; i < count; ++i) entries.push_back({DataName(i), "data"});
    folder.Put("assets/data.bwp", packtool::MakePack(entries));
    for (auto _ : state) {
        KS50::InitFileSystem();
        KS50::ShutdownFileSystem();
    }
    state.SetComplexityN(count);
}
BENCHMARK(BM_StartupScanPacked)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->Complexity();

// Opens one file by name, reads it whole and closes it; the argument is its size.
void ReadOne(benchmark::State& state, bool packed) {
    const size_t size = static_cast<size_t>(state.range(0));
    TBenchFolder folder;
    const std::string bytes(size, 'x');
    if (packed) {
        folder.Put("assets/data.bwp", packtool::MakePack({{"before.bin", "b"}, {"images/one.bin", bytes}}));
    } else {
        folder.Put("assets/images/one.bin", bytes);
    }
    KS50::InitFileSystem();
    std::vector<char> buffer(size);
    for (auto _ : state) {
        KS50::TFile file;
        if (!file.Open("images/one.bin", KS50::kFileRead)) {
            state.SkipWithError("the file does not open");
            break;
        }
        benchmark::DoNotOptimize(file.Read(buffer.data(), static_cast<int>(size)));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

void BM_ReadLoose(benchmark::State& state) { ReadOne(state, false); }
void BM_ReadPacked(benchmark::State& state) { ReadOne(state, true); }
BENCHMARK(BM_ReadLoose)->Arg(4 << 10)->Arg(256 << 10);
BENCHMARK(BM_ReadPacked)->Arg(4 << 10)->Arg(256 << 10);

}  // namespace
