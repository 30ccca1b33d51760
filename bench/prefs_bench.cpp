// Global preference reads and writes on a preferences file, with and without a
// commit after each write.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TPrefsDB.h"

namespace {

// A throw-away user folder holding the preferences file, with the settings the
// database needs.
class TBenchPrefs {
public:
    TBenchPrefs() {
        // A writable array, because mkdtemp replaces the X characters in place with the name it
        // picked.
        char pattern[] = "/tmp/ks50-prefs-bench-XXXXXX";
        mRoot = mkdtemp(pattern);
        KS50::SetRootDirectories(mRoot.c_str(), "", "");
        KS50::ShutdownFileSystem();
        KS50::TPlatform::SetConfig("encryptionfallbackkey", "FALLBACKKEYS");
        KS50::TPlatform::SetConfig("encryptionkey", "benchkeyABCD");
        // Keeps the hook that was set before, so the destructor can put it back; until then log
        // lines go to Quiet, which drops them.
        mPrevious = KS50::SetLogHook(&Quiet);
    }
    ~TBenchPrefs() {
        KS50::SetLogHook(mPrevious);
        KS50::ShutdownFileSystem();
        KS50::SetRootDirectories("", "", "");
        std::error_code ignored;
        // The error_code overload reports a failed removal instead of throwing, which would end
        // the program from a destructor.
        std::filesystem::remove_all(mRoot, ignored);
    }

private:
    static void Quiet(const char*) {}

    std::string mRoot;
    KS50::TLogHook mPrevious = nullptr;
};

void BM_PrefsGetGlobal(benchmark::State& state) {
    TBenchPrefs folder;
    // Declared after the folder, so the database is destroyed while its directory still exists.
    KS50::TPrefsDB prefs(true);
    // Writes the 50 keys without committing, then commits them together before timing starts.
    for (int i = 0; i < 50; ++i) prefs.SetIntPreference(KS50::str::sprintf("key%d", i), i, -1, false);
    prefs.Commit();
    int i = 0;
    for (auto _ : state) {
        // Cycles through the 50 keys, reading as strings what was set as integers. Formatting the
        // key is part of the timed work.
        benchmark::DoNotOptimize(prefs.GetStrPreference(KS50::str::sprintf("key%d", i++ % 50), "", -1));
    }
}
BENCHMARK(BM_PrefsGetGlobal);

void BM_PrefsSetGlobal(benchmark::State& state) {
    const bool commit = state.range(0) != 0;
    TBenchPrefs folder;
    KS50::TPrefsDB prefs(true);
    int i = 0;
    for (auto _ : state) {
        // The key repeats every 50 writes but the value keeps growing: key0 gets 0, then 50, then
        // 100, so a repeated write brings a new value.
        prefs.SetIntPreference(KS50::str::sprintf("key%d", i % 50), i, -1, commit);
        ++i;
    }
}
BENCHMARK(BM_PrefsSetGlobal)->Arg(0)->ArgName("commit");
BENCHMARK(BM_PrefsSetGlobal)->Arg(1)->ArgName("commit")->Unit(benchmark::kMicrosecond);

}  // namespace
