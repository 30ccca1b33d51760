#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/TUserFolderLock.h"

using namespace KS50;
using TResult = TUserFolderLock::TResult;

namespace {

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

    std::string mFolder;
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
