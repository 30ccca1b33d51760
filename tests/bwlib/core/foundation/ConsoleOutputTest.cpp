#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/ConsoleOutput.h"
#include "support/ConsolePipe.h"

using KS50::ConsoleDestination;
using KS50::ConsoleLeftOutReport;
using KS50::ConsoleLinesLeftOut;
using KS50::FlushConsole;
using KS50::PrepareConsoleOutput;
using KS50::WriteConsole;
using KS50::WriteConsoleWaiting;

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

// The checks here run in processes of their own, which start threads.
class TThreadsafeDeathTests {
public:
    TThreadsafeDeathTests() : mStyle(GTEST_FLAG_GET(death_test_style)) {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
    ~TThreadsafeDeathTests() { GTEST_FLAG_SET(death_test_style, mStyle); }

private:
    std::string mStyle;
};

// Runs the step on a thread of its own; true when it came back by itself. The
// wall-time wait only guards against a step that waits for good.
bool ComesBack(const std::function<void()>& step) {
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> returned = done->get_future();
    std::thread([step, done] {
        step();
        done->set_value();
    }).detach();
    return returned.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
}

// What the descriptor holds, read without waiting.
std::string ReadNow(int descriptor) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    std::string held;
    char chunk[4096];
    for (ssize_t got; (got = read(descriptor, chunk, sizeof(chunk))) > 0;)
        held.append(chunk, static_cast<size_t>(got));
    return held;
}

// Writes through a non-blocking description of its own until the destination
// takes no more; false where none can be opened.
bool FillThrough(const std::string& path) {
    const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (writer < 0) return false;
    const std::string page(4096, '#');
    while (write(writer, page.data(), page.size()) > 0) {
    }
    while (write(writer, "#", 1) > 0) {
    }
    close(writer);
    return true;
}

std::string OwnPath(int descriptor) { return "/proc/self/fd/" + std::to_string(descriptor); }

// Where standard output and error go, as a launcher hands them over: the
// descriptor it passes (blocking), a way to stop it taking anything, and a way
// to make it take again, reading what it held.
class TDestination {
public:
    virtual ~TDestination() = default;
    // The descriptor the launcher hands over; -1 where it could not be made.
    virtual int Make() = 0;
    // From here it takes nothing: full, or stopped.
    virtual bool Stall() = 0;
    // It takes again; what it had taken is read and dropped.
    virtual void Resume() = 0;
    // Reads until the text has come (wall time guards only a hang); what came.
    virtual std::string ReadUntil(const std::string& text) = 0;
};

class TPipeDestination : public TDestination {
public:
    int Make() override { return pipe2(mEnds, O_CLOEXEC) == 0 ? mEnds[1] : -1; }
    bool Stall() override { return FillThrough(OwnPath(mEnds[1])); }
    void Resume() override { ReadNow(mEnds[0]); }
    std::string ReadUntil(const std::string&) override { return ReadNow(mEnds[0]); }

protected:
    int mEnds[2] = {-1, -1};
};

// A FIFO that the program cannot open again: made for no one's access and,
// where the check runs as root, with the process then another user's (a
// game run with su or sudo -u on a pipe the caller's shell made).
class TUnopenablePipeDestination : public TDestination {
public:
    int Make() override {
        const std::string path = ::testing::TempDir() + "ks50_console_unopenable_" + std::to_string(getpid());
        if (mkfifo(path.c_str(), 0600) != 0) return -1;
        mReader = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        const int writer = open(path.c_str(), O_WRONLY | O_CLOEXEC);
        mFiller = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        chmod(path.c_str(), 0);
        unlink(path.c_str());
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            return -1;
        const int again = open(OwnPath(writer).c_str(), O_WRONLY | O_NONBLOCK);
        if (again >= 0 || mReader < 0 || mFiller < 0) return -1;
        return writer;
    }
    bool Stall() override {
        const std::string page(4096, '#');
        while (write(mFiller, page.data(), page.size()) > 0) {
        }
        while (write(mFiller, "#", 1) > 0) {
        }
        return true;
    }
    void Resume() override { ReadNow(mReader); }
    std::string ReadUntil(const std::string&) override { return ReadNow(mReader); }

private:
    int mReader = -1;
    int mFiller = -1;
};

