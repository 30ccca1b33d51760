#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/TUserFolderLock.h"
#include "support/FifoHangGuard.h"
#include "support/LogCapture.h"

using namespace KS50;
using TResult = TUserFolderLock::TResult;

namespace {

// What a crash, a tool or a hostile hand may leave at the lock file's name.
enum class TOdd { kNothing, kFifo, kFolder, kLinkOut, kLinkToNowhere, kUnopenable };

std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool IsRoot() { return geteuid() == 0; }

class UserFolderLock : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ks50-lock-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        mFolder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(mFolder); }

    std::string LockFile() const { return mFolder + "/" + TUserFolderLock::kFileName; }
    std::string Content() const {
        std::ifstream in(LockFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // A fresh user folder below the test's folder, with odd at the lock's name.
    // A link leads to Outside(), which must never change.
    std::string Folder(const std::string& name, TOdd odd) {
        const std::string folder = mFolder + "/" + name;
        EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
        const std::string lock = folder + "/" + TUserFolderLock::kFileName;
        switch (odd) {
            case TOdd::kNothing:
                break;
            case TOdd::kFifo:
                EXPECT_EQ(mkfifo(lock.c_str(), 0600), 0);
                break;
            case TOdd::kFolder:
                EXPECT_EQ(mkdir(lock.c_str(), 0700), 0);
                std::ofstream(lock + "/kept") << "kept";
                break;
            case TOdd::kLinkOut:
                std::ofstream(Outside()) << "elsewhere";
                EXPECT_EQ(symlink(Outside().c_str(), lock.c_str()), 0);
                break;
            case TOdd::kLinkToNowhere:
                EXPECT_EQ(symlink((mFolder + "/nowhere").c_str(), lock.c_str()), 0);
                break;
            case TOdd::kUnopenable:
                std::ofstream(lock) << "left";
                EXPECT_EQ(chmod(lock.c_str(), 0), 0);
                break;
        }
        return folder;
    }
    std::string Outside() const { return mFolder + "/outside.txt"; }

    std::string mFolder;
};

struct TOddCase {
    const char* what;
    TOdd odd;
    // Replaced by a new lock file; otherwise left, and the folder's lock is the guard.
    bool replaced;
    bool needsNonRoot;  // root opens a file whatever its mode
};

// The FIFO last: code that waits on it stops a table at that row.
const TOddCase kOddCases[] = {
    {"a folder", TOdd::kFolder, false, false},
    {"a link to a file elsewhere", TOdd::kLinkOut, true, false},
    {"a link to nowhere", TOdd::kLinkToNowhere, true, false},
    {"a file it may not open", TOdd::kUnopenable, true, true},
    {"a FIFO", TOdd::kFifo, true, false},
};

}  // namespace

TEST_F(UserFolderLock, TheFirstTakerHoldsTheFolderUntilItLetsGo) {
    TUserFolderLock first;
    ASSERT_EQ(first.Acquire(mFolder), TResult::kHeld);
    EXPECT_TRUE(std::filesystem::exists(LockFile()));
    EXPECT_EQ(first.Acquire(mFolder), TResult::kHeld);

    TUserFolderLock second;
    EXPECT_EQ(second.Acquire(mFolder), TResult::kHeldElsewhere);
    first.Release();
    EXPECT_EQ(second.Acquire(mFolder), TResult::kHeld);
    {
        TUserFolderLock third;
        EXPECT_EQ(third.Acquire(mFolder), TResult::kHeldElsewhere);
    }
    second.Release();
}

// A file left behind (by a crashed copy, or with anything in it) blocks no
// one, and a copy that is turned away leaves it as it was.
TEST_F(UserFolderLock, ALeftOverFileIsTakenAndNeverChanged) {
    {
        std::ofstream out(LockFile());
        out << "left by a copy that crashed";
    }
    TUserFolderLock first;
    ASSERT_EQ(first.Acquire(mFolder), TResult::kHeld);
    TUserFolderLock second;
    EXPECT_EQ(second.Acquire(mFolder), TResult::kHeldElsewhere);
    EXPECT_EQ(Content(), "left by a copy that crashed");
}

TEST_F(UserFolderLock, ACopyKilledWhileHoldingTheFolderBlocksNothing) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TUserFolderLock held;
        const char answer = held.Acquire(mFolder) == TResult::kHeld ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1) _exit(1);
        for (;;) pause();
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    ASSERT_EQ(answer, 'y');

    TUserFolderLock mine;
    EXPECT_EQ(mine.Acquire(mFolder), TResult::kHeldElsewhere);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_EQ(mine.Acquire(mFolder), TResult::kHeld);
}

TEST_F(UserFolderLock, AFolderWithoutRoomForTheFileIsUnavailable) {
    const std::string missing = mFolder + "/missing";
    const struct {
        const char* what;
        std::string folder;
    } cases[] = {{"no folder named", ""}, {"a folder that does not exist", missing}};
    for (const auto& c : cases) {
        TUserFolderLock lock;
        EXPECT_EQ(lock.Acquire(c.folder), TResult::kUnavailable) << c.what;
        EXPECT_FALSE(lock.GetError().empty()) << c.what;
    }
}

