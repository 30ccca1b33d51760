// The Lua host's hot paths: a bound member function called from Lua, a small
// function run from native code, a script file run from its cached bytecode
// against one compiled on every run, and reading numbers from a table handle.

#include <benchmark/benchmark.h>

#include <boost/shared_ptr.hpp>
#include <lua.hpp>
#include <string>

#include "BenchFolder.h"
#include "core/assets/TAssetManager.h"
#include "core/lua/LuaBind.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "core/lua/TScriptCode.h"

namespace {

struct TCounter {
    double total = 0;
    void Add(double value) { total += value; }
};

// Per call: one Lua-to-native call through the binding's dispatcher.
void BM_BoundMemberCallFromLua(benchmark::State& state) {
    const int kCalls = 1000;
    KS50::TScript script;
    TCounter counter;
    lua_State* L = script.GetState();
    KS50::BindFunction(L, "Add", &counter, &TCounter::Add);
    script.DoLuaString("function CallMany(n) for i = 1, n do Add(i) end end");
    for (auto _ : state) {
        lua_getglobal(L, "CallMany");
        lua_pushnumber(L, kCalls);
        script.RunFunction(1, 0);
    }
    benchmark::DoNotOptimize(counter.total);
    state.SetItemsProcessed(state.iterations() * kCalls);
}
BENCHMARK(BM_BoundMemberCallFromLua);

void BM_RunFunction(benchmark::State& state) {
    KS50::TScript script;
    lua_State* L = script.GetState();
    script.DoLuaString("function Small(a, b) return a + b end");
    for (auto _ : state) {
        lua_getglobal(L, "Small");
        lua_pushnumber(L, 1);
        lua_pushnumber(L, 2);
        script.RunFunction(2, 1);
        benchmark::DoNotOptimize(lua_tonumber(L, -1));
        lua_pop(L, 1);
    }
}
BENCHMARK(BM_RunFunction);

// A 60-line script, run with its bytecode held (cached: loaded from the
// asset) or let go after each run (compiled from the file every time).
void RunScriptFile(benchmark::State& state, bool cached) {
    TBenchFolder folder;
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "value" + std::to_string(i) + " = { x = " + std::to_string(i) + ", y = 'v' }\n";
    folder.Put("assets/scripts/bench.lua", text);
    KS50::InitFileSystem();
    KS50::TAssetManager assets;
    KS50::TScript script;
    boost::shared_ptr<KS50::TScriptCode> held;
    if (cached) held = KS50::TScriptCode::Compile("scripts/bench.lua", script.GetPackagePath(), nullptr);
    for (auto _ : state) {
        if (!script.RunScript("scripts/bench.lua")) state.SkipWithError("the script did not run");
    }
}

void BM_RunScriptCached(benchmark::State& state) { RunScriptFile(state, true); }
BENCHMARK(BM_RunScriptCached);

void BM_RunScriptUncached(benchmark::State& state) { RunScriptFile(state, false); }
BENCHMARK(BM_RunScriptUncached);

// Per field read.
void BM_TableGetNumber(benchmark::State& state) {
    static const char* const kFields[] = {"x", "y", "width", "height", "alpha", "scale", "speed", "delay"};
    KS50::TScript script;
    script.DoLuaString(
        "definition = { x = 1, y = 2, width = 3, height = 4, alpha = 0.5, scale = 2, speed = 10, delay = 100 "
        "}");
    KS50::TLuaTable* table = script.GetGlobalTable("definition");
    double sum = 0;
    for (auto _ : state) {
        for (const char* field : kFields) sum += table->GetNumber(field, 0);
    }
    benchmark::DoNotOptimize(sum);
    delete table;
    state.SetItemsProcessed(state.iterations() * 8);
}
BENCHMARK(BM_TableGetNumber);

}  // namespace
