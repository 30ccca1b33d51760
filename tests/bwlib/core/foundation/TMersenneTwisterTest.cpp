/*
 * Compares the generator with the standard library's mt19937 and with fixed expected sequences,
 * then checks the helpers that turn draws into doubles, floats and bounded ints. Several tests run
 * two generators from the same state, one through the helper and one raw, which also shows how
 * many draws a helper consumes. Any change in that number would shift every later value of a
 * seeded sequence.
 */
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "core/foundation/LogLine.h"
#include "core/foundation/TMersenneTwister.h"

using namespace KS50;

namespace {

// The hook receives nothing but the text, so captured lines go to a global.
std::vector<std::string> gTwisterLog;
void CaptureTwisterLog(const char* text) { gTwisterLog.push_back(text); }

}  // namespace

TEST(TMersenneTwister, SingleWordSeedMatchesStandardGenerator) {
    TMersenneTwister mt;
    mt.Seed(5489);
    EXPECT_EQ(mt.NextUInt32(), 3499211612u);

    for (uint32_t seed : {5489u, 0u, 1u, 0xFFFFFFFFu, 0xDEADBEEFu}) {
        mt.Seed(seed);
        std::mt19937 ref(seed);
        // The generator's state holds 624 words, so 2000 draws cross its regeneration several
        // times.
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(mt.NextUInt32(), ref()) << "seed " << seed << " draw " << i;
    }

    mt.Seed(5489);
    uint32_t last = 0;
    for (int i = 0; i < 10000; ++i) last = mt.NextUInt32();
    // The C++ standard requires this value as the 10000th output of a default-seeded mt19937.
    EXPECT_EQ(last, 4123659995u);
}

TEST(TMersenneTwister, ArraySeedMatchesReferenceSequence) {
    const uint32_t key[] = {0x123, 0x234, 0x345, 0x456};
    const uint32_t expected[] = {1067595299u, 955945823u,  477289528u, 4107218783u, 4228976476u,
                                 3344332714u, 3355579695u, 227628506u, 810200273u,  2591290167u,
                                 2560260675u, 3242736208u, 646746669u, 1479517882u, 4245472273u};
    TMersenneTwister mt;
    mt.SeedByArray(key, 4);
    for (uint32_t want : expected) EXPECT_EQ(mt.NextUInt32(), want);

    // Reseeding restarts the sequence; a copy continues it independently.
    mt.SeedByArray(key, 4);
    TMersenneTwister copy = mt;
    EXPECT_EQ(mt.NextUInt32(), 1067595299u);
    EXPECT_EQ(copy.NextUInt32(), 1067595299u);
}

TEST(TMersenneTwister, DefaultSeedAndEmptyKeyGiveUsableGenerators) {
    const uint32_t defaultKey[] = {0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u};
    TMersenneTwister fresh, seeded;
    seeded.SeedByArray(defaultKey, 4);
    // 700 draws go past the first 624-word block, so a difference anywhere in the initial state
    // has room to show.
    for (int i = 0; i < 700; ++i) ASSERT_EQ(fresh.NextUInt32(), seeded.NextUInt32());

    gTwisterLog.clear();
    const TLogHook previous = SetLogHook(CaptureTwisterLog);
    TMersenneTwister empty, zero;
    empty.SeedByArray(nullptr, 0);
    // Put back before the first ASSERT, which would leave the test early with the capture still
    // installed.
    SetLogHook(previous);
    ASSERT_EQ(gTwisterLog.size(), 1u);
    EXPECT_NE(gTwisterLog[0].find("empty key"), std::string::npos);
    const uint32_t zeroKey[] = {0};
    zero.SeedByArray(zeroKey, 1);
    // An empty key is logged once and then behaves like a key made of a single zero word.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(empty.NextUInt32(), zero.NextUInt32());
}

TEST(TMersenneTwister, Real53CombinesTwoDraws) {
    TMersenneTwister mt, raw;
    mt.Seed(42);
    raw.Seed(42);
    for (int i = 0; i < 1000; ++i) {
        const uint32_t a = raw.NextUInt32() >> 5;
        const uint32_t b = raw.NextUInt32() >> 6;
        const double r = mt.NextReal53();
        // The first draw gives the upper 27 bits and the second the lower 26, joined as a * 2^26 +
        // b and divided by 2^53. The largest result is (2^53 - 1) / 2^53, still below 1.
        ASSERT_EQ(r, (a * 67108864.0 + b) / 9007199254740992.0);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

TEST(MtRandRange, BoundsAndBalance) {
    TMersenneTwister mt;
    mt.Seed(1234);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(MtRandRange(mt, 3, 3), 3);

    int ones = 0;
    const int kDraws = 20000;
    for (int i = 0; i < kDraws; ++i) {
        const int v = MtRandRange(mt, 0, 1);
        ASSERT_TRUE(v == 0 || v == 1);
        ones += v;
    }
    // Binomial sd is about 71: 600 is more than eight of them.
    EXPECT_NEAR(ones, kDraws / 2, 600);

    bool seen[7] = {};
    for (int i = 0; i < 2000; ++i) {
        const int v = MtRandRange(mt, -3, 3);
        ASSERT_GE(v, -3);
        ASSERT_LE(v, 3);
        // Shifts -3..3 to the indexes 0..6; the ASSERTs above keep the index inside the array.
        seen[v + 3] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);

    // The span of the whole int range does not fit an int; draws must still cover both halves.
    int negatives = 0;
    for (int i = 0; i < 2000; ++i) negatives += MtRandRange(mt, INT_MIN, INT_MAX) < 0 ? 1 : 0;
    // The standard deviation is about 22, so a margin of 200 is nearly nine of them.
    EXPECT_NEAR(negatives, 1000, 200);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(MtRandRange(mt, INT_MAX, INT_MAX), INT_MAX);
}

TEST(MtRandFloat, StaysBelowOne) {
    EXPECT_EQ(MtFloatFromDraw(0), 0.0f);
    EXPECT_LT(MtFloatFromDraw(0xFFFFFFFFu), 1.0f);
    // This is 1 - 2^-24, the largest float below 1.
    EXPECT_EQ(MtFloatFromDraw(0xFFFFFFFFu), 0.99999994f);
    // Dividing by exactly 2^32 would round these up to 1.0f.
    EXPECT_EQ(float(double(0xFFFFFFFFu) / 4294967296.0), 1.0f);
    // Floats just below 1 are 256 draws apart, so 0xFFFFFF80, which is 2^32 - 128, lies halfway to
    // 1 and would round up to it.
    EXPECT_LT(MtFloatFromDraw(0xFFFFFF80u), 1.0f);

    TMersenneTwister mt;
    mt.Seed(7);
    // The copy holds the same state, so equal values show that MtRandFloat uses exactly one draw.
    TMersenneTwister raw = mt;
    for (int i = 0; i < 1000; ++i) {
        const float f = MtRandFloat(mt);
        ASSERT_EQ(f, MtFloatFromDraw(raw.NextUInt32()));
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}
