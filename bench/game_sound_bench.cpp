// The game's sound layer on the loopback device with the engine's sound
// thread running: one refresh of sixteen fading game sounds (each sets its
// engine instance's volume, which waits for the sound thread's pass), and
// one ambient-sound pass of a screen with twenty sounds.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchFolder.h"
#include "core/assets/TAssetManager.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/sound/TOggDataSource.h"
#include "core/sound/TSoundManager.h"
#include "engine/core/AmbientSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/visualitem/ClockStack.h"
#include "support/LoopbackSound.h"

namespace {

using namespace lantern_works;

// The committed test sounds in a throw-away data folder, the facade the
// clocks read, and the engine's sound manager with its thread.
class TGameSoundSetup {
public:
    TGameSoundSetup() {
        const std::filesystem::path fixtures =
            std::filesystem::path(KS50_SOURCE_DIR) / "tests/bwlib/core/sound/fixtures";
        for (const char* name : {"stereo_2_5s.ogg", "mono_0_5s.ogg"}) {
            std::ifstream in(fixtures / name, std::ios::binary);
            mFolder.Put(std::string("assets/") + name,
                        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
        }
        KS50::RegisterOggDataSource();
        mPlatform.reset(new KS50::TPlatform(nullptr));  // scans the data folder
        mAssets.reset(new KS50::TAssetManager());  // shares each sound by name
        mEngine.reset(new KS50::TSoundManager(&LoopbackSound::Open, true));
        ExtendedSoundManager::Create();
    }
    ~TGameSoundSetup() {
        ExtendedSoundManager::Destroy();
        ClockStack::Destroy();
        mEngine.reset();
        mAssets.reset();
        mPlatform.reset();
    }

private:
    TBenchFolder mFolder;
    std::unique_ptr<KS50::TPlatform> mPlatform;
    std::unique_ptr<KS50::TAssetManager> mAssets;
    std::unique_ptr<KS50::TSoundManager> mEngine;
};

constexpr int kMixFrames = LoopbackSound::kRate * 30 / 1000;

void BM_RefreshInstances16Fading(benchmark::State& state) {
    TGameSoundSetup setup;
    ExtendedSoundManager& manager = *ExtendedSoundManager::Instance();
    ExtendedSound::Ptr sound = ExtendedSound::Create("stereo_2_5s.ogg", false, svtActionSounds);
    std::vector<ExtendedSoundInstance::Ptr> playing;
    // Fades long enough to run through the whole measurement.
    for (int i = 0; i < 16; ++i) playing.push_back(sound->Play(true, 1.0f, 0, 600000, 0));
    for (auto _ : state) {
        LoopbackSound::Render(kMixFrames);
        const auto start = std::chrono::steady_clock::now();
        manager.RefreshInstances();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    playing.clear();
}
BENCHMARK(BM_RefreshInstances16Fading)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_AmbientUpdate20Sounds(benchmark::State& state) {
    TGameSoundSetup setup;
    KS50::TScript script;
    script.DoLuaString(
        "sounds = {} for i = 1, 20 do sounds[i] = { name = 'a' .. i, minimal_period = 100, maximal_period = 400,"
        " variants = { { probability = 2, sound_file = 'mono_0_5s.ogg' }, { probability = 1 } } } end");
    std::unique_ptr<KS50::TLuaTable> sounds(script.GetGlobalTable("sounds"));
    // Loaded now: the variants stream, and no loader thread runs here.
    const ExtendedSound::Ptr loaded = ExtendedSound::Create("mono_0_5s.ogg", false, svtAmbientSounds);
    AmbientSoundManager ambient;
    ambient.Load(*sounds);
    ambient.SetEnabled(true);
    for (auto _ : state) {
        KS50::TSoundManager::GetInstance()->Tick();
        const auto start = std::chrono::steady_clock::now();
        ambient.Run();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_AmbientUpdate20Sounds)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
