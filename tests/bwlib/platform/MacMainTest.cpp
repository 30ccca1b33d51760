#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/foundation/ConsoleOutput.h"
#include "core/foundation/TPlatform.h"
#include "platform/MacMain.h"
#include "support/HangGuard.h"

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
// an open one stays what it was (standard output and error: where they write,
// behind the console's own pipe). Each case runs in a process of its own.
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
                    const int destination = ConsoleDestination(descriptor);
                    struct stat now = {};
                    if (fstat(destination, &now) != 0) std::_Exit(3);
                    if (now.st_dev != expected.st_dev || now.st_ino != expected.st_ino) std::_Exit(4);
                    const int access = fcntl(destination, F_GETFL) & O_ACCMODE;
                    if (wasClosed && access != (descriptor == 0 ? O_RDONLY : O_WRONLY)) std::_Exit(5);
                }
                const int file = open("/dev/null", O_RDONLY);
                std::_Exit(file > 2 ? 0 : 6);
            },
            ::testing::ExitedWithCode(0), "");
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// A launcher that leaves the quit signals blocked (the mask is kept across
// exec): after the start they come, and one at its default action ends the
// process. Each signal in a process of its own.
TEST(PrepareProcess, QuitSignalsTheLauncherLeftBlockedCome) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        EXPECT_EXIT(
            {
                sigset_t quit;
                sigemptyset(&quit);
                for (const int blocked : {SIGTERM, SIGHUP, SIGINT}) sigaddset(&quit, blocked);
                sigprocmask(SIG_BLOCK, &quit, nullptr);
                std::signal(signal, SIG_DFL);
                PrepareProcess();
                raise(signal);
                std::_Exit(0);
            },
            ::testing::KilledBySignal(signal), "");
    }
    GTEST_FLAG_SET(death_test_style, style);
}

// A session of its own on a new terminal set to stop its background jobs'
// writes (stty tostop), a process of it in a background group that takes the
// program's start and writes two lines: 0 when that process ends by itself and
// the terminal shows them, else where it went wrong.
int WriteInTheBackground() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return 2;
    const std::string name = ptsname(master);
    // Held open here while the session runs: once the last other holder has closed the terminal,
    // Linux may answer a read of the master with EIO before the last lines written reach it.
    const int held = open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (held < 0) return 2;
    const pid_t leader = fork();
    if (leader == 0) {
        close(held);
        // The session's leader: the terminal becomes its controlling one, its group the foreground.
        if (setsid() < 0) _exit(3);
        const int terminal = open(name.c_str(), O_RDWR);
        struct termios modes = {};
        if (terminal < 0 || tcgetattr(terminal, &modes) != 0) _exit(3);
        modes.c_lflag |= TOSTOP;
        if (tcsetattr(terminal, TCSANOW, &modes) != 0) _exit(3);
        const pid_t game = fork();
        if (game == 0) {
            if (setpgid(0, 0) != 0) _exit(4);
            dup2(terminal, STDOUT_FILENO);
            dup2(terminal, STDERR_FILENO);
            PrepareProcess();
            WriteConsole(STDERR_FILENO, "in the background\n", 18);
            // Forwarded before the next write: a terminal takes no write without waiting while
            // another is in it. The flush is asked again while the console's thread waits for the
            // processor (wall time only guards a hang).
            THangGuard flushing("the console's flush");
            while (!FlushConsole())
                if (flushing.Expired()) _exit(5);
            // As where the console could not put its pipe in front of the terminal: from this thread,
            // straight to it.
            if (write(ConsoleDestination(STDERR_FILENO), "straight\n", 9) != 9) _exit(5);
            _exit(0);
        }
        int status = 0;
        while (waitpid(game, &status, WUNTRACED) < 0 && errno == EINTR) {
        }
        if (WIFSTOPPED(status)) {
            kill(game, SIGKILL);
            _exit(6);
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 7);
    }
    // The master is read while the session runs. Once the session has ended, a mark written here
    // comes through behind all it wrote; then the terminal is let go and read to its end.
    const std::string mark = "all written";
    std::string shown;
    bool ended = false;
    THangGuard guard("the background lines and the mark behind them");
    while (shown.find(mark) == std::string::npos) {
        if (guard.Expired()) {
            std::fprintf(stderr, "%s; the terminal showed: %s\n", guard.Says().c_str(), shown.c_str());
            return 10;
        }
        int status = 0;
        if (!ended && waitpid(leader, &status, WNOHANG) == leader) {
            ended = true;
            if (!WIFEXITED(status)) return 8;
            if (WEXITSTATUS(status) != 0) return WEXITSTATUS(status);
            if (write(held, (mark + "\n").data(), mark.size() + 1) != static_cast<ssize_t>(mark.size() + 1))
                return 2;
        }
        struct pollfd entry = {master, POLLIN, 0};
        if (poll(&entry, 1, 10) <= 0) continue;
        char chunk[256];
        const ssize_t got = read(master, chunk, sizeof(chunk));
        if (got > 0) shown.append(chunk, static_cast<size_t>(got));
    }
    close(held);
    for (;;) {
        struct pollfd entry = {master, POLLIN, 0};
        const int ready = poll(&entry, 1, 10);
        if (guard.Expired() || ready < 0) return 10;
        if (ready == 0) continue;
        char chunk[256];
        const ssize_t got = read(master, chunk, sizeof(chunk));
        if (got > 0) shown.append(chunk, static_cast<size_t>(got));
        if (got == 0 || (got < 0 && errno == EIO)) break;
    }
    close(master);
    if (shown.find("in the background") == std::string::npos || shown.find("straight") == std::string::npos) {
        std::fprintf(stderr, "the terminal showed: %s\n", shown.c_str());
        return 9;
    }
    return 0;
}

// The game started in the background from such a terminal writes its line
// there and goes on, where SIGTTOU would stop it at that line (and a stopped
// process takes no quit signal).
TEST(PrepareProcess, ABackgroundWriteToATerminalThatStopsThemGoesThrough) {
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(WriteInTheBackground()), ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

}  // namespace
