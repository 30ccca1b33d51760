/*
 * Implements MT19937: seeding fills 624 state words, regeneration replaces them all in one pass,
 * and each integer draw tempers one of them. Both seedings leave the index at the end of the
 * state, so the first draw afterwards regenerates before handing anything out. The float helper
 * uses up one integer draw, the 53-bit real and the range helper two.
 */
#include "core/foundation/TMersenneTwister.h"

#include <cmath>

#include "core/foundation/LogLine.h"

namespace KS50 {

namespace {

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

}  // namespace

TMersenneTwister::TMersenneTwister() {
    static const uint32_t kDefaultKey[4] = {0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u};
    SeedByArray(kDefaultKey, 4);
}

void TMersenneTwister::Seed(uint32_t value) {
    mState[0] = value;
    for (uint32_t i = 1; i < kStateSize; ++i) {
        mState[i] = 1812433253u * (mState[i - 1] ^ (mState[i - 1] >> 30)) + i;
    }
    mIndex = kStateSize;
}

void TMersenneTwister::SeedByArray(const uint32_t* words, size_t count) {
    // Without key words the mixing below would read past the key; mix a single
    // zero word instead, which keeps the generator well seeded.
    static const uint32_t kZeroKey[1] = {0};
    if (words == nullptr || count == 0) {
        LogLine("TMersenneTwister::SeedByArray: empty key, seeding with a single zero word");
        words = kZeroKey;
        count = 1;
    }

    Seed(19650218u);
    uint32_t i = 1;
    size_t j = 0;
    // Runs for the longer of key and state, so each key word is used and each state word is mixed
    // even when the lengths differ; the shorter one is cycled.
    for (size_t k = count > size_t(kStateSize) ? count : size_t(kStateSize); k > 0; --k) {
        mState[i] =
            (mState[i] ^ ((mState[i - 1] ^ (mState[i - 1] >> 30)) * 1664525u)) + words[j] + uint32_t(j);
        ++i;
        ++j;
        if (i >= kStateSize) {
            // Word 0 takes over the last word before i wraps to 1, because the next step reads
            // mState[i - 1].
            mState[0] = mState[kStateSize - 1];
            i = 1;
        }
        if (j >= count) j = 0;
    }
    for (int k = kStateSize - 1; k > 0; --k) {
        mState[i] = (mState[i] ^ ((mState[i - 1] ^ (mState[i - 1] >> 30)) * 1566083941u)) - i;
        ++i;
        if (i >= kStateSize) {
            mState[0] = mState[kStateSize - 1];
            i = 1;
        }
    }
    // Guarantees a non-zero state whatever the key.
    mState[0] = 0x80000000u;
    mIndex = kStateSize;
}

void TMersenneTwister::Regenerate() {
    auto twist = [](uint32_t upper, uint32_t lower, uint32_t far) {
        const uint32_t y = (upper & kUpperMask) | (lower & kLowerMask);
        return far ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
    };
    int k = 0;
    // Works in place, so order matters: the first 227 words read old words 397 places ahead, and
    // later ones read words already renewed, 227 places back.
    for (; k < kStateSize - kShift; ++k) mState[k] = twist(mState[k], mState[k + 1], mState[k + kShift]);
    for (; k < kStateSize - 1; ++k) {
        mState[k] = twist(mState[k], mState[k + 1], mState[k + kShift - kStateSize]);
    }
    // The last word pairs with word 0, which is already new at this point.
    mState[kStateSize - 1] = twist(mState[kStateSize - 1], mState[0], mState[kShift - 1]);
    mIndex = 0;
}

uint32_t TMersenneTwister::NextUInt32() {
    if (mIndex >= uint32_t(kStateSize)) Regenerate();
    uint32_t y = mState[mIndex++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

double TMersenneTwister::NextReal53() {
    const uint32_t a = NextUInt32() >> 5;
    const uint32_t b = NextUInt32() >> 6;
    // Joins 27 high bits and 26 low bits into a 53-bit integer and divides by 2^53. Draws of
    // 0x80000000 and 0 give 0.5.
    return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

int MtRandRange(TMersenneTwister& mt, int low, int high) {
    // Kept in double throughout: the span of the full int range does not fit an int,
    // and the truncated offset always lands back inside the int range.
    const double span = double(high) - double(low) + 1.0;
    // For 1 to 6 the span is 6, so a real of 0.5 gives 1 + 3 = 4.
    return int(double(low) + std::trunc(span * mt.NextReal53()));
}

float MtFloatFromDraw(uint32_t draw) { return float(double(draw) * (1.0 / 4294967424.0)); }

}  // namespace KS50
