#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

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

}  // namespace
