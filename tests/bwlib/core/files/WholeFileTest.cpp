// Files of the player's folder that are no regular file or too big: refused
// with one log line, never read whole and never blocked on.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "bwlib/core/files/FileTestFixture.h"
#include "core/files/TDiskFileData.h"
#include "core/files/WholeFile.h"

using KS50::TWholeFile;

namespace {

class WholeFileTest : public FileLayerTest {
protected:
    static int LogCount() { return static_cast<int>(TPlatformTestEnv::Log().size()); }
};

TEST_F(WholeFileTest, OnlyRegularFilesWithinTheLimitAreRead) {
    Put("user/small.dat", "abc");
    Put("user/limit.dat", std::string(16, 'x'));
    Put("user/over.dat", std::string(17, 'x'));
    Put("user/empty.dat", "");
    ASSERT_EQ(mkfifo(Work("user/pipe.dat").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", Work("user/zero.dat").c_str()), 0);
    ASSERT_EQ(symlink(Work("user/small.dat").c_str(), Work("user/link.dat").c_str()), 0);
    struct TCase {
        const char* name;
        TWholeFile kind;
        std::string bytes;
        int logLines;
    };
    const TCase cases[] = {
        {"user:small.dat", TWholeFile::kRead, "abc", 0},
        {"user:link.dat", TWholeFile::kRead, "abc", 0},
        {"user:limit.dat", TWholeFile::kRead, std::string(16, 'x'), 0},
        {"user:empty.dat", TWholeFile::kRead, "", 0},
        {"user:missing.dat", TWholeFile::kMissing, "", 0},
        {"user:over.dat", TWholeFile::kRefused, "", 1},
        {"user:pipe.dat", TWholeFile::kRefused, "", 1},
        {"user:zero.dat", TWholeFile::kRefused, "", 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatformTestEnv::Log().clear();
        std::vector<uint8_t> bytes{1, 2};
        EXPECT_EQ(KS50::ReadWholeFile(c.name, bytes, 16), c.kind);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
        EXPECT_EQ(LogCount(), c.logLines);
    }
}

TEST_F(WholeFileTest, DiskStreamsRefuseAPipeInEveryModeWithoutBlocking) {
    const std::string pipe = Work("user/pipe.dat");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    Put("user/kept.dat", "kept");
    for (int mode : {KS50::kFileRead, KS50::kFileWrite, KS50::kFileAppend, KS50::kFileReadUpdate}) {
        SCOPED_TRACE(mode);
        TPlatformTestEnv::Log().clear();
        EXPECT_EQ(KS50::OpenDiskStream(pipe.c_str(), mode), nullptr);
        KS50::TFile file;
        EXPECT_FALSE(file.Open("user:pipe.dat", mode));
        // One line each, whether the open itself failed (no reader) or fstat told.
        EXPECT_EQ(LogCount(), 2);
    }
    // A regular file opened to write is emptied only once it is known to be one.
    FILE* stream = KS50::OpenDiskStream(Work("user/kept.dat").c_str(), KS50::kFileWrite);
    ASSERT_NE(stream, nullptr);
    std::fclose(stream);
    EXPECT_EQ(Slurp("user/kept.dat"), "");
}

// A write goes to the name itself: a link there is refused with one line and
// what it leads to stays as it was; reading still follows it.
TEST_F(WholeFileTest, DiskStreamsNeverWriteThroughALinkAtTheName) {
    Put("outside.txt", "elsewhere");
    const std::string link = Work("user/out.dat");
    ASSERT_EQ(symlink(Work("outside.txt").c_str(), link.c_str()), 0);
    for (int mode : {KS50::kFileWrite, KS50::kFileAppend, KS50::kFileReadUpdate}) {
        SCOPED_TRACE(mode);
        TPlatformTestEnv::Log().clear();
        EXPECT_EQ(KS50::OpenDiskStream(link.c_str(), mode), nullptr);
        KS50::TFile file;
        EXPECT_FALSE(file.Open("user:out.dat", mode));
        EXPECT_EQ(LogCount(), 2);
        EXPECT_TRUE(TPlatformTestEnv::Logged("is a symbolic link, not a regular file"));
    }
    EXPECT_EQ(Slurp("outside.txt"), "elsewhere");
    EXPECT_EQ(ReadName("user:out.dat"), "elsewhere");
}

}  // namespace
