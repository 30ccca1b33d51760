#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/files/SafeSave.h"
#include "core/files/TFile.h"
#include "support/FifoHangGuard.h"

using namespace KS50;

namespace {

class SafeSave : public FileLayerTest {
protected:
    std::vector<std::string> UserNamesInMap() {
        std::vector<std::string> names;
        str current;
        while (LookupResource("user:", current, true)) names.push_back(current.c_str());
        return names;
    }
};

bool Save(const char* name, const std::string& bytes) {
    return SaveFileSafely(name, bytes.data(), bytes.size());
}

TEST_F(SafeSave, WritesANewFileThenReplacesIt) {
    ASSERT_TRUE(Save("user:Saves/Slot1.dat", "first"));
    EXPECT_EQ(Slurp("user/saves/slot1.dat"), "first");
    ASSERT_TRUE(Save("user:saves/slot1.dat", "second, longer"));
    EXPECT_EQ(Slurp("user/saves/slot1.dat"), "second, longer");
    ASSERT_TRUE(Save("user:saves/slot1.dat", ""));
    EXPECT_EQ(Slurp("user/saves/slot1.dat"), "");

    EXPECT_FALSE(Exists(Work("user/saves/slot1.dat.tmp")));
    EXPECT_EQ(UserNamesInMap(), std::vector<std::string>{"user:saves/slot1.dat"});
    EXPECT_EQ(ReadName("user:saves/slot1.dat"), "");
    EXPECT_TRUE(mEnv.Log().empty());
}

TEST_F(SafeSave, StreamsThroughTheProducerInPieces) {
    ASSERT_TRUE(SaveFileSafely("user:a.dat", [](const TSaveChunkWriter& write) {
        return write("ab", 2) && write(nullptr, 0) && write("cd", 2);
    }));
    EXPECT_EQ(Slurp("user/a.dat"), "abcd");
}

struct TFailureCase {
    const char* label;
    const char* folderInTheWay;  // below the user folder
    bool producerFails;
    bool logged;
};

TEST_F(SafeSave, FailureKeepsThePreviousBytes) {
    const TFailureCase cases[] = {
        {"folder at the temporary name", "score.dat.tmp", false, true},
        {"producer gives up half-way", nullptr, true, true},
    };
    for (const TFailureCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove_all(Work("user"));
        mkdir(Work("user").c_str(), 0700);
        ShutdownFileSystem();
        mEnv.Log().clear();
        Put("user/score.dat", "old bytes");
        if (c.folderInTheWay) mkdir(Work(std::string("user/") + c.folderInTheWay).c_str(), 0700);

        const bool saved = SaveFileSafely("user:score.dat", [&](const TSaveChunkWriter& write) {
            return write("new", 3) && !c.producerFails;
        });
        EXPECT_FALSE(saved);
        EXPECT_EQ(Slurp("user/score.dat"), "old bytes");
        EXPECT_EQ(mEnv.Log().size(), c.logged ? 1u : 0u);
        if (c.folderInTheWay) {
            EXPECT_TRUE(mEnv.Logged("creating its temporary file failed (Is a directory)"));
        }
        if (c.logged) {
            EXPECT_TRUE(mEnv.Logged("\"user:score.dat\""));
        }
        if (!c.folderInTheWay) {
            EXPECT_FALSE(Exists(Work("user/score.dat.tmp")));
        }
    }
}

// Why a save failed comes back as an errno value, whichever step failed. A
// path one byte short of the system's limit is kept, so is one whose temporary
// name just fits; past them the disk or the file layer refuses the name.
TEST_F(SafeSave, AFailedSaveTellsWhyAsAnErrno) {
    // A name below "user:" whose disk path is length bytes long; its file's
    // own name leaves room for the temporary one's.
    const auto nameOfPath = [&](size_t length) {
        const size_t base = Work("user/").size();
        std::string rest;
        while (length - base - rest.size() > NAME_MAX - 5) rest += std::string(200, 'd') + "/";
        return "user:" + rest + std::string(length - base - rest.size(), 'f');
    };
    const struct {
        const char* what;
        std::string name;
        bool producerFails;
        int error;
        const char* logged;  // "" for no line
    } cases[] = {
        {"saved", "user:a.dat", false, 0, ""},
        {"a folder at the temporary name", "user:blocked.dat", false, EISDIR, "(Is a directory)"},
        {"the producer gives up", "user:a.dat", true, ECANCELED, "producing its data failed"},
        {"a temporary name of the longest path", nameOfPath(PATH_MAX - 1 - 4), false, 0, ""},
        {"a temporary name past the longest path", nameOfPath(PATH_MAX - 4), false, ENAMETOOLONG,
         "(File name too long)"},
        {"the longest path", nameOfPath(PATH_MAX - 1), false, ENAMETOOLONG, "(File name too long)"},
        {"a path past the longest", nameOfPath(PATH_MAX), false, ENAMETOOLONG, "is too long for the disk"},
    };
    mkdir(Work("user/blocked.dat.tmp").c_str(), 0700);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        mEnv.Log().clear();
        int error = -1;
        const bool saved = SaveFileSafely(
            c.name.c_str(),
            [&](const TSaveChunkWriter& write) { return write("new", 3) && !c.producerFails; }, &error);
        EXPECT_EQ(saved, c.error == 0);
        EXPECT_EQ(error, c.error);
        if (*c.logged) {
            EXPECT_TRUE(mEnv.Logged(c.logged));
        }
        if (!*c.logged) {
            EXPECT_TRUE(mEnv.Log().empty());
        }
    }
}

