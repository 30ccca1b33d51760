/*
 * Times the str class at appending, formatting and reading characters by index. Two benchmarks use
 * the standard library for the same work, std::string for appending and snprintf for formatting,
 * as yardsticks for the str results. Inputs are built before the timed loops, and each result goes
 * to DoNotOptimize so that the compiler cannot drop the work.
 */
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/foundation/str.h"

using KS50::str;

namespace {

// Cycles through eight code points that take 1, 2, 1, 3, 1, 4, 1 and 2 bytes in UTF-8, so an index
// into the text is not a byte offset.
str MixedText(int chars) {
    static const int kCodePoints[] = {'a', 0xE9, 'b', 0x20AC, 'c', 0x1F600, ' ', 0x3B1};
    str s;
    for (int i = 0; i < chars; ++i) s += kCodePoints[i % 8];
    return s;
}

}  // namespace

static void BM_StrAppendCodePoint(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        str s;
        // 'a' + i % 26 is an int, so this takes the same operator as MixedText, not one for char.
        // The letters start again at 'a' when i is 26.
        for (int i = 0; i < n; ++i) s += 'a' + i % 26;
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StrAppendCodePoint)->Arg(16)->Arg(256)->Arg(4096);

static void BM_StrAppendString(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const str piece("piece é ");
    for (auto _ : state) {
        // A new string on every pass keeps the cost of growing from empty in the measurement.
        str s;
        for (int i = 0; i < n; ++i) s += piece;
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StrAppendString)->Arg(16)->Arg(256)->Arg(4096);

static void BM_StdStringAppend(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Must stay the same text as in BM_StrAppendString for the comparison to hold.
    const std::string piece("piece é ");
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < n; ++i) s += piece;
        benchmark::DoNotOptimize(s.c_str());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_StdStringAppend)->Arg(16)->Arg(256)->Arg(4096);

static void BM_GetFormatted(benchmark::State& state) {
    const str format("Score: %d of %s (%5.1f%%)");
    const str name("player");
    int score = 0;
    for (auto _ : state) {
        // Counting score up gives every pass a different number to format.
        str s = str::getFormatted(format, ++score, name, 87.5f);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_GetFormatted);

static void BM_GetFormattedNumbered(benchmark::State& state) {
    // The placeholders take the arguments out of order: name is passed first but stands last in
    // the text.
    const str format("%2% of %1%");
    const str name("box");
    int score = 0;
    for (auto _ : state) {
        str s = str::getFormatted(format, name, ++score);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_GetFormattedNumbered);

static void BM_Snprintf(benchmark::State& state) {
    const char* name = "player";
    int score = 0;
    // Ample room: with a ten-digit score the text is 36 characters long.
    char buf[128];
    for (auto _ : state) {
        std::snprintf(buf, sizeof buf, "Score: %d of %s (%5.1f%%)", ++score, name, 87.5);
        benchmark::DoNotOptimize(buf);
    }
}
BENCHMARK(BM_Snprintf);

static void BM_CharAtForward(benchmark::State& state) {
    const str text = MixedText(static_cast<int>(state.range(0)));
    const int n = text.length();
    for (auto _ : state) {
        int sum = 0;
        // The sum cannot overflow: eight code points add up to 138,380, so 4096 of them come to
        // 70,850,560.
        for (int i = 0; i < n; ++i) sum += text.charAt(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CharAtForward)->Arg(64)->Arg(4096);

static void BM_CharAtBackward(benchmark::State& state) {
    const str text = MixedText(static_cast<int>(state.range(0)));
    const int n = text.length();
    for (auto _ : state) {
        int sum = 0;
        // Same text and sum as the forward walk, so a difference in time comes from the direction
        // alone.
        for (int i = n - 1; i >= 0; --i) sum += text.charAt(i);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_CharAtBackward)->Arg(64)->Arg(4096);
