/*
 * Checks the machine identifier, the address block it is computed from and the seeds built on the
 * same block. The identifier must repeat between calls and be reproducible from the address. Seeds
 * carry the address, a time word and a last word that tells them apart.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>

#include "core/foundation/TMachineId.h"

using namespace KS50;

namespace {

// The 16 characters form eight pairs: the first of a pair lies in 64 to 95, the second in A to Z.
void ExpectWellFormed(const str& id) {
    ASSERT_EQ(id.byteLength(), 16) << id.c_str();
    for (int i = 0; i < 16; i += 2) {
        EXPECT_GE(id.charAt(i), 64) << id.c_str();
        EXPECT_LE(id.charAt(i), 95) << id.c_str();
        EXPECT_GE(id.charAt(i + 1), 'A') << id.c_str();
        EXPECT_LE(id.charAt(i + 1), 'Z') << id.c_str();
    }
}

}  // namespace

TEST(MachineId, StableAndInItsCharacterRanges) {
    str first = GetComputerId();
    ExpectWellFormed(first);
    EXPECT_EQ(GetComputerId(), first);

    uint8_t address[8];
    GetPrimaryMACAddress(address);
    EXPECT_EQ(address[6], 0);
    EXPECT_EQ(address[7], 0);
    EXPECT_EQ(ComputerIdFromAddress(address), first);
}

TEST(MachineId, EveryAddressByteShowsInTheIdentifier) {
    const uint8_t blocks[][8] = {
        {0, 0, 0, 0, 0, 0, 0, 0},
        {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0},
        {0x00, 0x1B, 0x21, 0x3A, 0x4C, 0x5D, 0, 0},
    };
    for (const auto& block : blocks) {
        str base = ComputerIdFromAddress(block);
        ExpectWellFormed(base);
        for (int byte = 0; byte < 6; ++byte) {
            uint8_t changed[8];
            std::memcpy(changed, block, 8);
            changed[byte] ^= 0x01;
            EXPECT_NE(ComputerIdFromAddress(changed), base) << "byte " << byte;
            // Undoes the first flip and leaves only the top bit changed, as 0x01 ^ 0x81 is 0x80:
            // 0x1B became 0x1A and now becomes 0x9B.
            changed[byte] ^= 0x81;
            EXPECT_NE(ComputerIdFromAddress(changed), base) << "byte " << byte;
        }
    }
}

TEST(MachineId, SeedsWithinOneSecondDifferOnlyInTheLastWord) {
    uint32_t a[4], b[4];
    // Two seeds may fall on either side of a second boundary, so the pair is retried until the
    // time words agree.
    for (int attempt = 0; attempt < 5; ++attempt) {
        MakeUniqueSeed(reinterpret_cast<uint8_t*>(a));
        MakeUniqueSeed(reinterpret_cast<uint8_t*>(b));
        if (a[2] == b[2]) break;
    }
    ASSERT_EQ(a[2], b[2]);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_EQ(a[1], b[1]);
    EXPECT_NE(a[3], b[3]);
    EXPECT_LE(static_cast<time_t>(a[2]) - std::time(nullptr), 0);

    uint8_t address[8];
    GetPrimaryMACAddress(address);
    EXPECT_EQ(std::memcmp(a, address, 8), 0);
}
