/*
 * Pins the byte layout that SaveWriter produces and SaveReader takes apart. Expected bytes are
 * spelled out instead of relying on a round trip alone, so changing writer and reader in the same
 * way still fails here, as it would make existing saves unreadable.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/SaveEncoding.h"

using namespace lantern_works;
using Bytes = std::vector<uint8_t>;

// The count is in bytes, not characters: the two-byte UTF-8 letter counts 2 + 1 = 3, and an empty
// string still counts 1.
TEST(SaveEncoding, StringsCountTheirBytesAndTheTerminatingZero) {
    const std::pair<const char*, Bytes> cases[] = {
        {"abc", {4, 0, 0, 0, 0x61, 0x62, 0x63, 0}},
        {"\xC3\xA9", {3, 0, 0, 0, 0xC3, 0xA9, 0}},
        {"", {1, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SaveWriter out;
        WriteString(c.first, out);
        EXPECT_EQ(out.Bytes(), c.second) << c.first;
        SaveReader in(out.Bytes().data(), out.Bytes().size());
        KS50::str back;
        ASSERT_TRUE(ReadString(back, in));
        EXPECT_EQ(std::string(back.c_str()), c.first);
        EXPECT_EQ(in.Left(), 0u);
    }
}

TEST(SaveEncoding, ReadingAStringStopsAtItsFirstZeroOrTakesAllBytes) {
    const std::pair<Bytes, const char*> cases[] = {
        {{0, 0, 0, 0}, ""},
        {{3, 0, 0, 0, 'a', 'b', 'c'}, "abc"},
        {{4, 0, 0, 0, 'a', 0, 'c', 0}, "a"},
    };
    for (const auto& c : cases) {
        SaveReader in(c.first.data(), c.first.size());
        // Starts non-empty to show that a count of 0 clears the old text.
        KS50::str text("x");
        ASSERT_TRUE(ReadString(text, in));
        EXPECT_EQ(std::string(text.c_str()), c.second);
        // All counted bytes are consumed even when the text ends early, as with "a" out of four;
        // otherwise the next item would start inside this one.
        EXPECT_EQ(in.Left(), 0u);
    }
}

TEST(SaveEncoding, NumbersAreLittleEndianAndU64PutsTheLowWordFirst) {
    SaveWriter out;
    out.U32(0x04030201u);
    out.I32(-2);
    out.Byte(7);
    out.Bool(true);
    out.Float(1.0f);
    out.U64(uint64_t{0x0000000200000001});
    // -2 is 0xFFFFFFFE and 1.0f is 0x3F800000, each stored lowest byte first, with no padding
    // after the single bytes.
    const Bytes expected = {1, 2, 3, 4, 0xFE, 0xFF, 0xFF, 0xFF, 7, 1, 0, 0, 0x80, 0x3F, 1, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(out.Bytes(), expected);

    SaveReader in(expected.data(), expected.size());
    uint32_t u = 0;
    int32_t i = 0;
    uint8_t b = 0;
    bool flag = false;
    float f = 0;
    uint64_t wide = 0;
    EXPECT_TRUE(in.U32(u) && in.I32(i) && in.Byte(b) && in.Bool(flag) && in.Float(f) && in.U64(wide));
    EXPECT_EQ(u, 0x04030201u);
    EXPECT_EQ(i, -2);
    EXPECT_EQ(b, 7);
    EXPECT_TRUE(flag);
    EXPECT_EQ(f, 1.0f);
    EXPECT_EQ(wide, uint64_t{0x0000000200000001});
    EXPECT_FALSE(in.Byte(b));
    EXPECT_TRUE(in.Failed());
}

TEST(SaveEncoding, CountsAndLengthsBeyondTheDataFailAndTheReaderStaysFailed) {
    const Bytes huge = {0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 0, 0, 0, 0};
    SaveReader strings(huge.data(), huge.size());
    KS50::str text;
    EXPECT_FALSE(ReadString(text, strings));
    uint32_t value = 0;
    // Six bytes remain after the count, enough for a U32, so only the earlier failure can make
    // this read fail.
    EXPECT_FALSE(strings.U32(value));

    SaveReader counts(huge.data(), huge.size());
    uint32_t count = 0;
    EXPECT_FALSE(counts.Count(count, 4));
    const Bytes two = {2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0};
    SaveReader fits(two.data(), two.size());
    EXPECT_TRUE(fits.Count(count, 4));
    EXPECT_EQ(count, 2u);
    SaveReader tooWide(two.data(), two.size());
    // Count's second argument is the least size of one element: 2 * 4 fits the 8 bytes left, 2 * 5
    // does not.
    EXPECT_FALSE(tooWide.Count(count, 5));
}
