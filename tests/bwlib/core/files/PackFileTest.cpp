/*
 * Checks that the tables of pack files join the file layer's name map and that one entry then
 * reads like a file of its own. Tests lay out files with Put, build packs with packtool::MakePack
 * and then call InitFileSystem, whose scan reads the tables, so the files must be in place first.
 * An entry resolves to a location text "@pack:offset,size", which TFile or TFlatFile opens as a
 * window onto the pack.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/files/TFile.h"
#include "core/files/TFlatFile.h"
#include "tests/bwlib/core/files/FileTestFixture.h"
#include "tools/packtool/PackWriter.h"

using namespace KS50;

namespace {

// Byte i holds the value i, so a byte read back tells its own offset.
std::string Bytes120() {
    std::string bytes;
    for (int i = 0; i < 120; ++i) bytes.push_back(static_cast<char>(i));
    return bytes;
}

// Overwrites four existing bytes of a copy in little-endian order: 0x80000000 becomes 00 00 00 80.
// The string does not grow, so at + 3 must lie inside it.
std::string WithU32(std::string bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

}  // namespace

using PackFileTest = FileLayerTest;

TEST_F(PackFileTest, EntriesResolveInAnyCaseAndTheLaterPackWins) {
    Put("assets/a.bwp", packtool::MakePack({{"Images/X.png", "A"}, {"only/a.txt", "only-a"}}));
    Put("assets/b.bwp", packtool::MakePack({{"images/x.PNG", "B"}, {"loose/y.txt", "packed"}}));
    // A loose file beats a pack entry of the same name, so loose/y.txt reads "loose" although
    // b.bwp holds it too.
    Put("assets/loose/Y.txt", "loose");
    InitFileSystem();

    struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"images/x.png", "B"},    {"IMAGES/X.PNG", "B"},    {"assets/Images/x.png", "B"},
        {"only/a.txt", "only-a"}, {"loose/y.txt", "loose"}, {"images/y.png", "<closed>"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadName(c.name), c.expected) << c.name;
    EXPECT_EQ(ResolvePath("images/x.png", true).charAt(0), '@');
}

// The ".bwp" need not end the name, so music.bwp.old is read as a pack, but its case counts and
// the file must lie directly in assets.
TEST_F(PackFileTest, OnlyFilesNamedLikePacksInTheDataFolderAreRead) {
    Put("assets/music.bwp.old", packtool::MakePack({{"music/old.ogg", "old"}}));
    Put("assets/DATA.BWP", packtool::MakePack({{"data/upper.txt", "upper"}}));
    Put("assets/sub/inner.bwp", packtool::MakePack({{"inner.txt", "inner"}}));
    // A user-folder file sharing a data pack's name must not re-read that pack over
    // the loose files scanned since.
    Put("assets/z.bwp", packtool::MakePack({{"shadow.txt", "packed"}}));
    Put("assets/shadow.txt", "loose");
    Put("user/z.bwp", "anything");
    InitFileSystem();

    EXPECT_EQ(ReadName("music/old.ogg"), "old");
    EXPECT_FALSE(FileExists("data/upper.txt"));
    EXPECT_FALSE(FileExists("inner.txt"));
    EXPECT_EQ(ReadName("shadow.txt"), "loose");
    // Packs are data files too.
    EXPECT_TRUE(FileExists("sub/inner.bwp"));
}

TEST_F(PackFileTest, FileWithoutTheMagicUsesNoIndex) {
    Put("assets/a.bwp", "JUNK and more junk");
    Put("assets/b.bwp", packtool::MakePack({{"x.txt", "x"}}));
    Put("assets/c.bwp", "BW");
    // Earlier tests may have left packs registered, so the count is relative. b.bwp gets the index
    // "before", since neither a.bwp nor c.bwp uses one up.
    const int before = GetPackCount();
    InitFileSystem();
    EXPECT_EQ(GetPackCount(), before + 1);
    // Offset 22 is where the one-entry table ends: 8 bytes of magic and count, 1 of name length, 5
    // of name, 8 of offset and size.
    EXPECT_EQ(std::string(ResolvePath("x.txt", true).c_str()), "@" + std::to_string(before) + ":22,1");
    EXPECT_TRUE(TPlatformTestEnv::Log().empty());
}

TEST_F(PackFileTest, EntryWindowReadsSeeksAndRefusesWrites) {
    const std::string pack = packtool::MakePack({{"first.bin", "0123456789"}, {"big.bin", Bytes120()}});
    Put("assets/p.bwp", pack);
    InitFileSystem();

    TFile file;
    ASSERT_TRUE(file.Open("big.bin", kFileRead));
    EXPECT_EQ(file.GetLength(), 120);
    EXPECT_EQ(file.GetBuffer(), nullptr);
    char buffer[100];
    file.Seek(90, kSeekStart);
    // Only 120 - 90 = 30 bytes are left in the window, so the read stops there and sets the end
    // mark.
    EXPECT_EQ(file.Read(buffer, 100), 30);
    EXPECT_EQ(buffer[0], 90);
    EXPECT_EQ(buffer[29], 119);
    EXPECT_TRUE(file.IsEof());
    EXPECT_EQ(file.GetChar(), -1);

    // A seek to before the start changes neither position nor end mark. A valid seek clears the
    // mark, even at the end, until a read finds nothing.
    file.Seek(-10, kSeekStart);
    EXPECT_EQ(file.Tell(), 120);
    EXPECT_TRUE(file.IsEof());
    file.Seek(0, kSeekEnd);
    EXPECT_EQ(file.Tell(), 120);
    EXPECT_FALSE(file.IsEof());
    EXPECT_EQ(file.GetChar(), -1);
    EXPECT_TRUE(file.IsEof());

    file.Seek(5, kSeekStart);
    EXPECT_EQ(file.GetChar(), 5);
    file.UngetChar();
    EXPECT_EQ(file.Tell(), 5);
    EXPECT_EQ(file.GetChar(), 5);
    file.Seek(-1, kSeekCurrent);
    EXPECT_EQ(file.GetChar(), 5);
    file.Seek(0, kSeekStart);
    file.UngetChar();
    EXPECT_EQ(file.Tell(), 0);

    // Opening an entry for writing succeeds, yet Write takes nothing and leaves the position at
    // the first character.
    ASSERT_TRUE(file.Open("first.bin", kFileWrite));
    EXPECT_EQ(file.Write("zz", 2), 0);
    EXPECT_EQ(file.GetChar(), '0');
    file.Close();
    EXPECT_EQ(Slurp("assets/p.bwp"), pack);
}

TEST_F(PackFileTest, LocationTextOpensTheSameWindow) {
    Put("assets/p.bwp", packtool::MakePack({{"a.txt", "hello"}}));
    InitFileSystem();
    TFlatFile entry;
    ASSERT_TRUE(entry.Open(ResolvePath("a.txt", true), kFileRead));
    char buffer[8] = {};
    EXPECT_EQ(entry.Read(buffer, 8), 5);
    EXPECT_STREQ(buffer, "hello");
    // A refused Open must also drop the window opened before it, which is why Read then gives 0.
    for (const char* bad :
         {"@", "@x:1,2", "@0:1", "@0:1,2x", "@99999:0,1", "&1,2", "@-1:0,1", "@0:99999999999,1"}) {
        EXPECT_FALSE(entry.Open(bad, kFileRead)) << bad;
        EXPECT_EQ(entry.Read(buffer, 1), 0) << bad;
    }
}

TEST_F(PackFileTest, DamagedTablesStopAtTheEndOfTheFile) {
    const std::string good = packtool::MakePack({{"k1.txt", "one"}, {"k2.txt", "two"}});
    // The second entry starts at 23: 8 header bytes, 1 for the name length, 6 for "k1.txt", 8 for
    // offset and size.
    const size_t firstEntryEnd = 8 + 1 + 6 + 8;
    std::string lying = good;
    lying = WithU32(lying, firstEntryEnd + 1 + 6 + 4, 0x7FFFFFF0);  // second entry's size
    std::string pastEnd = WithU32(good, 8 + 1 + 6, 0xFFFFFFF0);     // first entry's offset
    struct {
        const char* what;
        std::string bytes;
        bool firstKept;
        bool secondKept;
        const char* logged;
    } cases[] = {
        // The entries' bytes follow the table, so the one entry read lies past the cut too.
        {"table cut in the second entry", good.substr(0, firstEntryEnd + 3), false, false,
         "ends after 1 of 2"},
        {"count far too large", WithU32(good, 4, 0x7FFFFFFF), true, true, "ends after 2 of 2147483647"},
        {"negative count", WithU32(good, 4, 0x80000000), false, false, "negative entry count"},
        {"no count", "BWPK\x01", false, false, "no entry count"},
        {"entry size past the end", lying, true, false, "\"k2.txt\" lies past the end"},
        {"entry offset past the end", pastEnd, false, true, "\"k1.txt\" lies past the end"},
    };
    // With the huge count, reading goes on into the data "onetwo" after both entries. Taken as a
    // name length, 'o' is 111, more than the bytes left, so the table ends after 2.
    for (const auto& c : cases) {
        // Forgets the previous case's names, which could otherwise still be found.
        ShutdownFileSystem();
        TPlatformTestEnv::Log().clear();
        Put("assets/d.bwp", c.bytes);
        InitFileSystem();
        EXPECT_EQ(FileExists("k1.txt"), c.firstKept) << c.what;
        EXPECT_EQ(FileExists("k2.txt"), c.secondKept) << c.what;
        if (c.firstKept) {
            EXPECT_EQ(ReadName("k1.txt"), "one") << c.what;
        }
        EXPECT_TRUE(TPlatformTestEnv::Logged(c.logged)) << c.what;
        EXPECT_TRUE(TPlatformTestEnv::Logged("assets/d.bwp")) << c.what;
    }
}

TEST_F(PackFileTest, EntriesOpenFromSeveralThreadsAtOnce) {
    Put("assets/p.bwp", packtool::MakePack({{"a.bin", Bytes120()}, {"b.bin", "bee"}}));
    InitFileSystem();
    const char block[] = "memory";
    std::vector<std::thread> threads;
    // Each thread adds only to its own element, so the counters need no lock.
    std::vector<int> good(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &good, &block] {
            for (int i = 0; i < 50; ++i) {
                // Registering a name changes the shared map while other threads look up theirs,
                // which is the overlap under test.
                AddMemoryFile(str::sprintf("mem%d.bin", t), block, 6);
                TFile file;
                char bytes[120];
                if (file.Open(t % 2 ? "a.bin" : "B.BIN", kFileRead) &&
                    file.Read(bytes, 120) == (t % 2 ? 120 : 3) && FileExists(str::sprintf("mem%d.bin", t))) {
                    ++good[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(good, std::vector<int>(4, 50));
}