// What a crash, a tool or a hostile hand may leave at a save's names. The
// temporary name is cleared and made anew, the real name is replaced by the
// rename: a FIFO never holds the save up, a link never takes the bytes
// elsewhere, and an odd file is named in one log line.
TEST_F(SafeSave, AnOddFileAtEitherNameIsReplacedWithoutWaitingOrFollowing) {
    enum TOdd { kFifo, kLinkOut, kLinkToNowhere, kLeftOver };
    const struct {
        const char* what;
        const char* at;  // below the user folder
        TOdd odd;
        const char* logged;  // "" for no line
    } cases[] = {
        {"a link at the temporary name", "score.dat.tmp", kLinkOut, "was a symbolic link; it is replaced"},
        {"a link to nowhere at the temporary name", "score.dat.tmp", kLinkToNowhere,
         "was a symbolic link; it is replaced"},
        {"a crash's left-over temporary file", "score.dat.tmp", kLeftOver, ""},
        {"a FIFO at the file's name", "score.dat", kFifo, "was a FIFO; the save replaces it"},
        {"a link at the file's name", "score.dat", kLinkOut, "was a symbolic link; the save replaces it"},
        // Last: code that waits on it stops the table here.
        {"a FIFO at the temporary name", "score.dat.tmp", kFifo, "was a FIFO; it is replaced"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(Work("user"));
        mkdir(Work("user").c_str(), 0700);
        ShutdownFileSystem();
        Put("user/score.dat", "old bytes");
        std::filesystem::remove(Work(std::string("user/") + c.at));
        Put("outside.txt", "elsewhere");
        const std::string odd = Work(std::string("user/") + c.at);
        switch (c.odd) {
            case kFifo:
                ASSERT_EQ(mkfifo(odd.c_str(), 0600), 0);
                break;
            case kLinkOut:
                ASSERT_EQ(symlink(Work("outside.txt").c_str(), odd.c_str()), 0);
                break;
            case kLinkToNowhere:
                ASSERT_EQ(symlink(Work("nowhere").c_str(), odd.c_str()), 0);
                break;
            case kLeftOver:
                Put(std::string("user/") + c.at, "half a save");
                break;
        }
        mEnv.Log().clear();
        bool saved = false;
        ASSERT_TRUE(ReturnsWithoutWaitingOnFifo(odd, [&] { saved = Save("user:score.dat", "new"); }))
            << "the save waited in open() on the FIFO";
        EXPECT_TRUE(saved);
        EXPECT_EQ(Slurp("user/score.dat"), "new");
        EXPECT_FALSE(Exists(Work("user/score.dat.tmp")));
        EXPECT_EQ(Slurp("outside.txt"), "elsewhere");
        EXPECT_FALSE(Exists(Work("nowhere")));
        if (*c.logged) {
            EXPECT_EQ(mEnv.Log().size(), 1u);
            EXPECT_TRUE(mEnv.Logged(c.logged));
        } else {
            EXPECT_TRUE(mEnv.Log().empty());
        }
    }
}

// A folder is no file to replace: the name is refused before anything is written.
TEST_F(SafeSave, FolderAtTheRealNameIsLeftAlone) {
    mkdir(Work("user/score.dat").c_str(), 0700);
    EXPECT_FALSE(Save("user:score.dat", "new"));
    EXPECT_TRUE(std::filesystem::is_directory(Work("user/score.dat")));
    EXPECT_EQ(mEnv.Log().size(), 1u);
    EXPECT_TRUE(mEnv.Logged("\"user:score.dat\""));
    EXPECT_FALSE(Exists(Work("user/score.dat.tmp")));
    EXPECT_TRUE(UserNamesInMap().empty());
}

TEST_F(SafeSave, AFailedNewFileLeavesNoNameBehind) {
    mkdir(Work("user/fresh.dat.tmp").c_str(), 0700);
    EXPECT_FALSE(Save("user:fresh.dat", "new"));
    EXPECT_FALSE(FileExists("user:fresh.dat"));
    EXPECT_TRUE(UserNamesInMap().empty());
}

TEST_F(SafeSave, NamesWithoutADiskFileAreRefusedWithALogLine) {
    static const char kBlock[] = "memory";
    AddMemoryFile("block.bin", kBlock, sizeof(kBlock));
    for (const char* name : {"buffer:", "scripts/missing.lua", "block.bin", "::nowhere/x.dat"}) {
        SCOPED_TRACE(name);
        mEnv.Log().clear();
        EXPECT_FALSE(Save(name, "new"));
        EXPECT_EQ(mEnv.Log().size(), 1u);
        EXPECT_TRUE(mEnv.Logged(std::string("\"") + name + "\": finding its file failed"));
    }
    EXPECT_FALSE(Exists(Work("assets/scripts")));
    mEnv.Log().clear();
    EXPECT_FALSE(SaveDiskFileSafely("", "new", 3));
    EXPECT_EQ(mEnv.Log().size(), 1u);
}

// The player's folder made read-only under a save: one line says why, the
// old file stays whole. Root writes into it anyway, so the case is skipped then.
TEST_F(SafeSave, RemovingAFileForgetsItsName) {
    Put("user/old.dat", "x");
    EXPECT_TRUE(FileExists("user:old.dat"));
    EXPECT_TRUE(RemoveFile("user:OLD.dat"));
    EXPECT_FALSE(Exists(Work("user/old.dat")));
    EXPECT_FALSE(FileExists("user:old.dat"));
    // A recorded name whose file went another way only needs forgetting.
    Put("user/gone.dat", "y");
    EXPECT_TRUE(FileExists("user:gone.dat"));
    ASSERT_EQ(unlink(Work("user/gone.dat").c_str()), 0);
    EXPECT_TRUE(RemoveFile("user:gone.dat"));
    EXPECT_FALSE(FileExists("user:gone.dat"));
    // Nothing on disk behind the name: nothing is removed.
    EXPECT_FALSE(RemoveFile("user:never.dat"));
    static const char kBlock[] = "z";
    AddMemoryFile("mem.bin", kBlock, 1);
    EXPECT_FALSE(RemoveFile("mem.bin"));
    EXPECT_TRUE(FileExists("mem.bin"));
}

TEST_F(SafeSave, AReadOnlyFolderFailsWithALogLineAndKeepsTheOldFile) {
    Put("user/progress.dat", "old bytes");
    chmod(Work("user").c_str(), 0500);
    const bool writable = access(Work("user").c_str(), W_OK) == 0;
    if (writable) {
        chmod(Work("user").c_str(), 0700);
        GTEST_SKIP() << "running as root: a read-only folder is still writable here";
    }
    mEnv.Log().clear();
    EXPECT_FALSE(Save("user:progress.dat", "new"));
    chmod(Work("user").c_str(), 0700);
    EXPECT_EQ(Slurp("user/progress.dat"), "old bytes");
    EXPECT_EQ(mEnv.Log().size(), 1u);
    EXPECT_TRUE(mEnv.Logged("\"user:progress.dat\": creating its temporary file failed (Permission denied)"));
}

}  // namespace
