// The sound engine's costs: one pass of the sound thread over sixteen
// streaming sounds (its period is 30 ms), decoding through the Ogg source
// against bare vorbisfile, and loading a short sound into memory.

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "core/foundation/TPlatform.h"
#include "core/sound/TOggDataSource.h"
#include "core/sound/TSound.h"
#include "core/sound/TSoundInstance.h"
#include "core/sound/TSoundManager.h"
#include "support/LoopbackSound.h"

namespace {

// The committed test sounds in a throw-away data folder, with the facade
// that the sounds' clocks read.
class TSoundFiles {
public:
    TSoundFiles() {
        const std::filesystem::path fixtures =
            std::filesystem::path(KS50_SOURCE_DIR) / "tests/bwlib/core/sound/fixtures";
        for (const char* name : {"stereo_1_5s.ogg", "stereo_2_5s.ogg"}) {
            std::ifstream in(fixtures / name, std::ios::binary);
            mFolder.Put(std::string("assets/") + name,
                        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        KS50::RegisterOggDataSource();
        mPlatform.reset(new KS50::TPlatform(nullptr));  // scans the data folder
    }
    ~TSoundFiles() { mPlatform.reset(); }
    std::string Path(const char* name) const { return std::filesystem::absolute(std::string("assets/") + name); }

private:
    TBenchFolder mFolder;
    std::unique_ptr<KS50::TPlatform> mPlatform;
};

TSoundFiles& Files() {
    static TSoundFiles files;
    return files;
}

// Each pass follows 30 ms of mixing, as on the sound thread, so the buffers
// the mixer has used up are refilled (and decoded) in the passes that find them.
// The sixteen share one source, which then seeks on every read: the worst case.
void BM_UpdateInstances16Streams(benchmark::State& state) {
    Files();
    std::unique_ptr<KS50::TSoundManager> manager(new KS50::TSoundManager(&LoopbackSound::Open, false));
    boost::shared_ptr<KS50::TSound> sound = KS50::TSound::Get("stereo_2_5s.ogg", true);
    std::vector<boost::shared_ptr<KS50::TSoundInstance>> playing;
    for (int i = 0; i < 16; ++i) playing.push_back(sound->Play(true));
    double total = 0.0;
    for (auto _ : state) {
        LoopbackSound::Render(LoopbackSound::kRate * 30 / 1000);
        const auto start = std::chrono::steady_clock::now();
        manager->UpdateInstances();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    // The pass's share of the thread's 30 ms period.
    state.counters["period_share"] = total / (double(state.iterations()) * 0.030);
    playing.clear();
}
BENCHMARK(BM_UpdateInstances16Streams)->UseManualTime()->Unit(benchmark::kMicrosecond);

constexpr uint32_t kChunk = 65536;

// The whole 2.5 s file in buffer-sized reads: /1 streamed from its file, /0
// from the compressed bytes kept in memory.
void BM_OggSourceRead(benchmark::State& state) {
    Files();
    boost::shared_ptr<KS50::TSoundDataSource> source = KS50::CreateSoundDataSource("stereo_2_5s.ogg", state.range(0) != 0);
    std::vector<char> buffer(kChunk);
    int64_t bytes = 0;
    for (auto _ : state) {
        uint32_t got;
        for (uint32_t offset = 0; (got = source->Read(buffer.data(), offset, kChunk)) > 0; offset += got) bytes += got;
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_OggSourceRead)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_BareOvRead(benchmark::State& state) {
    OggVorbis_File file;
    if (ov_fopen(Files().Path("stereo_2_5s.ogg").c_str(), &file) != 0) {
        state.SkipWithError("the sound did not open");
        return;
    }
    std::vector<char> buffer(kChunk);
    int64_t bytes = 0;
    for (auto _ : state) {
        ov_pcm_seek(&file, 0);
        int section = 0;
        long got;
        while ((got = ov_read(&file, buffer.data(), int(kChunk), 0, 2, 1, &section)) > 0) bytes += got;
    }
    ov_clear(&file);
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_BareOvRead)->Unit(benchmark::kMillisecond);

// A sound under 2 s loaded for memory is decoded whole at load.
void BM_LoadShortSoundIntoMemory(benchmark::State& state) {
    Files();
    for (auto _ : state) {
        boost::shared_ptr<KS50::TSoundDataSource> source = KS50::CreateSoundDataSource("stereo_1_5s.ogg", false);
        benchmark::DoNotOptimize(source.get());
    }
}
BENCHMARK(BM_LoadShortSoundIntoMemory)->Unit(benchmark::kMillisecond);

}  // namespace
