// Settings cipher throughput in both forms, and the key set-up that every
// TCipher pays when it is built (every user builds its own).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/foundation/TPlatform.h"
#include "core/persist/TCipher.h"

namespace {

constexpr char kKeyText[] = "benchkeyWXYZ";

// Called first in each benchmark, before a cipher is built, because a filter may run any one of
// them alone.
void UseBenchSettings() { KS50::TPlatform::SetConfig("encryptionfallbackkey", "BENCHFALLBAK"); }

// A fixed pattern that starts 7, 138, 13 (269 modulo 256). As 131 is odd, all 256 byte values
// occur before it repeats.
std::vector<uint8_t> Payload(int64_t size) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 + 7);
    return bytes;
}

void BM_KeySetup(benchmark::State& state) {
    UseBenchSettings();
    for (auto _ : state) {
        KS50::TCipher cipher(kKeyText);
        benchmark::DoNotOptimize(&cipher);
    }
}
BENCHMARK(BM_KeySetup);

// The first argument is the payload size in bytes, the second picks the text form (1) or the raw
// form (0).
void BM_Encrypt(benchmark::State& state) {
    UseBenchSettings();
    const bool textForm = state.range(1) != 0;
    KS50::TCipher cipher(kKeyText);
    const std::vector<uint8_t> plain = Payload(state.range(0));
    const int size = static_cast<int>(plain.size());
    // With no output buffer the call returns the size needed, which sizes the vector once, outside
    // the timed loop.
    std::vector<uint8_t> out(cipher.EncryptBuffer(plain.data(), size, nullptr, 0, textForm));
    for (auto _ : state) {
        cipher.EncryptBuffer(plain.data(), size, out.data(), static_cast<int>(out.size()), textForm);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts plain bytes and not output bytes, so the rates of both forms compare directly.
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetLabel(textForm ? "text" : "raw");
}
BENCHMARK(BM_Encrypt)->ArgsProduct({{64, 4096, 1 << 20}, {0, 1}});

void BM_Decrypt(benchmark::State& state) {
    UseBenchSettings();
    const bool textForm = state.range(1) != 0;
    KS50::TCipher cipher(kKeyText);
    const std::vector<uint8_t> plain = Payload(state.range(0));
    const int size = static_cast<int>(plain.size());
    std::vector<uint8_t> enciphered(cipher.EncryptBuffer(plain.data(), size, nullptr, 0, textForm));
    const int encipheredSize = static_cast<int>(enciphered.size());
    // The second call does the enciphering. The timed loop then decrypts into a separate buffer,
    // so the same input serves every round.
    cipher.EncryptBuffer(plain.data(), size, enciphered.data(), encipheredSize, textForm);
    std::vector<uint8_t> out(plain.size());
    for (auto _ : state) {
        cipher.DecryptBuffer(enciphered.data(), encipheredSize, out.data(), size, textForm);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
    state.SetLabel(textForm ? "text" : "raw");
}
BENCHMARK(BM_Decrypt)->ArgsProduct({{64, 4096, 1 << 20}, {0, 1}});

// A preference value: a fresh cipher, one short string each way.
void BM_ShortStringRoundTrip(benchmark::State& state) {
    // The cipher is built inside the loop, so this time includes the cost that BM_KeySetup
    // measures alone.
    UseBenchSettings();
    for (auto _ : state) {
        KS50::TCipher cipher(kKeyText);
        benchmark::DoNotOptimize(cipher.DecryptString(cipher.EncryptString("volume=0.75")));
    }
}
BENCHMARK(BM_ShortStringRoundTrip);

}  // namespace
