// The game foundation's hot paths: firing an event (a snapshot copy of the
// list on every firing), one frame's update of many sequencers, and reading
// small definitions through the Lua table readers, as loading a scene does.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "engine/core/Events.h"
#include "engine/core/LuaReaders.h"
#include "engine/visualitem/BasicSequencer.h"
#include "platform/TPlatformData.h"

using namespace lantern_works;

namespace {

struct Sink {
    void Take(int value) { total += value; }
    long total = 0;
};

// Per firing, with range(0) subscribers.
void BM_FireEvent(benchmark::State& state) {
    std::vector<Sink> sinks(static_cast<size_t>(state.range(0)));
    SubscriberList list;
    for (Sink& sink : sinks) Subscribe(list, new ParametricHandler<Sink, int>(&sink, &Sink::Take));
    for (auto _ : state) FireEvent<int>(list, 1);
    benchmark::DoNotOptimize(sinks.front().total);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FireEvent)->Arg(1)->Arg(50);

uint64_t gNowUs = 0;
uint64_t Now() { return gNowUs; }

// One 16 ms frame of 1,000 running sequencers, half of them looping.
void BM_UpdateThousandSequencers(benchmark::State& state) {
    KS50::TPlatformData::SetTimeSource(&Now);
    // The facade's start-up line, once per run, is not wanted among the figures.
    const KS50::TLogHook previousHook = KS50::SetLogHook([](const char*) {});
    {
        KS50::TPlatform platform(nullptr);
        platform.GetTimer();
        std::vector<Sequencer::Ptr> sequencers;
        for (int i = 0; i < 1000; ++i) {
            sequencers.push_back(MakeBasicSequencer(500 + i, 100, i % 2 == 0, true));
            sequencers.back()->Start();
        }
        for (auto _ : state) {
            gNowUs += 16000;
            for (const Sequencer::Ptr& sequencer : sequencers) {
                // Ended one-shot runs start over, so every update does work.
                if (sequencer->IsFinished()) sequencer->Start();
                sequencer->Update();
            }
        }
        state.SetItemsProcessed(state.iterations() * 1000);
        ClockStack::Destroy();
    }
    KS50::SetLogHook(previousHook);
    KS50::TPlatformData::SetTimeSource(nullptr);
}
BENCHMARK(BM_UpdateThousandSequencers);

// What a loader keeps of one definition.
struct Definition {
    void Read(KS50::TLuaTable& table) {
        name = GetRequiredString(table, "name", "");
        count = GetNumber<unsigned>(table, "count", 1, 1, 100);
        weight = GetNumber<float>(table, "weight", 1.0f, 0.0f, 10.0f);
        delay = GetBoundedUnsigned(table, "delay", 0);
        GetRect(rect, table, "rect", KS50::TRect());
        sequencer = MakeBasicSequencerFromTable(table, 0);
    }
    KS50::str name;
    unsigned count = 0;
    float weight = 0;
    unsigned delay = 0;
    KS50::TRect rect;
    Sequencer::Ptr sequencer;
};

struct Loader {
    void ReadOne(KS50::TLuaTable& table) { definitions[next++ % definitions.size()].Read(table); }
    std::vector<Definition> definitions = std::vector<Definition>(1000);
    size_t next = 0;
};

// Per iteration: 1,000 definitions of six keys, a rectangle and a sequencer.
void BM_ReadThousandDefinitions(benchmark::State& state) {
    KS50::TScript script;
    script.DoLuaString(
        "items = {} for i = 1, 1000 do items[i] = { name = 'item' .. i, count = i % 100 + 1, weight = 2.5, "
        "delay = i, rect = { x = i, y = 2 * i, width = 40, height = 30 }, animation_duration = 300 + i, "
        "time_between_animations = 50, one_shot = (i % 2 == 0) } end");
    std::unique_ptr<KS50::TLuaTable> items(script.GetGlobalTable("items"));
    Loader loader;
    for (auto _ : state) ForEachSubtable(*items, loader, &Loader::ReadOne);
    benchmark::DoNotOptimize(loader.definitions.back().count);
    state.SetItemsProcessed(state.iterations() * 1000);
    ClockStack::Destroy();
}
BENCHMARK(BM_ReadThousandDefinitions)->Unit(benchmark::kMillisecond);

}  // namespace
