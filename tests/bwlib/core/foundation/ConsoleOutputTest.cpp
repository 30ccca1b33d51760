#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <string>

#include "core/foundation/ConsoleOutput.h"
#include "support/ConsolePipe.h"

using KS50::ConsoleLinesLeftOut;
using KS50::PrepareConsoleOutput;
using KS50::WriteConsole;

namespace {

// Whether the two descriptors share one open file description: a status flag
// changed through one shows through the other.
bool SameDescription(int a, int b) {
    const int flags = fcntl(a, F_GETFL);
    fcntl(a, F_SETFL, flags ^ O_APPEND);
    const bool same = (fcntl(b, F_GETFL) & O_APPEND) != (flags & O_APPEND);
    fcntl(a, F_SETFL, flags);
    return same;
}

bool NonBlocking(int descriptor) { return (fcntl(descriptor, F_GETFL) & O_NONBLOCK) != 0; }

}  // namespace

// The console takes a line whole or leaves it out and counts it, and never
// waits for the reader: on a description of its own (non-blocking) to the
// byte, on one it could not get (still blocking) once the pipe has no free page.
TEST(ConsoleOutput, ALineIsWrittenWholeOrLeftOutAndCountedWithoutWaiting) {
    const struct {
        const char* name;
        bool nonBlocking;
        size_t held;  // bytes in the one-page pipe before the line
        size_t line;
        bool whole;
    } cases[] = {
        {"room for exactly the line", true, 10, 4086, true},
        {"a byte short", true, 10, 4087, false},
        {"a whole page", true, 0, 4096, true},
        {"longer than a page: its first page only", true, 0, 4097, false},
        {"full", true, 4096, 1, false},
        {"blocking, empty", false, 0, 100, true},
        {"blocking, full", false, 4096, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TConsolePipe pipe;
        ASSERT_TRUE(pipe.OnePage());
        pipe.Hold(c.held);
        if (c.nonBlocking) fcntl(pipe.WriteEnd(), F_SETFL, fcntl(pipe.WriteEnd(), F_GETFL) | O_NONBLOCK);
        const uint64_t before = ConsoleLinesLeftOut();
        const std::string line(c.line, 'x');
        bool written = false;
        ASSERT_TRUE(pipe.ReturnsWithoutWaiting(
            [&] { written = WriteConsole(pipe.WriteEnd(), line.data(), line.size()); }));
        EXPECT_EQ(written, c.whole);
        EXPECT_EQ(ConsoleLinesLeftOut() - before, c.whole ? 0u : 1u);
        const size_t taken = pipe.Drain().size() - c.held;
        if (c.whole) {
            EXPECT_EQ(taken, c.line);
        } else if (c.line <= 4096) {
            EXPECT_EQ(taken, 0u);
        } else {
            EXPECT_EQ(taken, 4096u);
        }
    }
}

// A pipe whose reader has gone takes nothing, and the write does not raise
// SIGPIPE (which ends this test program if it comes).
TEST(ConsoleOutput, APipeWithoutAReaderIsLeftOutWithoutASignal) {
    for (const bool nonBlocking : {false, true}) {
        TConsolePipe pipe;
        pipe.CloseReadEnd();
        if (nonBlocking) fcntl(pipe.WriteEnd(), F_SETFL, fcntl(pipe.WriteEnd(), F_GETFL) | O_NONBLOCK);
        const uint64_t before = ConsoleLinesLeftOut();
        EXPECT_FALSE(WriteConsole(pipe.WriteEnd(), "line\n", 5)) << nonBlocking;
        EXPECT_EQ(ConsoleLinesLeftOut() - before, 1u);
    }
}

// At the start standard output and error on a pipe get a non-blocking
// description of their own (one for both where they shared one), while the
// launcher's keeps blocking; so does a terminal; a file stays as it is. Each case runs in a child process: it
// changes this process's descriptors 1 and 2.
TEST(ConsoleOutput, StandardOutputAndErrorOnAPipeGetADescriptionOfTheirOwn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TConsolePipe pipe;
            pipe.Fill();  // as a launcher that never reads leaves it
            dup2(pipe.WriteEnd(), STDOUT_FILENO);
            dup2(pipe.WriteEnd(), STDERR_FILENO);
            PrepareConsoleOutput();
            if (!NonBlocking(STDOUT_FILENO) || !NonBlocking(STDERR_FILENO)) _exit(2);
            if (!SameDescription(STDOUT_FILENO, STDERR_FILENO)) _exit(3);
            if (SameDescription(STDOUT_FILENO, pipe.WriteEnd()) || NonBlocking(pipe.WriteEnd())) _exit(4);
            // Through the new description the full pipe leaves the line out at once.
            bool written = true;
            if (!pipe.ReturnsWithoutWaiting([&] { written = WriteConsole(STDERR_FILENO, "x\n", 2); }))
                _exit(5);
            if (written) _exit(6);
            pipe.Drain();
            if (!WriteConsole(STDOUT_FILENO, "seen\n", 5) || pipe.Drain() != "seen\n") _exit(7);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            // A terminal's own description stays blocking; a file is left as it is.
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(2);
            const int terminal = open(ptsname(master), O_RDWR | O_NOCTTY);
            if (terminal < 0) _exit(2);
            dup2(terminal, STDOUT_FILENO);
            const std::string path = ::testing::TempDir() + "ks50_console_output_test.txt";
            const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(file, STDERR_FILENO);
            PrepareConsoleOutput();
            const bool terminalOwn = NonBlocking(STDOUT_FILENO) &&
                                     !SameDescription(STDOUT_FILENO, terminal) && !NonBlocking(terminal) &&
                                     isatty(STDOUT_FILENO);
            const bool fileKept = SameDescription(STDERR_FILENO, file) && !NonBlocking(STDERR_FILENO);
            std::remove(path.c_str());
            _exit(terminalOwn ? (fileKept ? 0 : 4) : 3);
        },
        ::testing::ExitedWithCode(0), "");
}