// Whatever sits at the lock's name, exactly one copy has the folder, nothing
// outside it changes, and no open waits on a FIFO.
TEST_F(UserFolderLock, AnOddFileAtTheNameStillLetsOneCopyIn) {
    LogCapture log;
    int index = 0;
    for (const TOddCase& c : kOddCases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && IsRoot()) continue;
        const std::string folder = Folder(std::to_string(index++), c.odd);
        const std::string lock = folder + "/" + TUserFolderLock::kFileName;
        LogCapture::Clear();
        TUserFolderLock first;
        TUserFolderLock second;
        TResult firstResult = TResult::kUnavailable;
        TResult secondResult = TResult::kUnavailable;
        ASSERT_TRUE(ReturnsWithoutWaitingOnFifo(lock, [&] {
            firstResult = first.Acquire(folder);
            secondResult = second.Acquire(folder);
        })) << "Acquire waited in open() on the FIFO";
        EXPECT_EQ(firstResult, TResult::kHeld) << first.GetError();
        EXPECT_EQ(secondResult, TResult::kHeldElsewhere);

        const std::vector<std::string> lines = LogCapture::Get();
        EXPECT_EQ(lines.size(), 1u);
        const std::string line = lines.empty() ? std::string() : lines[0];
        EXPECT_NE(line.find(lock), std::string::npos) << line;
        EXPECT_NE(line.find(c.replaced ? "a new one replaces it" : "the user folder itself is locked"),
                  std::string::npos)
            << line;
        struct stat info;
        ASSERT_EQ(lstat(lock.c_str(), &info), 0);
        if (c.replaced) {
            EXPECT_TRUE(S_ISREG(info.st_mode));
        } else {
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            EXPECT_EQ(ReadAll(lock + "/kept"), "kept");
        }
        if (c.odd == TOdd::kLinkOut) {
            EXPECT_EQ(ReadAll(Outside()), "elsewhere");
        }
        EXPECT_FALSE(std::filesystem::exists(mFolder + "/nowhere"));

        // The guard passes on when the first copy ends.
        first.Release();
        EXPECT_EQ(second.Acquire(folder), TResult::kHeld);
    }
}

// Copies started at the same moment on an odd file: only the holder of the
// folder replaces it, so two of them never both end up with a file of their own.
TEST_F(UserFolderLock, CopiesStartingTogetherOnAnOddFileLetOneIn) {
    LogCapture log;
    constexpr int kCopies = 4;
    constexpr int kRounds = 10;
    int index = 0;
    for (const TOddCase& c : kOddCases) {
        SCOPED_TRACE(c.what);
        if (c.needsNonRoot && IsRoot()) continue;
        for (int round = 0; round < kRounds; ++round) {
            const std::string folder = Folder("together" + std::to_string(index++), c.odd);
            TUserFolderLock copies[kCopies];
            TResult results[kCopies];
            ASSERT_TRUE(ReturnsWithoutWaitingOnFifo(folder + "/" + TUserFolderLock::kFileName, [&] {
                std::promise<void> go;
                std::shared_future<void> start = go.get_future().share();
                std::vector<std::thread> threads;
                for (int i = 0; i < kCopies; ++i) {
                    threads.emplace_back([&, i] {
                        start.wait();
                        results[i] = copies[i].Acquire(folder);
                    });
                }
                go.set_value();
                for (std::thread& t : threads) t.join();
            })) << "Acquire waited in open() on the FIFO";
            int held = 0;
            for (TResult result : results) {
                held += result == TResult::kHeld;
                EXPECT_NE(result, TResult::kUnavailable);
            }
            EXPECT_EQ(held, 1) << "round " << round;
        }
    }
}

// A folder this copy may not list cannot be locked itself: an odd file at the
// name is left alone and every copy that meets it takes the second name. A
// read-only folder is locked itself when the lock file cannot be made there.
TEST_F(UserFolderLock, AFolderThatCannotBeLockedOrWrittenStillLetsOneCopyIn) {
    if (IsRoot()) GTEST_SKIP() << "running as root: folder modes do not stop root";
    LogCapture log;
    const struct {
        const char* what;
        mode_t mode;
        TOdd odd;
        const char* logged;  // "" for no line
    } cases[] = {
        {"no listing, nothing there", 0300, TOdd::kNothing, ""},
        {"no listing, a FIFO", 0300, TOdd::kFifo, "instance2.lock\" is locked instead"},
        {"read-only, nothing there", 0500, TOdd::kNothing, "cannot be made (Permission denied)"},
        {"read-only, a FIFO", 0500, TOdd::kFifo, "is a FIFO and cannot be replaced (Permission denied)"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = Folder("mode" + std::to_string(index++), c.odd);
        const std::string lock = folder + "/" + TUserFolderLock::kFileName;
        ASSERT_EQ(chmod(folder.c_str(), c.mode), 0);
        LogCapture::Clear();
        TUserFolderLock first;
        TUserFolderLock second;
        TResult firstResult = TResult::kUnavailable;
        TResult secondResult = TResult::kUnavailable;
        const bool returned = ReturnsWithoutWaitingOnFifo(lock, [&] {
            firstResult = first.Acquire(folder);
            secondResult = second.Acquire(folder);
        });
        chmod(folder.c_str(), 0700);
        ASSERT_TRUE(returned) << "Acquire waited in open() on the FIFO";
        EXPECT_EQ(firstResult, TResult::kHeld) << first.GetError();
        EXPECT_EQ(secondResult, TResult::kHeldElsewhere);
        const std::vector<std::string> lines = LogCapture::Get();
        if (*c.logged) {
            ASSERT_FALSE(lines.empty());
            EXPECT_NE(lines[0].find(c.logged), std::string::npos) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
        if (c.odd == TOdd::kFifo) {
            struct stat info;
            ASSERT_EQ(lstat(lock.c_str(), &info), 0);
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
        }
    }
}