// A stream socket whose peer only reads (a desktop session's journal).
class TSocketDestination : public TDestination {
public:
    int Make() override {
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, mEnds) != 0) return -1;
        shutdown(mEnds[0], SHUT_WR);
        return mEnds[1];
    }
    bool Stall() override {
        const std::string page(4096, '#');
        while (send(mEnds[1], page.data(), page.size(), MSG_DONTWAIT) > 0) {
        }
        while (send(mEnds[1], "#", 1, MSG_DONTWAIT) > 0) {
        }
        return true;
    }
    void Resume() override { ReadNow(mEnds[0]); }
    std::string ReadUntil(const std::string&) override { return ReadNow(mEnds[0]); }

private:
    int mEnds[2] = {-1, -1};
};

// A terminal whose output the player stopped (Ctrl-S). Its modes must be as
// they were afterwards.
class TTerminalDestination : public TDestination {
public:
    int Make() override {
        mMaster = posix_openpt(O_RDWR | O_NOCTTY);
        if (mMaster < 0 || grantpt(mMaster) != 0 || unlockpt(mMaster) != 0) return -1;
        mTerminal = open(ptsname(mMaster), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (mTerminal < 0 || tcgetattr(mTerminal, &mModes) != 0) return -1;
        return mTerminal;
    }
    bool Stall() override { return tcflow(mTerminal, TCOOFF) == 0; }
    void Resume() override {
        tcflow(mTerminal, TCOON);
        ReadNow(mMaster);
    }
    std::string ReadUntil(const std::string& text) override {
        std::string shown;
        while (shown.find(text) == std::string::npos) {
            struct pollfd entry = {mMaster, POLLIN, 0};
            if (poll(&entry, 1, 60000) <= 0) break;
            shown += ReadNow(mMaster);
        }
        return shown;
    }
    bool ModesKept() const {
        struct termios now = {};
        return tcgetattr(mTerminal, &now) == 0 && std::memcmp(&now, &mModes, sizeof(now)) == 0;
    }

private:
    int mMaster = -1;
    int mTerminal = -1;
    struct termios mModes = {};
};

// Standard output and error both on the destination, as the launcher hands
// it over, and the program's start; then, with the destination taking
// nothing, every write returns at once: a line of the engine's, and a
// library's own straight to descriptor 2 from another thread, many pages of
// it. The lines left out are counted, the launcher's description is as it
// was, and once the destination takes again a line reaches it whole (and a
// terminal's line break is its own). 0 when all holds, else the step that
// failed.
int CheckStalledDestination(TDestination& destination, bool terminal) {
    const int launcher = destination.Make();
    if (launcher < 0) return 2;
    const int launcherFlags = fcntl(launcher, F_GETFL);
    dup2(launcher, STDOUT_FILENO);
    dup2(launcher, STDERR_FILENO);
    PrepareConsoleOutput();
    if (!NonBlocking(STDOUT_FILENO) || !NonBlocking(STDERR_FILENO)) return 3;
    if (!destination.Stall()) return 2;
    const uint64_t before = ConsoleLinesLeftOut();
    bool written = true;
    if (!ComesBack([&] { written = WriteConsole(STDOUT_FILENO, "left out\n", 9); })) return 4;
    if (!ComesBack([] {
            const std::string line = std::string(4095, 'L') + "\n";
            for (int i = 0; i < 200; ++i) {
                const ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
                (void)ignored;
            }
        }))
        return 5;
    if (!ComesBack([] { FlushConsole(); })) return 6;
    if (ConsoleLinesLeftOut() == before) return 7;
    if (fcntl(launcher, F_GETFL) != launcherFlags) return 8;
    destination.Resume();
    if (!WriteConsole(STDOUT_FILENO, "seen\n", 5) || !FlushConsole()) return 9;
    const std::string expected = terminal ? "seen\r\n" : "seen\n";
    const std::string arrived = destination.ReadUntil(expected);
    if (arrived != expected) {
        std::fprintf(stderr, "arrived: '%s'\n", arrived.c_str());
        return 10;
    }
    // The launcher's other programs write through its description as before.
    if (write(launcher, "sibling\n", 8) != 8) return 11;
    if (destination.ReadUntil("sibling") != (terminal ? "sibling\r\n" : "sibling\n")) return 12;
    return 0;
}

int CheckTerminal() {
    TTerminalDestination terminal;
    const int failed = CheckStalledDestination(terminal, true);
    return failed != 0 ? failed : (terminal.ModesKept() ? 0 : 13);
}

// A device or file, as the launcher hands it over: a line written goes
// through or fails at once and is counted as failed where it fails.
int CheckDevice(const char* path, bool fails, bool file) {
    const int launcher = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (launcher < 0) return 2;
    dup2(launcher, STDOUT_FILENO);
    dup2(launcher, STDERR_FILENO);
    PrepareConsoleOutput();
    // A file takes a write at once: it is left as it is.
    if (file && (!SameDescription(STDOUT_FILENO, launcher) || NonBlocking(STDERR_FILENO))) return 3;
    const uint64_t before = ConsoleLinesLeftOut();
    WriteConsole(STDERR_FILENO, "line\n", 5);
    if (!FlushConsole()) return 4;
    if (ConsoleLinesLeftOut() - before != (fails ? 1u : 0u)) return 5;
    const std::string report = ConsoleLeftOutReport();
    if (fails && report.find(std::strerror(ENOSPC)) == std::string::npos) return 6;
    if (fails && report.find("not taken in time") != std::string::npos) return 7;
    if (file) {
        const int reader = open(path, O_RDONLY | O_CLOEXEC);
        if (ReadNow(reader) != "line\n") return 8;
    }
    return 0;
}

}  // namespace

