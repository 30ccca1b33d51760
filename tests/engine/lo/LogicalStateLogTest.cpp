/*
 * Tests the binary log of item states, in memory and as a file in the user folder. The bytes are a
 * four-byte count, then for each entry a four-byte name length that includes the closing zero, the
 * name and a four-byte state, with the low byte first. Decoding keeps the whole entries before any
 * damage and returns whether the data was complete; reading a file succeeds on damaged data too
 * and reports it in the platform log. Writing goes through a temporary file, and on success leaves
 * a stamp of the bytes in the game state, so a later read can tell whether the two files belong
 * together.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/files/SafeSave.h"
#include "core/files/TFile.h"
#include "core/foundation/TPlatform.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalStateLog.h"
#include "platform/TPlatformData.h"
#include "support/GameTestKit.h"
#include "support/GuardedBytes.h"
#include "support/PlatformTestEnv.h"

using namespace lantern_works;
using game_test::ReadFixture;

namespace lantern_works {
// This operator and PrintTo below must stay in the namespace of StateLogEntry: gtest and the
// comparison of whole logs find them through the argument's namespace.
bool operator==(const StateLogEntry& a, const StateLogEntry& b) {
    return a.name == b.name && a.state == b.state;
}
void PrintTo(const StateLogEntry& entry, std::ostream* out) {
    *out << "{" << entry.name << ", " << entry.state << "}";
}
}  // namespace lantern_works

namespace {

std::string FixturePath(const char* name) { return std::string(KS50_TEST_DIR) + "/fixtures/" + name; }

// A played location: an item set twice, a name longer than 255 bytes and two
// names that differ in case.
StateLog Played() {
    // The name has 20 + 300 + 13 = 333 bytes, so its stored length is 334, which needs the second
    // byte of the length field.
    const std::string longName = "hall_cabinet_drawer_" + std::string(300, 'x') + "_with_the_key";
    return {{"door", 1}, {longName, 3}, {"door", 2}, {"Door", 5}, {"key", 800000}};
}

// Decodes a copy of the bytes that ends right before an unreadable page, so
// that reading one byte too far faults.
bool DecodeGuarded(const std::string& bytes, StateLog& out) {
    GuardedBytes copy(bytes.data(), bytes.size(), false);
    // ASSERT_TRUE would not compile here, because it returns without a value from a function that
    // must return a bool.
    EXPECT_TRUE(copy.Data());
    return DecodeStateLog(reinterpret_cast<const unsigned char*>(copy.Data()), bytes.size(), out);
}

// Spells the number out low byte first, without help from the encoder under test: 0x0A0B0C0D
// becomes 0D 0C 0B 0A.
std::string U32Bytes(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
    return bytes;
}

// The user folder of a throw-away home behind a bare facade.
class LogicalStateFileTest : public ::testing::Test {
protected:
    std::string DiskPath(const std::string& name) const {
        return KS50::ResolvePath(KS50::str(name.c_str()), false).c_str();
    }
    std::string ReadUserFile(const std::string& name) const { return ReadFixture(DiskPath(name)); }
    void WriteUserFile(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path path(DiskPath(name));
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary, so the file is flushed and closed when this statement ends
        // and can be read right after it.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // The fixture's bytes, which KS50_WRITE_FIXTURES=1 has the writer make first.
    std::string Fixture(const char* name, const StateLog& log) {
        // The writer works in the user folder, so its file is copied from there over the stored
        // fixture. Without the variable the stored bytes are compared as they are, and a change of
        // the format shows as a difference.
        if (std::getenv("KS50_WRITE_FIXTURES")) {
            const std::string userName = std::string("user:") + name;
            EXPECT_TRUE(WriteStateLogFile(userName, log));
            std::filesystem::copy_file(DiskPath(userName), FixturePath(name),
                                       std::filesystem::copy_options::overwrite_existing);
        }
        return ReadFixture(FixturePath(name));
    }

    // Declared before the platform, so it is built first and destroyed last.
    TPlatformTestEnv env;
    KS50::TPlatform platform{new KS50::TPlatformData(nullptr, nullptr, nullptr)};
};

}  // namespace

TEST(LogicalStateLogTest, EncodesEntriesByteForByte) {
    // The literals hold zero bytes, so their lengths are given; otherwise the string would end at
    // the first zero. "door" takes 4 + 4 + 5 + 4 = 17 bytes with the count, and an empty name
    // still has length 1 for its zero byte.
    const struct {
        StateLog log;
        std::string bytes;
    } cases[] = {
        {{}, std::string("\0\0\0\0", 4)},
        {{{"door", 7}}, U32Bytes(1) + std::string("\5\0\0\0door\0\7\0\0\0", 13)},
        {{{"a", 0x0A0B0C0D}, {"", 2}},
         U32Bytes(2) + U32Bytes(2) + std::string("a\0", 2) + U32Bytes(0x0A0B0C0D) + U32Bytes(1) + std::string("\0", 1) + U32Bytes(2)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EncodeStateLog(c.log), c.bytes);
        // The old entry shows that decoding replaces the output instead of adding to it.
        StateLog decoded{{"left over", 9}};
        EXPECT_TRUE(DecodeGuarded(c.bytes, decoded));
        EXPECT_EQ(decoded, c.log);
    }
}

// Every cut of the played file keeps exactly the entries that end before the
// cut; only the whole file reads as whole.
TEST_F(LogicalStateFileTest, EveryCutKeepsTheWholeEntriesBeforeIt) {
    const StateLog played = Played();
    EXPECT_EQ(Fixture("lostate_empty.dat", {}), EncodeStateLog({}));
    const std::string bytes = Fixture("lostate_played.dat", played);
    ASSERT_EQ(bytes, EncodeStateLog(played));
    StateLog decoded;
    ASSERT_TRUE(DecodeGuarded(bytes, decoded));
    ASSERT_EQ(decoded, played);

    std::vector<size_t> ends;
    // The first entry starts after the four bytes of the count.
    size_t end = 4;
    for (const StateLogEntry& entry : played) ends.push_back(end += 4 + entry.name.size() + 1 + 4);
    ASSERT_EQ(end, bytes.size());
    for (size_t cut = 0; cut <= bytes.size(); ++cut) {
        // Counts the entries that end at or before the cut. "door" ends at 17 and the long name at
        // 359, so a cut at 358 keeps one entry. A cut exactly at 17 also reads as incomplete,
        // because the count still promises five.
        size_t whole = 0;
        while (whole < ends.size() && ends[whole] <= cut) ++whole;
        StateLog out{{"left over", 9}};
        EXPECT_EQ(DecodeGuarded(bytes.substr(0, cut), out), cut == bytes.size()) << cut;
        EXPECT_EQ(out, StateLog(played.begin(), played.begin() + whole)) << cut;
    }
}

// Damage inside the data stops the read after the whole entries before it.
TEST(LogicalStateLogTest, DamagedDataKeepsTheWholeEntriesBeforeIt) {
    // One valid entry of 13 bytes, placed around the damage to show what is kept before it and
    // whether reading goes on after it.
    const std::string door = U32Bytes(5) + std::string("door\0", 5) + U32Bytes(1);
    // With the lengths 9 and 5 the name would use up all the bytes that are left, with none for
    // the state, so the entry is dropped. A name ends at its first zero byte or at its length,
    // whichever comes first, while the read position moves on by the full length: "ab" is kept and
    // its state 6 is still found. Bytes beyond the counted entries are ignored.
    const struct {
        const char* what;
        std::string bytes;
        bool whole;
        StateLog kept;
    } cases[] = {
        {"a count far larger than the entries",
         U32Bytes(0xFFFFFFFF) + door + door,
         false,
         {{"door", 1}, {"door", 1}}},
        {"a name length of 0", U32Bytes(3) + door + U32Bytes(0) + U32Bytes(7) + door, false, {{"door", 1}}},
        {"a name length past the end",
         U32Bytes(2) + door + U32Bytes(9) + std::string("lamp\0", 5) + U32Bytes(1),
         false,
         {{"door", 1}}},
        {"a name length of all the rest",
         U32Bytes(2) + door + U32Bytes(5) + std::string("lamp\0", 5),
         false,
         {{"door", 1}}},
        {"a name without its zero byte",
         U32Bytes(2) + U32Bytes(3) + "key" + U32Bytes(4) + door,
         true,
         {{"key", 4}, {"door", 1}}},
        {"a zero byte inside the name",
         U32Bytes(1) + U32Bytes(5) + std::string("ab\0cd", 5) + U32Bytes(6),
         true,
         {{"ab", 6}}},
        {"bytes after the last entry", U32Bytes(1) + door + "more", true, {{"door", 1}}},
    };
    for (const auto& c : cases) {
        StateLog out;
        EXPECT_EQ(DecodeGuarded(c.bytes, out), c.whole) << c.what;
        EXPECT_EQ(out, c.kept) << c.what;
    }
}

TEST_F(LogicalStateFileTest, ReadingADamagedFileKeepsItsWholeEntriesAndLogsOneLine) {
    const StateLog played = Played();
    const std::string bytes = EncodeStateLog(played);
    const std::string name = "user:test_lostate.dat";
    // Three bytes less cuts into the four-byte state of the last entry, so just that entry is
    // lost.
    WriteUserFile(name, bytes.substr(0, bytes.size() - 3));

    TPlatformTestEnv::Log().clear();
    StateLog out{{"left over", 9}};
    // Unlike the decoder, the file reader returns true for damaged data; the log line is what
    // tells the difference.
    EXPECT_TRUE(ReadStateLogFile(name, out));
    EXPECT_EQ(out, StateLog(played.begin(), played.end() - 1));
    ASSERT_EQ(TPlatformTestEnv::Log().size(), 1u);
    EXPECT_NE(TPlatformTestEnv::Log()[0].find(name), std::string::npos) << TPlatformTestEnv::Log()[0];

    WriteUserFile(name, bytes);
    TPlatformTestEnv::Log().clear();
    EXPECT_TRUE(ReadStateLogFile(name, out));
    EXPECT_EQ(out, played);
    EXPECT_TRUE(TPlatformTestEnv::Log().empty());

    // Filled first, to show that a missing file empties the output as well as returning false.
    out = played;
    EXPECT_FALSE(ReadStateLogFile("user:none_lostate.dat", out));
    EXPECT_TRUE(out.empty());
}

// A folder where the temporary file goes makes the write fail, for root too.
TEST_F(LogicalStateFileTest, AFailedWriteKeepsTheOldFile) {
    const std::string name = "user:test_lostate.dat";
    ASSERT_TRUE(WriteStateLogFile(name, Played()));
    const std::string before = ReadUserFile(name);
    ASSERT_EQ(before, EncodeStateLog(Played()));
    // The folder takes the very path where the writer puts its temporary file, so the save stops
    // before the old file is replaced.
    const std::string blocker = KS50::SafeSaveTempPath(DiskPath(name).c_str()).c_str();
    ASSERT_TRUE(std::filesystem::create_directory(blocker));

    TPlatformTestEnv::Log().clear();
    EXPECT_FALSE(WriteStateLogFile(name, {{"door", 9}}));
    EXPECT_EQ(TPlatformTestEnv::Log().size(), 1u);
    EXPECT_EQ(ReadUserFile(name), before);

    std::filesystem::remove(blocker);
    EXPECT_TRUE(WriteStateLogFile(name, {}));
    EXPECT_EQ(ReadUserFile(name), std::string("\0\0\0\0", 4));
}

// Written one after the other, the logical state and the game state are told
// apart when only the first of them reached the disk.
TEST_F(LogicalStateFileTest, TheGameStateCarriesTheStampOfTheLogicalStateOnTheDisk) {
    const std::string name = "user:lostate_test.dat";
    const std::string played = EncodeStateLog(Played());
    const uint32_t playedStamp = StateLogStamp(played.data(), played.size());
    // The game state has to exist before the log is written, because a successful write stores the
    // stamp in it.
    GameState::Create(0);
    GameState& state = GameState::Instance();
    uint32_t stamp = 0;
    EXPECT_FALSE(state.GetLogicalStateStamp(stamp)) << "a new game has none";
    ASSERT_TRUE(WriteStateLogFile(name, Played()));
    ASSERT_TRUE(state.GetLogicalStateStamp(stamp));
    EXPECT_EQ(stamp, playedStamp);

    // A failed write leaves the old file, and the stamp names that one.
    const std::string blocker = KS50::SafeSaveTempPath(DiskPath(name).c_str()).c_str();
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    EXPECT_FALSE(WriteStateLogFile(name, {{"door", 9}}));
    std::filesystem::remove(blocker);
    ASSERT_TRUE(state.GetLogicalStateStamp(stamp));
    EXPECT_EQ(stamp, playedStamp);

    // The stamp goes through the game-state file.
    ASSERT_TRUE(state.SaveToFile("user:gamestate_default.dat"));
    // Creating the state anew drops the one in memory, so the stamp read next comes from the saved
    // file.
    GameState::Create(0);
    ASSERT_TRUE(GameState::Instance().GetLogicalStateStamp(stamp));
    EXPECT_EQ(stamp, playedStamp);

    struct Case {
        const char* what;
        std::string bytes;
        size_t lines;
    };
    // Both files decode without damage. The second has another stamp than the game state carries,
    // which costs one log line but does not make the read fail.
    const Case cases[] = {
        {"the pair", played, 0},
        {"a later save's file", EncodeStateLog({{"door", 9}}), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written past WriteStateLogFile on purpose: that would renew the stamp in the game state,
        // and the two could not differ.
        WriteUserFile(name, c.bytes);
        TPlatformTestEnv::Log().clear();
        StateLog out;
        EXPECT_TRUE(ReadStateLogFile(name, out));
        EXPECT_EQ(TPlatformTestEnv::Log().size(), c.lines);
    }
    GameState::Destroy();
}
