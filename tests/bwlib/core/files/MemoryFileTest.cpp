/*
 * Exercises the two kinds of file that live in memory: read-only blocks registered by name with
 * AddMemoryFile, and growable buffers opened as "buffer:". Tests go through TFile for the
 * behaviour callers see, and use TMemoryFile or TStringFileData directly for location text,
 * seeking and capacity. A registered name resolves to text holding the block's address and size,
 * which TMemoryFile parses to reach the bytes. The two kinds differ in when they report the end of
 * the file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/files/TMemoryFile.h"
#include "core/files/TStringFileData.h"
#include "tests/bwlib/core/files/FileTestFixture.h"

using namespace KS50;

namespace {

// The pattern repeats only after 256 bytes, so shifted data shows up in a comparison. Index 0
// gives 3, and index 37 gives 262, stored as 6.
std::vector<uint8_t> Block(size_t size) {
    std::vector<uint8_t> block(size);
    for (size_t i = 0; i < size; ++i) block[i] = static_cast<uint8_t>(i * 7 + 3);
    return block;
}

}  // namespace

using MemoryFileTest = FileLayerTest;

TEST_F(MemoryFileTest, RegisteredBlockReadsLikeAFileAndOnlyForReading) {
    const std::vector<uint8_t> block = Block(597);
    // Registered in mixed case and opened in lower case, since lookup of these names ignores case.
    AddMemoryFile("Mem/Block.BIN", block.data(), block.size());

    TFile file;
    ASSERT_TRUE(file.Open("mem/block.bin", kFileRead));
    EXPECT_EQ(file.GetLength(), 597);
    std::vector<uint8_t> bytes(600);
    // Asking for 600 bytes returns the 597 available, which also leaves the file at its end.
    EXPECT_EQ(file.Read(bytes.data(), 600), 597);
    bytes.resize(597);
    EXPECT_EQ(bytes, block);
    EXPECT_TRUE(file.IsEof());
    EXPECT_EQ(file.Write("x", 1), 0);
    EXPECT_EQ(file.GetBuffer(), nullptr);

    for (int mode : {kFileWrite, kFileReadUpdate}) {
        EXPECT_FALSE(file.Open("MEM/block.bin", mode)) << mode;
        // The file was open on the block before this loop, so a refused open also closes what was
        // there.
        EXPECT_FALSE(file.IsOpen()) << mode;
        EXPECT_EQ(OpenFile("mem/block.bin", mode), nullptr) << mode;
    }

    // A null block of size 0 removes the registration, again matching the name without regard to
    // case.
    AddMemoryFile("MEM/BLOCK.bin", nullptr, 0);
    EXPECT_FALSE(FileExists("mem/block.bin"));
    EXPECT_FALSE(file.Open("mem/block.bin", kFileRead));
}

TEST_F(MemoryFileTest, LocationTextCarriesTheFullAddress) {
    const std::vector<uint8_t> block = Block(16);
    AddMemoryFile("m.bin", block.data(), block.size());
    const str location = ResolvePath("m.bin", true);
    EXPECT_EQ(std::string(location.c_str()),
              "&" + std::to_string(reinterpret_cast<uintptr_t>(block.data())) + ",16");

    TMemoryFile memory;
    ASSERT_TRUE(memory.Open(location, kFileRead));
    uint8_t bytes[16] = {};
    EXPECT_EQ(memory.Read(bytes, 16), 16);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 16), block);

    // Covers a null address, a missing size, missing digits, a missing "&" and an address too
    // large for 64 bits.
    for (const char* bad : {"&0,5", "&123", "&abc,1", "&1,", "&,1", "1,2", "&99999999999999999999999,1"}) {
        EXPECT_FALSE(memory.Open(bad, kFileRead)) << bad;
        EXPECT_EQ(memory.Read(bytes, 1), 0) << bad;
    }
    EXPECT_FALSE(memory.Open(location, kFileWrite));
}

TEST_F(MemoryFileTest, MemoryFilePositions) {
    const uint8_t block[] = {'a', 0xFF, 'c', 'd'};
    TMemoryFile memory;
    ASSERT_TRUE(memory.OpenBlock(block, sizeof(block), kFileRead));
    // Stepping back from position 0 lands at the end, 4, instead of going negative.
    memory.UngetChar();
    EXPECT_EQ(memory.Tell(), 4);
    EXPECT_TRUE(memory.IsEof());
    memory.Seek(-3, kSeekEnd);
    EXPECT_EQ(memory.Tell(), 1);
    memory.Seek(1, kSeekCurrent);
    EXPECT_EQ(memory.Tell(), 2);
    // Position 9 is past the 4 bytes, so it is held at 4.
    memory.Seek(9, kSeekStart);
    EXPECT_EQ(memory.Tell(), 4);
    // An origin that is none of the seek constants leaves the position at 4.
    memory.Seek(1, 7);
    EXPECT_EQ(memory.Tell(), 4);

    AddMemoryFile("g.bin", block, sizeof(block));
    TFile file;
    ASSERT_TRUE(file.Open("g.bin", kFileRead));
    EXPECT_EQ(file.GetChar(), 'a');
    // Bytes come back unsigned, which keeps 0xFF (255) distinct from the -1 that marks the end.
    EXPECT_EQ(file.GetChar(), 255);
    file.UngetChar();
    EXPECT_EQ(file.GetChar(), 255);
    file.Seek(0, kSeekEnd);
    EXPECT_EQ(file.GetChar(), -1);
}

TEST_F(MemoryFileTest, BufferFileGrowsOverwritesAndReadsBack) {
    TFile file;
    ASSERT_TRUE(file.Open("buffer:", kFileWrite));
    EXPECT_EQ(file.GetBuffer(), nullptr);
    // Position and length are both 0 here, but a buffer reports its end only after a read or seek
    // has run past it.
    EXPECT_FALSE(file.IsEof());
    EXPECT_EQ(file.Write("abc", 3), 3);
    file.Seek(0, kSeekStart);
    // Writing at the start replaces one byte and keeps the rest: "abc" becomes "Xbc", with length
    // 3 and position 1.
    EXPECT_EQ(file.Write("X", 1), 1);
    EXPECT_EQ(file.GetLength(), 3);
    EXPECT_EQ(file.Tell(), 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetBuffer()), 3), "Xbc");

    // A second buffer is new and empty.
    TFile other;
    ASSERT_TRUE(other.Open("buffer:", kFileRead));
    EXPECT_EQ(other.GetLength(), 0);
    EXPECT_FALSE(FileExists("buffer:"));
    // Unlike registered names, the "buffer:" name must match in case.
    EXPECT_FALSE(other.Open("BUFFER:", kFileWrite));

    TStringFileData buffer;
    ASSERT_TRUE(buffer.Open("", kFileWrite));
    EXPECT_EQ(buffer.Write("abcd", 4), 4);
    // Each growth here leaves capacity at twice the length then needed: 4 bytes give 8, and 18
    // bytes give 36.
    EXPECT_EQ(buffer.GetCapacity(), 8u);
    EXPECT_EQ(buffer.Write("0123", 4), 4);  // 8 fits
    EXPECT_EQ(buffer.GetCapacity(), 8u);
    EXPECT_EQ(buffer.Write("0123456789", 10), 10);  // 18 > 2 * 8
    EXPECT_EQ(buffer.GetCapacity(), 36u);
    EXPECT_EQ(buffer.GetLength(), 18);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(buffer.GetBuffer()), 18), "abcd01230123456789");
}

TEST_F(MemoryFileTest, BufferFileReadsAndPositions) {
    TFile file;
    ASSERT_TRUE(file.Open("buffer:", kFileWrite));
    // The literal is split because d is a hex digit and would otherwise be taken into the \xff
    // escape.
    file.Write(
        "ab\xff"
        "d",
        4);
    file.Seek(0, kSeekStart);
    char bytes[10];
    EXPECT_EQ(file.Read(bytes, 10), 4);
    EXPECT_TRUE(file.IsEof());

    file.Seek(0, kSeekStart);
    // Wraps to the end as in a registered block, but without setting the end flag.
    file.UngetChar();
    EXPECT_EQ(file.Tell(), 4);
    EXPECT_FALSE(file.IsEof());
    file.Seek(2, kSeekStart);
    EXPECT_EQ(file.GetChar(), 255);
    file.UngetChar();
    EXPECT_EQ(file.GetChar(), 255);
    EXPECT_EQ(file.GetChar(), 'd');
    // Reading the last byte brings the position to 4 without setting the flag; the failed read
    // after it does.
    EXPECT_FALSE(file.IsEof());
    EXPECT_EQ(file.GetChar(), -1);
    EXPECT_TRUE(file.IsEof());
    // From 4 this would reach -4, so the position goes to the end and, unlike with UngetChar, the
    // flag is set.
    file.Seek(-8, kSeekCurrent);
    EXPECT_EQ(file.Tell(), 4);
    EXPECT_TRUE(file.IsEof());

    file.Close();
    EXPECT_EQ(file.GetBuffer(), nullptr);
}