// The console takes a line whole or leaves it out and counts it, and never
// waits for the reader: on a non-blocking descriptor to the byte, on a
// blocking one once the pipe has no free page.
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

// Standard output and error on each kind of destination a launcher hands
// over: no write to them waits, whoever writes; what the destination does not
// take is counted; the launcher's description and a terminal's modes stay as
// they were. Each case runs in a process of its own: it changes that
// process's descriptors 1 and 2 (and, for a pipe it cannot open again as
// root, its user).
TEST(ConsoleOutput, NoWriteToStandardOutputOrErrorWaitsWhereverTheyGo) {
    TThreadsafeDeathTests style;
    const std::string file = ::testing::TempDir() + "ks50_console_output_file.txt";
    const struct {
        const char* name;
        std::function<int()> check;
    } cases[] = {
        {"pipe",
         [] {
             TPipeDestination pipe;
             return CheckStalledDestination(pipe, false);
         }},
        {"pipe it cannot open again",
         [] {
             TUnopenablePipeDestination pipe;
             return CheckStalledDestination(pipe, false);
         }},
        {"stream socket",
         [] {
             TSocketDestination socket;
             return CheckStalledDestination(socket, false);
         }},
        {"terminal", [] { return CheckTerminal(); }},
        {"full device", [] { return CheckDevice("/dev/full", true, false); }},
        {"closed (/dev/null)", [] { return CheckDevice("/dev/null", false, false); }},
        {"regular file", [&] { return CheckDevice(file.c_str(), false, true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::_Exit(c.check()), ::testing::ExitedWithCode(0), "");
    }
    std::remove(file.c_str());
}

namespace {

// On a one-page pipe holding `held` bytes: writes each line through the
// program's own pipe, gives the console's thread its time and reads what the
// destination got (the held bytes too), then the next line. What came after
// the held bytes.
std::string ForwardedOnAPage(size_t held, const std::vector<std::string>& lines) {
    TConsolePipe pipe;
    if (!pipe.OnePage()) return "no one-page pipe";
    pipe.Hold(held);
    dup2(pipe.WriteEnd(), STDOUT_FILENO);
    dup2(pipe.WriteEnd(), STDERR_FILENO);
    PrepareConsoleOutput();
    std::string got;
    for (const std::string& line : lines) {
        WriteConsole(STDOUT_FILENO, line.data(), line.size());
        FlushConsole();
        got += pipe.Drain();
    }
    return got.substr(std::min(held, got.size()));
}

}  // namespace

// Whole lines at the destination: one that fits its room exactly goes whole;
// a byte more is left out whole, and the next comes as it is; one longer than
// any room is cut, and a line break closes it before the next line, which
// does not run onto it. Each case in a process of its own.
TEST(ConsoleOutput, TheDestinationGetsWholeLinesOrACutClosedWithALineBreak) {
    TThreadsafeDeathTests style;
    const std::string room(4086 - 1, 'r');  // with its break, the room beside 10 held bytes
    const struct {
        const char* name;
        size_t held;
        std::vector<std::string> lines;
        std::string expected;
    } cases[] = {
        {"exactly the room", 10, {room + "\n", "next\n"}, room + "\nnext\n"},
        {"a byte more", 10, {room + "r\n", "next\n"}, "next\n"},
        {"longer than the page",
         0,
         {std::string(5000, 'x') + "\n", "next\n"},
         std::string(4096, 'x') + "\nnext\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(std::_Exit(ForwardedOnAPage(c.held, c.lines) == c.expected ? 0 : 2),
                    ::testing::ExitedWithCode(0), "");
    }
}

namespace {

// What a library writes in pieces (its prefix, its text, its break) reaches
// the destination once: for each cut of the text, its first part is written
// raw to standard output; either the rest follows at once (the start held for
// its break), or only once the first part has gone on alone (the thread's wait
// for the break ran out). The destination must then hold the text exactly,
// nothing twice. 0 when all holds, else the cut's place plus 2, with what came.
int CheckLinesInPieces(bool alone) {
    TConsolePipe pipe;
    dup2(pipe.WriteEnd(), STDOUT_FILENO);
    PrepareConsoleOutput();
    const std::string text = "one\ntwo\n";
    for (size_t cut = 1; cut < text.size(); ++cut) {
        if (write(STDOUT_FILENO, text.data(), cut) != static_cast<ssize_t>(cut)) return 2;
        std::string got;
        // Until the first part has come by itself; wall time only guards a hang.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (alone && got.size() < cut && std::chrono::steady_clock::now() < guard) {
            got += pipe.Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        const size_t rest = text.size() - cut;
        if (write(STDOUT_FILENO, text.data() + cut, rest) != static_cast<ssize_t>(rest)) return 2;
        if (!FlushConsole()) return 2;
        got += pipe.Drain();
        if (got != text) {
            std::fprintf(stderr, "cut %zu: '%s'\n", cut, got.c_str());
            return static_cast<int>(cut) + 2;
        }
    }
    return 0;
}

}  // namespace

TEST(ConsoleOutput, ALineWrittenInPiecesComesOnceAtEveryCut) {
    TThreadsafeDeathTests style;
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "its start gone on alone" : "its start held for its break");
        EXPECT_EXIT(std::_Exit(CheckLinesInPieces(alone)), ::testing::ExitedWithCode(0), "");
    }
}

