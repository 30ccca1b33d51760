#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/TPlatform.h"
#include "platform/MacMain.h"

using namespace KS50;

namespace {

class JoinCommandLineTest : public ::testing::Test {
protected:
    void SetUp() override { TPlatform::ClearConfig(); }
    void TearDown() override { TPlatform::ClearConfig(); }

    static str Join(std::vector<const char*> args) {
        return JoinCommandLine(static_cast<int>(args.size()), args.data());
    }
};

TEST_F(JoinCommandLineTest, JoinsWithSingleBlanksAndStoresTheCheatCode) {
    struct TCase {
        std::vector<const char*> args;
        const char* line;
        const char* cheatcode;  // null: none stored
    };
    const TCase cases[] = {
        {{"a", "b", "c"}, "a b c", nullptr},
        {{"game"}, "game", nullptr},
        {{}, "", nullptr},
        {{"game", "", "x"}, "game  x", nullptr},
        {{"game", "--cheat=XYZ"}, "game --cheat=XYZ", "XYZ"},
        {{"game", "--cheat XYZ"}, "game --cheat XYZ", "XYZ"},  // a blank inside one quoted argument
        {{"game", "x--cheat:A B"}, "game x--cheat:A B", "A B"},
        {{"game", "--cheat="}, "game --cheat=", ""},
        {{"game", "--cheat"}, "game --cheat", nullptr},
        {{"game", "--cheat=one", "--cheat=two"}, "game --cheat=one --cheat=two", "two"},
    };
    for (const TCase& c : cases) {
        TPlatform::ClearConfig();
        const str line = Join(c.args);
        EXPECT_STREQ(line.c_str(), c.line);
        const str stored = TPlatform::GetConfig("cheatcode", "<none>");
        EXPECT_STREQ(stored.c_str(), c.cheatcode ? c.cheatcode : "<none>") << c.line;
    }
}

TEST_F(JoinCommandLineTest, BareCheatAtTheEndOfMemoryReadsNothingBeyond) {
    // The argument ends right before a page that may not be read.
    const long page = sysconf(_SC_PAGESIZE);
    void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* base = static_cast<char*>(mapped);
    ASSERT_EQ(mprotect(base + page, page, PROT_NONE), 0);
    static const char kArgument[] = "--cheat";
    char* argument = base + page - sizeof(kArgument);
    std::memcpy(argument, kArgument, sizeof(kArgument));

    const str line = Join({"game", argument});
    EXPECT_EQ(std::string(line.c_str()), "game --cheat");
    EXPECT_EQ(std::string(TPlatform::GetConfig("cheatcode", "<none>").c_str()), "<none>");
    munmap(mapped, 2 * page);
}

TEST_F(JoinCommandLineTest, NullArgumentsAreSkipped) {
    EXPECT_EQ(std::string(JoinCommandLine(0, nullptr).c_str()), "");
    const char* args[] = {"game", nullptr, "x"};
    EXPECT_EQ(std::string(JoinCommandLine(3, args).c_str()), "game x");
    const char* leading[] = {nullptr, "x"};
    EXPECT_EQ(std::string(JoinCommandLine(2, leading).c_str()), "x");
}

// A program started with standard descriptors closed ("2>&-"): each closed one
// is /dev/null before anything opens a file, so no file takes its number, and
// an open one stays what it was. Each case runs in a process of its own.
TEST(PrepareProcess, OpensEveryClosedStandardDescriptorOnDevNull) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::vector<std::vector<int>> closings = {{}, {0}, {1}, {2}, {0, 2}, {0, 1, 2}};
    for (const std::vector<int>& closed : closings) {
        std::string name;
        for (int descriptor : closed) name += std::to_string(descriptor) + " ";
        SCOPED_TRACE("closed: " + name);
        EXPECT_EXIT(
            {
                struct stat before[3] = {};
                struct stat null = {};
                for (int descriptor = 0; descriptor < 3; ++descriptor) fstat(descriptor, &before[descriptor]);
                for (int descriptor : closed) close(descriptor);
                PrepareProcess();
                if (stat("/dev/null", &null) != 0) std::_Exit(2);
                for (int descriptor = 0; descriptor < 3; ++descriptor) {
                    const bool wasClosed = std::count(closed.begin(), closed.end(), descriptor) > 0;
                    const struct stat& expected = wasClosed ? null : before[descriptor];
                    struct stat now = {};
                    if (fstat(descriptor, &now) != 0) std::_Exit(3);
                    if (now.st_dev != expected.st_dev || now.st_ino != expected.st_ino) std::_Exit(4);
                    const int access = fcntl(descriptor, F_GETFL) & O_ACCMODE;
                    if (wasClosed && access != (descriptor == 0 ? O_RDONLY : O_WRONLY)) std::_Exit(5);
                }
                const int file = open("/dev/null", O_RDONLY);
                std::_Exit(file > 2 ? 0 : 6);
            },
            ::testing::ExitedWithCode(0), "");
    }
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
