/*
 * Pins down how names turn into files across the file layer: data names found through the scan of
 * assets, names below roots such as "user:" and "common:", and raw "::" disk paths. The tests
 * share the layer's global state, namely the name map, the ignore list and the root folders, so
 * the order of Put, InitFileSystem and ShutdownFileSystem matters in each. Data names are known
 * only after a scan, while root names are also looked up on disk on demand and recorded once found
 * or created. Further tests cover TFile's own behaviour on open and closed handles, and the
 * built-in cursor image.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/foundation/TPlatform.h"
#include "tests/bwlib/core/files/FileTestFixture.h"

using namespace KS50;

namespace {

// Walks the name map with current as the cursor: it starts empty, and each call replaces it with
// the next matching name until LookupResource returns false.
std::vector<std::string> Enumerate(const char* prefix, bool recursive) {
    std::vector<std::string> names;
    str current;
    while (LookupResource(prefix, current, recursive)) names.push_back(current.c_str());
    return names;
}

}  // namespace

// A leading "assets/" and backslashes are accepted, but "assetsx/" is not taken for that prefix.
// Data names are matched as text, so one with ".." in it is not folded and finds nothing.
TEST_F(FileLayerTest, DataNamesResolveInAnyCaseThroughTheScan) {
    Put("assets/Scripts/MainLoop.lua", "loop");
    InitFileSystem();

    struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"scripts/mainloop.lua", "loop"},
        {"Scripts/MainLoop.LUA", "loop"},
        {"assets/scripts/mainloop.lua", "loop"},
        {"assets\\Scripts\\MainLoop.lua", "loop"},
        {"assetsx/scripts/mainloop.lua", "<closed>"},
        {"mainloop.lua", "<closed>"},
        {"scripts/../scripts/mainloop.lua", "<closed>"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadName(c.name), c.expected) << c.name;
    // The scanned location keeps the spelling found on disk.
    EXPECT_EQ(std::string(ResolvePath("scripts/mainloop.lua", true).c_str()), "assets/Scripts/MainLoop.lua");
    EXPECT_TRUE(TPlatformTestEnv::Log().empty());
}

// Even the writing modes create nothing here: a data name must be in the map already, and a raw
// path must already exist.
TEST_F(FileLayerTest, UnknownDataNamesAndMissingRawPathsFailInEveryMode) {
    InitFileSystem();
    for (int mode = kFileRead; mode <= kFileReadUpdate; ++mode) {
        TFile file;
        EXPECT_FALSE(file.Open("newdata.txt", mode)) << mode;
        EXPECT_FALSE(file.Open("::fresh.txt", mode)) << mode;
        EXPECT_EQ(OpenFile("newdata.txt", mode), nullptr);
    }
    EXPECT_FALSE(Exists(Work("assets/newdata.txt")));
    EXPECT_FALSE(Exists(Work("fresh.txt")));
}

// Opening for writing or appending makes the missing folders below a root and records the name,
// all in lower case, so later lookups succeed in any spelling.
TEST_F(FileLayerTest, WritingARootNameMakesItsFoldersAndRecordsTheName) {
    TFile file;
    ASSERT_TRUE(file.Open("user:NewDir/Sub/File.txt", kFileWrite));
    EXPECT_EQ(file.Write("hello", 5), 5);
    file.Close();
    // Created with the resolver's lower-case spelling.
    EXPECT_EQ(Slurp("user/newdir/sub/file.txt"), "hello");
    EXPECT_TRUE(FileExists("user:newdir/sub/file.txt"));

    // Recorded names are not checked on disk again.
    ASSERT_EQ(unlink(Work("user/newdir/sub/file.txt").c_str()), 0);
    EXPECT_TRUE(FileExists("USER:newdir/sub/file.txt"));

    ASSERT_TRUE(file.Open("common:a/b.dat", kFileAppend));
    file.Write("x", 1);
    file.Close();
    EXPECT_EQ(Slurp("common/a/b.dat"), "x");
}

// There is no InitFileSystem call, so these lookups go to the disk. They try the lower-case
// spelling, which is why the file is put down in lower case.
TEST_F(FileLayerTest, RootNamesResolveBeforeTheScan) {
    Put("user/postsettings.xml", "<s/>");
    EXPECT_TRUE(FileExists("user:postsettings.xml"));
    EXPECT_EQ(std::string(ResolvePath("user:PostSettings.xml", true).c_str()), Work("user/postsettings.xml"));
    EXPECT_EQ(ReadName("user:postsettings.xml"), "<s/>");
    EXPECT_FALSE(FileExists("desktop:nothing.txt"));
}

TEST_F(FileLayerTest, RootNamesThatLeaveTheirFolderAreRefused) {
    // These cover a climb at the start, one that first goes down a level, an absolute path after
    // the root, a bare or trailing "..", and a root name behind the "assets/" prefix.
    const char* names[] = {"user:../x", "common:a/../../x", "desktop:/tmp/x",
                           "user:..",   "USER:sub/..",      "assets/user:../x"};
    for (const char* name : names) {
        for (int mode : {kFileRead, kFileWrite}) {
            TPlatformTestEnv::Log().clear();
            TFile file;
            EXPECT_FALSE(file.Open(name, mode)) << name;
            EXPECT_TRUE(TPlatformTestEnv::Logged("leaves its folder")) << name;
        }
        EXPECT_FALSE(FileExists(name));
    }
    EXPECT_FALSE(Exists(Work("x")));
    EXPECT_FALSE(Exists(mEnv.Path("x")));

    // Dots inside a component are only a name.
    TFile file;
    EXPECT_TRUE(file.Open("user:notes..txt", kFileWrite));
}

// The disk would see these names end at their zero byte: "user:..\0" would
// pass as a name and then be the folder above.
TEST_F(FileLayerTest, NamesHoldingAZeroByteAreRefused) {
    Put("user/a.txt", "a");
    // The explicit lengths keep the zero byte and what follows: "user:a.txt" is 10 bytes, the zero
    // 1 and ".png" 4, which makes 15.
    const std::string names[] = {std::string("user:..\0", 8), std::string("user:a.txt\0.png", 15),
                                 "::" + Work("user/a.txt") + std::string("\0x", 2)};
    for (const std::string& bytes : names) {
        const str name(bytes.data(), static_cast<int>(bytes.size()));
        for (int mode : {kFileRead, kFileWrite, kFileAppend}) {
            TPlatformTestEnv::Log().clear();
            TFile file;
            EXPECT_FALSE(file.Open(name, mode)) << bytes.c_str();
            EXPECT_TRUE(TPlatformTestEnv::Logged("holds a zero byte and is refused")) << bytes.c_str();
        }
        EXPECT_FALSE(FileExists(name)) << bytes.c_str();
        EXPECT_EQ(ResolvePath(name, false), "") << bytes.c_str();
    }
    // Had a name been cut at its zero byte, the kFileWrite pass would have emptied this file.
    EXPECT_EQ(Slurp("user/a.txt"), "a");
}

// Reading is tried as well as writing, because on Linux a plain read-only open of a folder can
// succeed, so the layer has to refuse it itself.
TEST_F(FileLayerTest, NamesOfFoldersAreNotFiles) {
    mkdir(Work("user/sub").c_str(), 0700);
    const std::string names[] = {"user:",      "user:.",  "user:sub",         "USER:sub/",
                                 "user:sub/.", "common:", "::" + Work("user")};
    for (const std::string& name : names) {
        EXPECT_FALSE(FileExists(name.c_str())) << name;
        for (int mode : {kFileRead, kFileWrite, kFileAppend, kFileReadUpdate}) {
            TFile file;
            EXPECT_FALSE(file.Open(name.c_str(), mode)) << name << " " << mode;
        }
    }
    TFile file;
    EXPECT_TRUE(file.Open("user:sub/file.txt", kFileWrite));
}

TEST_F(FileLayerTest, NamesTooLongForTheDiskMakeNoFolders) {
    // Components of one letter keep each folder name short, so only the total length is too much:
    // 5 + 2 * 2998 = 6001 bytes, plus 5 for the file name.
    std::string deep = "user:";
    while (deep.size() < 6000) deep += "d/";
    deep += "x.txt";
    for (int mode : {kFileWrite, kFileAppend}) {
        TPlatformTestEnv::Log().clear();
        TFile file;
        EXPECT_FALSE(file.Open(deep.c_str(), mode));
        EXPECT_TRUE(TPlatformTestEnv::Logged("is too long for the disk and is refused"));
    }
    EXPECT_FALSE(FileExists(deep.c_str()));
    // The length has to be checked before folders are made, or a refused open would leave part of
    // the chain behind.
    EXPECT_FALSE(Exists(Work("user/d")));
}

// Resolved locations start with '&' for memory and '@' for packs. After "::" the same text must
// stay a disk path; read as a location, "&123,4" would point at memory instead of this file.
TEST_F(FileLayerTest, RawPathsNamedLikeLocationsOpenAsDiskFiles) {
    Put("&123,4", "disk");
    Put("@0:0,4", "pack");
    EXPECT_EQ(ReadName("::&123,4"), "disk");
    EXPECT_EQ(ReadName("::@0:0,4"), "pack");
    EXPECT_EQ(ReadName(str("::") + Work("&123,4").c_str()), "disk");
}

TEST_F(FileLayerTest, UnwritablePlacesFailAndLeaveNoRecord) {
    mkdir(Work("user/blocker").c_str(), 0700);
    Put("user/plain.txt", "p");
    TFile file;
    EXPECT_FALSE(file.Open("user:blocker", kFileWrite));
    EXPECT_FALSE(file.IsOpen());
    // A plain file stands where a folder would be needed, so the open fails and the name must not
    // be recorded.
    EXPECT_FALSE(file.Open("user:plain.txt/inner.txt", kFileWrite));
    EXPECT_FALSE(FileExists("user:plain.txt/inner.txt"));
    EXPECT_FALSE(file.Open("user:missing/none.txt", kFileRead));
    EXPECT_FALSE(Exists(Work("user/missing")));

    // Folders are made below a root but never the root itself, so a missing user folder stays
    // missing. An empty root refuses its names outright.
    SetRootDirectories(Work("gone").c_str(), "", "");
    EXPECT_FALSE(file.Open("user:a.txt", kFileWrite));
    EXPECT_FALSE(Exists(Work("gone")));
    EXPECT_FALSE(file.Open("common:a.txt", kFileWrite));
}

// Before the scan, a root file that cannot be written counts as missing. The scan records it
// regardless, and from then on the map answers.
TEST_F(FileLayerTest, ReadOnlyRootFileIsMissingUntilRecorded) {
    if (geteuid() == 0) GTEST_SKIP() << "file modes do not stop root";
    Put("user/locked.dat", "l");
    chmod(Work("user/locked.dat").c_str(), 0444);
    EXPECT_FALSE(FileExists("user:locked.dat"));
    InitFileSystem();
    EXPECT_TRUE(FileExists("user:locked.dat"));
}

// The cases run in order on one shared list. "-*" empties it and makes the result true: in the
// first case it drops a.png and b.png is added after it. The second case adds a.png, the third
// takes b.png out again, and the last leaves the list empty for later tests.
TEST_F(FileLayerTest, IgnoreListTokens) {
    struct {
        const char* text;
        bool add;
        bool expectedResult;
        std::vector<const char*> ignored;
        std::vector<const char*> allowed;
    } cases[] = {
        {"a.png -* b.png", true, true, {"b.png"}, {"a.png"}},
        {" A.PNG\tb.png\r\n\n", true, false, {"a.png", "B.png"}, {"c.png"}},
        {"b.png", false, false, {"a.png"}, {"b.png"}},
        {"-*", false, true, {}, {"a.png", "b.png"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseIgnoreList(c.text, c.add), c.expectedResult) << c.text;
        for (const char* name : c.ignored) EXPECT_FALSE(IsFileAllowed(name)) << c.text << " " << name;
        for (const char* name : c.allowed) EXPECT_TRUE(IsFileAllowed(name)) << c.text << " " << name;
    }
}

TEST_F(FileLayerTest, IgnoreListFileHidesFilesAndFolders) {
    Put("assets/images/keep.png", "k");
    Put("assets/images/skip.png", "s");
    Put("assets/secret/x.txt", "x");
    // One entry names a file in another case, the other a folder, which hides everything below it.
    // earlylook.txt has no effect until it is switched on.
    Put("final.txt", "Images/Skip.png\nsecret\n");
    Put("earlylook.txt", "images/keep.png");
    InitFileSystem();
    EXPECT_TRUE(FileExists("images/keep.png"));
    EXPECT_FALSE(FileExists("images/skip.png"));
    EXPECT_FALSE(FileExists("secret/x.txt"));

    ShutdownFileSystem();
    // Emptied by hand so that entries read from final.txt cannot linger; after the switch only
    // earlylook.txt decides, and the two images trade places.
    ParseIgnoreList("-*", true);
    SetEarlyLookFileList(true);
    InitFileSystem();
    EXPECT_FALSE(FileExists("images/keep.png"));
    EXPECT_TRUE(FileExists("images/skip.png"));
}

TEST_F(FileLayerTest, IgnoreListFileSizeLimit) {
    Put("assets/b.png", "b");
    for (size_t size : {size_t(99999), size_t(100000)}) {
        ShutdownFileSystem();
        ParseIgnoreList("-*", true);
        TPlatformTestEnv::Log().clear();
        // The name stands at the very start, so a reader that merely cut the file at the limit
        // would still hide b.png. At 100000 bytes the whole list is ignored and a log line names
        // it.
        Put("final.txt", "b.png" + std::string(size - 5, ' '));
        InitFileSystem();
        const bool read = size <= 99999;
        EXPECT_EQ(IsFileAllowed("b.png"), !read) << size;
        EXPECT_EQ(FileExists("b.png"), !read) << size;
        EXPECT_EQ(TPlatformTestEnv::Logged("final.txt"), !read) << size;
    }
}

// On a case-sensitive disk, Scripts and scripts are two folders, yet their files end up under one
// lower-case prefix. Version-control folders are left out at any depth tried here.
TEST_F(FileLayerTest, ScanCoversDataUserAndCommonFolders) {
    Put("assets/Scripts/A.lua", "a");
    Put("assets/scripts/b.lua", "b");
    Put("assets/scripts/Sub/c.lua", "c");
    Put("assets/.svn/entries", "svn");
    Put("assets/scripts/.CVS/root", "cvs");
    Put("user/Saves/Slot1.dat", "s1");
    Put("common/shared.dat", "sh");
    InitFileSystem();

    EXPECT_EQ(Enumerate("scripts/", false), (std::vector<std::string>{"scripts/a.lua", "scripts/b.lua"}));
    EXPECT_EQ(Enumerate("SCRIPTS/", true),
              (std::vector<std::string>{"scripts/a.lua", "scripts/b.lua", "scripts/sub/c.lua"}));
    EXPECT_EQ(Enumerate("user:", true), (std::vector<std::string>{"user:saves/slot1.dat"}));
    EXPECT_EQ(Enumerate("common:", false), (std::vector<std::string>{"common:shared.dat"}));
    EXPECT_TRUE(Enumerate(".svn", true).empty());
    EXPECT_TRUE(Enumerate("scripts/.cvs", true).empty());
    EXPECT_TRUE(Enumerate("nothing/", true).empty());
    // A scanned root file keeps its disk spelling.
    EXPECT_EQ(ReadName("user:saves/slot1.dat"), "s1");
}

// With this setting the user folder is not scanned, so its names cannot be listed, but asking for
// one still finds it on disk. The listing comes first because a successful lookup records the
// name.
TEST_F(FileLayerTest, ActiveXSkipsTheRootScans) {
    Put("user/saves/a.dat", "a");
    TPlatform::SetConfig("activex", "1");
    InitFileSystem();
    EXPECT_TRUE(Enumerate("user:", true).empty());
    EXPECT_TRUE(FileExists("user:saves/a.dat"));
}

TEST_F(FileLayerTest, DiskFileOperations) {
    // The 0xFF byte must come back as 255, distinct from the -1 that marks the end.
    Put("user/d.bin", std::string("ab\xff", 3));
    TFile file;
    ASSERT_TRUE(file.Open("user:d.bin", kFileRead));
    EXPECT_EQ(file.GetLength(), 3);
    EXPECT_EQ(file.GetChar(), 'a');
    file.UngetChar();
    EXPECT_EQ(file.Tell(), 0);
    EXPECT_EQ(file.GetChar(), 'a');
    EXPECT_EQ(file.GetChar(), 'b');
    EXPECT_EQ(file.GetChar(), 255);
    EXPECT_EQ(file.GetChar(), -1);
    EXPECT_TRUE(file.IsEof());
    file.Seek(-2, kSeekEnd);
    EXPECT_EQ(file.Tell(), 1);
    EXPECT_FALSE(file.IsEof());
    EXPECT_EQ(file.GetBuffer(), nullptr);

    // Read-and-update switches between reading and writing without help.
    ASSERT_TRUE(file.Open("user:d.bin", kFileReadUpdate));
    EXPECT_EQ(file.GetChar(), 'a');
    EXPECT_EQ(file.Write("Z", 1), 1);
    EXPECT_EQ(file.GetChar(), 255);
    file.Close();
    EXPECT_EQ(Slurp("user/d.bin"), std::string("aZ\xff", 3));
}

// Tell gives -1 so that a closed handle differs from one at position 0. Seek, UngetChar and
// closing a null file have nothing to check beyond returning normally.
TEST_F(FileLayerTest, ClosedHandleGivesNeutralValues) {
    TFile file;
    char byte = 0;
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.GetLength(), 0);
    EXPECT_TRUE(file.IsEof());
    EXPECT_EQ(file.Read(&byte, 1), 0);
    EXPECT_EQ(file.Write(&byte, 1), 0);
    EXPECT_EQ(file.GetChar(), -1);
    EXPECT_EQ(file.GetBuffer(), nullptr);
    file.Seek(3, kSeekStart);
    file.UngetChar();
    CloseFile(nullptr);
}

TEST_F(FileLayerTest, BuiltInCursorIsRegisteredUnlessAFileHasItsName) {
    InitFileSystem();
    std::string cursor = ReadName("__SystemCursor__.png");
    // The image is built in and served from memory, hence the '&' location. Bytes 1 to 3 of a PNG
    // signature spell its name, after one non-text byte.
    ASSERT_EQ(cursor.size(), 170u);
    EXPECT_EQ(cursor.substr(1, 3), "PNG");
    EXPECT_EQ(ResolvePath("__systemcursor__.png", true).charAt(0), '&');

    // A fresh scan is needed for the file on disk to be seen and take the name.
    ShutdownFileSystem();
    Put("assets/__systemcursor__.png", "mine");
    InitFileSystem();
    EXPECT_EQ(ReadName("__systemcursor__.png"), "mine");
}