namespace {

// Runs the step in a process of its own, which ends with exit (its exit
// steps run); its standard output and error on a new pipe. Sets what the pipe
// got and returns the exit status, or -1 when the process did not end (the
// wall-time wait only guards against that hang).
int ExitWithOutputOnAPipe(const std::function<void()>& step, std::string& got, int pipeBytes = 0) {
    TConsolePipe pipe;
    if (pipeBytes > 0) fcntl(pipe.WriteEnd(), F_SETPIPE_SZ, pipeBytes);
    // What this process buffered is not the child's to write.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipe.WriteEnd(), STDOUT_FILENO);
        dup2(pipe.WriteEnd(), STDERR_FILENO);
        step();
        std::exit(0);
    }
    int status = 0;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > guard) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        got += pipe.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    got += pipe.Drain();
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int CheckLastLines() {
    std::string got;
    const int status = ExitWithOutputOnAPipe(
        [] {
            PrepareConsoleOutput();
            for (int i = 0; i < 100; ++i) {
                const std::string line = "line " + std::to_string(i) + "\n";
                WriteConsole(STDERR_FILENO, line.data(), line.size());
            }
            // Buffered by the C library until the exit.
            std::fputs("the last words", stdout);
        },
        got);
    if (status != 0) return 2;
    if (got.find("line 0\n") != 0 || got.find("line 99\nthe last words") == std::string::npos) {
        std::fprintf(stderr, "got: %s\n", got.c_str());
        return 3;
    }
    return 0;
}

}  // namespace

