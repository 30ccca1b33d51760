#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/foundation/LogLine.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string>& Hooked() {
    static std::vector<std::string> lines;
    return lines;
}
void Hook(const char* text) { Hooked().push_back(text); }

}  // namespace

TEST(LogLine, TheLogFileIsEmptiedThenGetsEveryLineBesideStandardError) {
    const std::string path = ::testing::TempDir() + "ks50_logline_test.txt";
    std::ofstream(path) << "old session\n";
    ASSERT_TRUE(KS50::SetLogFile(path.c_str()));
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
    EXPECT_EQ(logged.size(), std::string("first\n").size() + 4 * std::string("from a thread\n").size());

    // The test hook replaces both.
    Hooked().clear();
    KS50::TLogHook previous = KS50::SetLogHook(&Hook);
    KS50::LogLine("hooked");
    KS50::SetLogHook(previous);
    EXPECT_EQ(Hooked(), std::vector<std::string>{"hooked"});
    EXPECT_EQ(ReadAll(path), logged);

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
    EXPECT_EQ(KS50::SetLogWatcher([](const char* text) { watched.push_back(text); }), nullptr);
    ::testing::internal::CaptureStderr();
    KS50::LogLine("ERROR: watched");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "ERROR: watched\n");
    Hooked().clear();
    KS50::TLogHook previous = KS50::SetLogHook(&Hook);
    KS50::LogLine("hooked too");
    KS50::SetLogHook(previous);
    KS50::SetLogWatcher(nullptr);
    EXPECT_EQ(watched, (std::vector<std::string>{"ERROR: watched", "hooked too"}));
    EXPECT_EQ(Hooked(), std::vector<std::string>{"hooked too"});
}
