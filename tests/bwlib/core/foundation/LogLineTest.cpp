/*
 * Checks where a logged line goes: standard error, the log file, a hook and a watcher. The first
 * two tests send lines through LogLine while SetLogFile, SetLogHook and SetLogWatcher switch these
 * on and off, then compare what each one received. The last test puts a link, a FIFO or a folder
 * at the log's path and reads, through the hook, the one line that SetLogFile reports about it.
 * The settings outlast a single call, so the tests undo them before they finish.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/LogLine.h"
#include "support/FifoHangGuard.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The hook is a plain function pointer and can carry no state, so its lines land in this
// function-local static. It is shared by the tests, and each clears it before installing Hook.
std::vector<std::string>& Hooked() {
    static std::vector<std::string> lines;
    return lines;
}
void Hook(const char* text) { Hooked().push_back(text); }

}  // namespace

TEST(LogLine, TheLogFileIsEmptiedThenGetsEveryLineBesideStandardError) {
    const std::string path = ::testing::TempDir() + "ks50_logline_test.txt";
    // The temporary stream closes at the end of the statement, so the old text is on disk before
    // SetLogFile opens the same path.
    std::ofstream(path) << "old session\n";
    ASSERT_TRUE(KS50::SetLogFile(path.c_str()));
    // Read before anything is logged: opening the log empties it, not the first line written.
    EXPECT_EQ(ReadAll(path), "");

    ::testing::internal::CaptureStderr();
    KS50::LogLine("first");
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([] { KS50::LogLine("from a thread"); });
    for (std::thread& t : threads) t.join();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.find("first\n"), 0u);
    const std::string logged = ReadAll(path);
    EXPECT_EQ(logged.find("first\n"), 0u);
    // The threads may finish in any order, so only the total is compared: 6 bytes for the first
    // line plus 4 times 14, or 62. A lost or doubled line would change it.
    EXPECT_EQ(logged.size(), std::string("first\n").size() + 4 * std::string("from a thread\n").size());

    // The test hook replaces both.
    Hooked().clear();
    KS50::TLogHook previous = KS50::SetLogHook(&Hook);
    KS50::LogLine("hooked");
    KS50::SetLogHook(previous);
    EXPECT_EQ(Hooked(), std::vector<std::string>{"hooked"});
    EXPECT_EQ(ReadAll(path), logged);

    // A null path ends logging to the file and counts as success, so the next line must leave the
    // file as it was.
    EXPECT_TRUE(KS50::SetLogFile(nullptr));
    ::testing::internal::CaptureStderr();
    KS50::LogLine("after");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(ReadAll(path), logged);
    EXPECT_FALSE(KS50::SetLogFile("/nonexistent-folder/log.txt"));
    std::remove(path.c_str());
}

TEST(LogLine, TheWatcherSeesEveryLineAndTheLogStillGetsIt) {
    static std::vector<std::string> watched;
    watched.clear();
    // The lambda captures nothing, which lets it convert to a function pointer, and that is why
    // the vector it fills is static. The null result shows that no watcher was set before.
    EXPECT_EQ(KS50::SetLogWatcher([](const char* text) { watched.push_back(text); }), nullptr);
    ::testing::internal::CaptureStderr();
    KS50::LogLine("ERROR: watched");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: watched\n");
    Hooked().clear();
    KS50::TLogHook previous = KS50::SetLogHook(&Hook);
    // A hook takes the place of standard error and the file, but not of the watcher, which must
    // get this line as well.
    KS50::LogLine("hooked too");
    KS50::SetLogHook(previous);
    KS50::SetLogWatcher(nullptr);
    EXPECT_EQ(watched, (std::vector<std::string>{"ERROR: watched", "hooked too"}));
    EXPECT_EQ(Hooked(), std::vector<std::string>{"hooked too"});
}

// The log is written in place: whatever sits at its name that is not its own
// file is replaced, with one line, and what a link or a second name leads to
// stays as it was. A folder is refused. No open waits on a FIFO.
TEST(LogLine, AnOddFileAtTheLogsNameIsReplacedNotWrittenThrough) {
    // mkdtemp writes the final name into this buffer, so it has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/ks50-logline-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    const std::string outside = folder + "/outside.txt";
    enum TOdd { kLinkOut, kLinkToNowhere, kFifo, kSecondName, kFolder };
    const struct {
        const char* what;
        TOdd odd;
        const char* logged;
    } cases[] = {
        {"a link to a file elsewhere", kLinkOut, "was a symbolic link; a new file replaces it"},
        {"a link to nowhere", kLinkToNowhere, "was a symbolic link; a new file replaces it"},
        {"a second name of a file elsewhere", kSecondName,
         "was a file with a second name; a new file replaces it"},
        {"a folder", kFolder, "cannot be opened to write (Is a directory)"},
        // Last: code that waits on it stops the table here.
        {"a FIFO", kFifo, "was a FIFO; a new file replaces it"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a path of its own, log0.txt to log4.txt, so nothing left by one case
        // affects the next.
        const std::string path = folder + "/log" + std::to_string(index++) + ".txt";
        std::ofstream(outside, std::ios::trunc) << "elsewhere\n";
        switch (c.odd) {
            case kLinkOut:
                ASSERT_EQ(symlink(outside.c_str(), path.c_str()), 0);
                break;
            case kLinkToNowhere:
                ASSERT_EQ(symlink((folder + "/nowhere").c_str(), path.c_str()), 0);
                break;
            case kFifo:
                ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
                break;
            case kSecondName:
                ASSERT_EQ(link(outside.c_str(), path.c_str()), 0);
                break;
            case kFolder:
                ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
                break;
        }
        Hooked().clear();
        KS50::TLogHook previous = KS50::SetLogHook(&Hook);
        bool opened = false;
        const bool returned =
            ReturnsWithoutWaitingOnFifo(path, [&] { opened = KS50::SetLogFile(path.c_str()); });
        // Restored before the assertion below, which leaves the test at once on failure and would
        // otherwise leave Hook installed.
        KS50::SetLogHook(previous);
        ASSERT_TRUE(returned) << "SetLogFile waited in open() on the FIFO";
        EXPECT_EQ(opened, c.odd != kFolder);
        EXPECT_EQ(Hooked().size(), 1u);
        // The size check above does not stop the test, so an empty vector must not be indexed
        // here.
        const std::string line = Hooked().empty() ? std::string() : Hooked()[0];
        EXPECT_NE(line.find(path), std::string::npos) << line;
        EXPECT_NE(line.find(c.logged), std::string::npos) << line;

        ::testing::internal::CaptureStderr();
        KS50::LogLine("into the log");
        ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(KS50::SetLogFile(nullptr));
        EXPECT_EQ(ReadAll(outside), "elsewhere\n");
        // Opening the dangling link for writing would have created its target, so the target must
        // still be absent.
        EXPECT_FALSE(std::filesystem::exists(folder + "/nowhere"));
        if (c.odd == kFolder) {
            EXPECT_TRUE(std::filesystem::is_directory(path));
        } else {
            // symlink_status does not follow links. A link left at the path would fail here even
            // if it led to a regular file.
            EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
            EXPECT_EQ(ReadAll(path), "into the log\n");
        }
    }
    std::filesystem::remove_all(folder);
}