// The last lines of a program that ends by its exit reach a reader that
// keeps up, its C library's buffered output too.
TEST(ConsoleOutput, TheLastLinesGoOutAtTheExit) {
    TThreadsafeDeathTests style;
    EXPECT_EXIT(std::_Exit(CheckLastLines()), ::testing::ExitedWithCode(0), "");
}

namespace {

// The console's thread waits inside a write on a destination it could not
// make non-blocking: a one-page pipe it cannot open again, a line longer than
// the page. The game goes on writing, and its exit does not wait for that
// thread.
int CheckThreadWaiting() {
    TUnopenablePipeDestination pipe;
    const int launcher = pipe.Make();
    if (launcher < 0) return 2;
    if (fcntl(launcher, F_SETPIPE_SZ, 4096) != 4096) return 2;
    const pid_t child = fork();
    if (child == 0) {
        dup2(launcher, STDOUT_FILENO);
        dup2(launcher, STDERR_FILENO);
        PrepareConsoleOutput();
        const std::string line = std::string(6000, 'w') + "\n";
        WriteConsole(STDERR_FILENO, line.data(), line.size());
        if (FlushConsole()) _exit(3);
        if (!ComesBack([] {
                WriteConsole(STDOUT_FILENO, "more\n", 5);
                const ssize_t ignored = write(STDERR_FILENO, "library\n", 8);
                (void)ignored;
            }))
            _exit(4);
        std::exit(0);
    }
    int status = 0;
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > guard) {
            kill(child, SIGKILL);
            return 5;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 6;
}

}  // namespace

TEST(ConsoleOutput, AThreadWaitingOnItsDestinationHoldsNothingUp) {
    TThreadsafeDeathTests style;
    EXPECT_EXIT(std::_Exit(CheckThreadWaiting()), ::testing::ExitedWithCode(0), "");
}

namespace {

// --help into a pipe that a program before it in the pipeline left full: the
// usage waits for the reader and all of it comes.
int CheckWaitingAnswer() {
    TConsolePipe pipe;
    pipe.Fill();
    dup2(pipe.WriteEnd(), STDOUT_FILENO);
    PrepareConsoleOutput();
    const std::string answer(10000, 'u');
    bool written = false;
    std::atomic<bool> finished{false};
    std::thread writer([&] {
        written = WriteConsoleWaiting(STDOUT_FILENO, answer.data(), answer.size());
        finished.store(true);
    });
    std::string got;
    while (!finished.load()) {
        got += pipe.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    writer.join();
    got += pipe.Drain();
    return written && got.find(answer) != std::string::npos ? 0 : 2;
}

}  // namespace

TEST(ConsoleOutput, ACommandLineAnswerWaitsForItsReader) {
    TThreadsafeDeathTests style;
    EXPECT_EXIT(std::_Exit(CheckWaitingAnswer()), ::testing::ExitedWithCode(0), "");
}

// The end of a run says how many lines were left out and why, in words that
// hold for every kind of line.
TEST(ConsoleOutput, TheReportSaysHowManyLinesWereLeftOutAndWhy) {
    TThreadsafeDeathTests style;
    EXPECT_EXIT(
        {
            if (!ConsoleLeftOutReport().empty()) std::_Exit(2);
            TConsolePipe pipe;
            pipe.Fill();
            fcntl(pipe.WriteEnd(), F_SETFL, O_NONBLOCK);
            WriteConsole(pipe.WriteEnd(), "x\n", 2);
            const std::string one = ConsoleLeftOutReport();
            if (one.find("left out 1 line that was not taken in time.") == std::string::npos) std::_Exit(3);
            WriteConsole(pipe.WriteEnd(), "x\n", 2);
            if (ConsoleLeftOutReport().find("left out 2 lines that were not taken in time.") ==
                std::string::npos)
                std::_Exit(4);
            const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
            WriteConsole(full, "x\n", 2);
            const std::string both = ConsoleLeftOutReport();
            if (both.find("left out 3 lines: 2 not taken in time and 1 that could not be written there (" +
                          std::string(std::strerror(ENOSPC)) + ")") == std::string::npos)
                std::_Exit(5);
            if (both.find("not a script's print") == std::string::npos) std::_Exit(6);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
