#pragma once

#include <cstddef>
#include <cstdint>

namespace KS50 {

// The MT19937 generator with its two standard seedings. Plain value, no lock:
// each instance belongs to one thread.
class TMersenneTwister {
public:
    static constexpr int kStateSize = 624;

    // Seeded by a fixed array so a fresh generator is usable at once.
    TMersenneTwister();

    void Seed(uint32_t value);
    void SeedByArray(const uint32_t* words, size_t count);

    uint32_t NextUInt32();
    // Uniform in [0, 1) with 53 bits of resolution, from two draws.
    double NextReal53();

private:
    void Regenerate();

    uint32_t mState[kStateSize];
    uint32_t mIndex;
};

static_assert(sizeof(TMersenneTwister) == 625 * sizeof(uint32_t), "the generator record is 625 words");

// low + trunc((high - low + 1) * NextReal53()), in double precision; every
// integer of [low, high] is equally likely when low <= high.
int MtRandRange(TMersenneTwister& mt, int low, int high);

// A draw scaled by 1 / (2^32 + 128) so that even the largest one stays below
// 1.0f after rounding to float.
float MtFloatFromDraw(uint32_t draw);
inline float MtRandFloat(TMersenneTwister& mt) { return MtFloatFromDraw(mt.NextUInt32()); }

}  // namespace KS50
