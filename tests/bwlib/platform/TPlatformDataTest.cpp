/*
 * Runs the platform record against real folders, environment variables and child processes, and
 * checks the paths, permissions, log lines and opener arguments that result. Tests that build a
 * record first set up a TPlatformTestEnv, then the variables and configuration, and only then
 * construct TPlatformData, since its folders must reflect what was set before. The opener tests
 * replace the program that OpenURL starts and wait for the output file it writes. Opener, clock
 * and configuration are static state shared within the process, so a test that changes them must
 * not rely on a previous test's values.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>

#include "support/PlatformTestEnv.h"
#include "support/UrlOpenerStandIn.h"
#include "core/files/TFile.h"
#include "core/foundation/TPlatform.h"
#include "platform/MacMain.h"
#include "platform/TPlatformData.h"

using namespace KS50;

namespace {

// stat follows links, so a link to a folder counts as one, and a missing path gives false like a
// file does.
bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The mask drops the file type and keeps the permission, set-id and sticky bits. A failed stat
// gives 0, which does not match the 0755 expected under a umask such as 022.
mode_t PermissionBits(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The umask can only be read by setting it, so it is 0 for a moment and then put back. Nothing
// else in the process should create files meanwhile, as they would get wider permissions.
mode_t CurrentUmask() {
    mode_t mask = umask(0);
    umask(mask);
    return mask;
}

// Replaces any earlier content. The stream closes as it goes out of scope, so the text is in the
// file when this returns.
void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// getcwd reports a path without links, so an expected path must be resolved the same way before
// the two are compared. With a null buffer realpath allocates the result, which is freed here; a
// path that does not resolve gives an empty string.
std::string RealPath(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    std::string result = resolved ? resolved : "";
    free(resolved);
    return result;
}

std::string CurrentFolder() {
    char cwd[4096];
    return getcwd(cwd, sizeof(cwd)) ? cwd : "";
}

}  // namespace

TEST(PlatformRecord, ConstructorEntersTheResourcesFolder) {
    TPlatformTestEnv env;
    TPlatformData record(nullptr, nullptr, nullptr);
    const std::string resources = RealPath(env.Path("res"));
    EXPECT_EQ(CurrentFolder(), resources);
    EXPECT_EQ(std::string(TPlatformData::GetAssetsPath().c_str()), resources + "/assets");
    EXPECT_NE(record.GetVersion(), "");
    EXPECT_NE(record.GetTaskList(), nullptr);
    str name = TPlatformData::GetBundleName();
    EXPECT_NE(name, "");
    // toLower works on a copy, so name keeps its original letters and the comparison fails if any
    // of them is a capital.
    EXPECT_EQ(name, str(name).toLower());
}

TEST(PlatformRecord, MissingResourcesFolderLeavesTheWorkingFolder) {
    TPlatformTestEnv env;
    setenv("KS50_RESOURCES", env.Path("nowhere").c_str(), 1);
    // Read before GetAssetsPath, the call that would change the working folder if it found one to
    // enter.
    const std::string before = CurrentFolder();
    EXPECT_EQ(TPlatformData::GetAssetsPath(), "");
    EXPECT_EQ(CurrentFolder(), before);
    EXPECT_TRUE(TPlatformTestEnv::Logged("nowhere"));
}

// What a fatal error about missing data names: the folder the player gave,
// found or not; without one, the program's folder it entered.
TEST(PlatformRecord, DataFolderNamesTheGivenResourcesFolder) {
    const struct {
        const char* name;
        const char* resources;  // below the test's root; null: unset
        bool relative;
        const char* expected;  // below the test's root; null: the program's folder's
    } cases[] = {
        {"found", "res", false, "res/assets"},
        {"missing", "nowhere", false, "nowhere/assets"},
        {"missing, relative", "nowhere", true, "nowhere/assets"},
        {"a file", "file", false, "file/assets"},
        {"unset", nullptr, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatformTestEnv env;
        // A path that exists but cannot be entered, unlike "nowhere", which does not exist at all.
        WriteFile(env.Path("file"), "not a folder");
        ASSERT_EQ(chdir(env.Path("").c_str()), 0);
        // Read back from the system instead of taken from env, so that links are resolved. The
        // relative case depends on this folder too: "nowhere" must come out as root +
        // "/nowhere/assets".
        const std::string root = CurrentFolder();
        if (c.resources) {
            setenv("KS50_RESOURCES", c.relative ? c.resources : env.Path(c.resources).c_str(), 1);
        } else {
            unsetenv("KS50_RESOURCES");
        }
        TPlatformData::EnterAssetsFolder();
        if (c.expected) {
            EXPECT_EQ(TPlatformData::GetDataFolder(), root + "/" + c.expected);
            EXPECT_EQ(std::string(GetDataFolder().c_str()), root + "/" + c.expected);
        } else {
            // Shows that the working folder really moved. Without this check the next two would
            // also pass if the program had stayed in the test's root.
            EXPECT_NE(CurrentFolder(), root);
            EXPECT_EQ(TPlatformData::GetDataFolder(), CurrentFolder() + "/assets");
            EXPECT_EQ(std::string(GetDataFolder().c_str()), CurrentFolder() + "/assets");
        }
    }
}

TEST(PlatformRecord, FolderLayouts) {
    // The store layout puts all three folders below the data folder and creates the desktop one as
    // well. The standard layout splits user and common data between the config and data folders
    // and only names the desktop, without creating it. The XDG variables move config and data, but
    // not the standard desktop.
    const struct {
        bool store;
        bool xdg;
        const char* user;
        const char* common;
        const char* desktop;
        bool desktopCreated;
    } cases[] = {
        {false, false, "home/.config/Game", "home/.local/share/Pub/Game", "home/Desktop", false},
        {false, true, "cfg/Game", "data/Pub/Game", "home/Desktop", false},
        {true, false, "home/.local/share/Pub/Game/user", "home/.local/share/Pub/Game/common",
         "home/.local/share/Pub/Game/desktop", true},
        {true, true, "data/Pub/Game/user", "data/Pub/Game/common", "data/Pub/Game/desktop", true},
    };
    // The system removes the umask's bits from the mode of a new folder: 022 leaves 0755, 077
    // leaves 0700. Computing the value lets the test pass under either.
    const mode_t expectedMode = 0755 & ~CurrentUmask();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.store ? "store" : "standard") + (c.xdg ? " with XDG" : ""));
        TPlatformTestEnv env;
        if (c.xdg) {
            setenv("XDG_CONFIG_HOME", env.Path("cfg").c_str(), 1);
            setenv("XDG_DATA_HOME", env.Path("data").c_str(), 1);
        }
        if (c.store) TPlatform::SetConfig("usemacstorepaths", "1");
        TPlatformData record(nullptr, nullptr, nullptr);
        EXPECT_EQ(std::string(record.GetUserDataDir()), env.Path(c.user));
        EXPECT_EQ(std::string(record.GetCommonDataDir()), env.Path(c.common));
        EXPECT_EQ(std::string(record.GetDesktopDir()), env.Path(c.desktop));
        EXPECT_TRUE(IsFolder(record.GetUserDataDir()));
        EXPECT_TRUE(IsFolder(record.GetCommonDataDir()));
        EXPECT_EQ(IsFolder(record.GetDesktopDir()), c.desktopCreated);
        EXPECT_EQ(PermissionBits(record.GetCommonDataDir()), expectedMode);
        EXPECT_EQ(PermissionBits(record.GetUserDataDir()), expectedMode);
        // Creating the folders successfully must not log anything.
        EXPECT_TRUE(TPlatformTestEnv::Log().empty());
    }
}

TEST(PlatformRecord, DesktopFolderFromUserDirs) {
    // Leading blanks are accepted, \" inside the value becomes a plain quote, $HOME is replaced
    // and an absolute path is kept. A relative path or a commented line counts as no entry, which
    // gives home/Desktop.
    const struct {
        const char* line;
        const char* expected;
    } cases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"", "home/Schreibtisch"},
        {"  XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"", "home/My \"Desk\""},
        {"XDG_DESKTOP_DIR=\"/srv/desk\"", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"relative/desk\"", "home/Desktop"},
        {"# XDG_DESKTOP_DIR=\"$HOME/commented\"", "home/Desktop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        TPlatformTestEnv env;
        mkdir(env.Path("home/.config").c_str(), 0700);
        // Another folder's entry comes first, so the desktop line must be found by its key and not
        // by its position.
        WriteFile(env.Path("home/.config/user-dirs.dirs"),
                  std::string("XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n") + c.line + "\n");
        TPlatformData record(nullptr, nullptr, nullptr);
        // An absolute expectation is used as it stands; the others lie below the test's root.
        std::string expected = c.expected[0] == '/' ? c.expected : env.Path(c.expected);
        EXPECT_EQ(std::string(record.GetDesktopDir()), expected);
    }
}

TEST(PlatformRecord, UnsetAndUnusableNamesFallBackToTheDefaults) {
    TPlatformTestEnv env;
    // Removes the names Game and Pub that the other tests find in their paths, so both defaults
    // and both messages appear.
    TPlatform::ClearConfig();
    {
        TPlatformData record(nullptr, nullptr, nullptr);
        EXPECT_EQ(std::string(record.GetUserDataDir()), env.Path("home/.config/Kestrel App"));
        EXPECT_EQ(std::string(record.GetCommonDataDir()),
                  env.Path("home/.local/share/Brightwell/Kestrel App"));
        EXPECT_TRUE(TPlatformTestEnv::Logged(
            "kGameName not set when creating user data directories.  They will have the name Kestrel App.  "
            "Please set kGameName in bwPreInit."));
        EXPECT_TRUE(
            TPlatformTestEnv::Logged("kPublisherName not set when creating user data directories.  They will "
                                     "have the name Brightwell.  "
                                     "Please set kPublisherName in bwPreInit."));
    }
    // None of these is a single folder name: empty, the parent folder, a path that climbs out, and
    // a path of two parts.
    const char* unusable[] = {"", "..", "../../escape", "a/b"};
    for (const char* name : unusable) {
        // Otherwise a message from the previous name would satisfy this round's check.
        TPlatformTestEnv::Log().clear();
        TPlatform::SetConfig("gamename", name);
        TPlatform::SetConfig("publisher", "Pub");
        TPlatformData record(nullptr, nullptr, nullptr);
        EXPECT_EQ(std::string(record.GetUserDataDir()), env.Path("home/.config/Kestrel App")) << name;
        EXPECT_TRUE(TPlatformTestEnv::Logged("cannot name a folder")) << name;
    }
}

TEST(PlatformRecord, OverlongPathIsLeftUnsetNotCut) {
    TPlatformTestEnv env;
    // More than the 4096 bytes Linux allows for a path.
    setenv("XDG_CONFIG_HOME", (env.Path("") + std::string(4100, 'c')).c_str(), 1);
    TPlatformData record(nullptr, nullptr, nullptr);
    // A shortened path would name some other folder, so the result must be empty. The common
    // folder does not depend on this variable and keeps its usual place.
    EXPECT_STREQ(record.GetUserDataDir(), "");
    EXPECT_EQ(std::string(record.GetCommonDataDir()), env.Path("home/.local/share/Pub/Game"));
    EXPECT_TRUE(TPlatformTestEnv::Logged("too long"));
}

namespace {

// Members are built in the order they are declared, so mEnv must stay above mOpener, whose
// initializer asks it for a path.
class OpenUrl : public ::testing::Test {
protected:
    TPlatformTestEnv mEnv;
    UrlOpenerStandIn mOpener{mEnv.Path("")};
};

}  // namespace

TEST_F(OpenUrl, TheTextArrivesAsOneUnchangedArgument) {
    TPlatformData record(nullptr, nullptr, nullptr);
    // A shell would split this at the blanks, expand $HOME, run the commands and drop the quotes.
    // The expected output is the argument count, 1, and then the text byte for byte.
    const std::string text = "https://example.org/a b?q=\"two words\"&x=$HOME;echo 'hi' `id` | cat";
    record.OpenURL(text.c_str());
    EXPECT_EQ(mOpener.WaitForOutput(), "1\n" + text);
}

TEST_F(OpenUrl, RefusedOrFailedOpensOnlyLog) {
    TPlatformData record(nullptr, nullptr, nullptr);
    // Text that starts with a dash could be taken by the opener as an option instead of an
    // address.
    record.OpenURL("--help");
    EXPECT_TRUE(TPlatformTestEnv::Logged("refused"));
    record.OpenURL("");
    EXPECT_TRUE(TPlatformTestEnv::Logged("nothing to open"));
    // No file has this name, so starting the opener fails. The log is read right after OpenURL
    // returns, so the failure must be reported by then.
    TPlatformData::SetUrlOpener((mOpener.Script() + ".missing").c_str());
    record.OpenURL("https://example.org/");
    EXPECT_TRUE(TPlatformTestEnv::Logged("cannot start"));
}

// The game ignores SIGPIPE and SIGTTOU; the opener, a program of its own,
// starts with the default actions a program expects.
TEST_F(OpenUrl, TheOpenerStartsWithSigpipesDefaultAction) {
    const std::string script = mEnv.Path("") + "/signals.sh";
    const std::string output = mEnv.Path("") + "/opened.txt";
    // SigIgn is the hexadecimal mask of the signals this shell ignores. The script writes a
    // temporary file and renames it, so the waiting test cannot read half a line.
    std::ofstream(script) << "#!/bin/sh\nsed -n 's/^SigIgn:[[:space:]]*//p' /proc/$$/status > '" << output
                          << ".tmp' && mv '" << output << ".tmp' '" << output << "'\n";
    chmod(script.c_str(), 0700);
    TPlatformData::SetUrlOpener(script.c_str());
    struct sigaction ignore = {}, previous = {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction previousStop = {};
    // An ignored signal stays ignored across exec, so the script would inherit both settings if
    // they were not reset for it.
    ASSERT_EQ(sigaction(SIGPIPE, &ignore, &previous), 0);
    ASSERT_EQ(sigaction(SIGTTOU, &ignore, &previousStop), 0);
    TPlatformData record(nullptr, nullptr, nullptr);
    record.OpenURL("https://example.org/");
    const std::string ignored = mOpener.WaitForOutput();
    // Restored before the assertion below, which leaves the test when it fails and would otherwise
    // leave both signals ignored for later tests.
    sigaction(SIGPIPE, &previous, nullptr);
    sigaction(SIGTTOU, &previousStop, nullptr);
    // Sixteen hexadecimal digits and the line break.
    ASSERT_EQ(ignored.size(), 17u) << ignored;
    const unsigned long long mask = std::strtoull(ignored.c_str(), nullptr, 16);
    // Signal n is bit n - 1: on Linux SIGPIPE is 13, so the mask is tested with 0x1000.
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << ignored;
    EXPECT_EQ(mask & (1ull << (SIGTTOU - 1)), 0u) << ignored;
}

// The game's standard output and error go through a pipe of its own that
// ends with it; the opener, which may outlive the game, writes where the game
// was started to write. In a process of its own, which that pipe is made in.
TEST_F(OpenUrl, TheOpenerWritesWhereTheGameWasStartedToWrite) {
    // The style is a global flag, so it is saved here and put back at the end. The threadsafe
    // style starts the test program afresh for the child, which runs this test again up to the
    // statement.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string script = mEnv.Path("") + "/descriptors.sh";
    const std::string output = mEnv.Path("") + "/opened.txt";
    // Inside $(...) the $$ still means the script's own shell. /proc/self would name the pipe of
    // the substitution instead.
    std::ofstream(script) << "#!/bin/sh\no=$(readlink /proc/$$/fd/1) e=$(readlink /proc/$$/fd/2)\n"
                          << "printf '%s\\n%s\\n' \"$o\" \"$e\" > '" << output << ".tmp' && mv '" << output
                          << ".tmp' '" << output << "'\n";
    chmod(script.c_str(), 0700);
    // The child points both outputs at a new pipe and notes its name before PrepareProcess, so the
    // opener must report that earlier pipe twice. It exits with 2 if the preparation fails, 3 if
    // the output differs and 0 if it matches.
    EXPECT_EXIT(
        {
            int ends[2];
            if (pipe(ends) != 0) std::_Exit(2);
            dup2(ends[1], STDOUT_FILENO);
            dup2(ends[1], STDERR_FILENO);
            char launcher[64];
            const ssize_t length = readlink("/proc/self/fd/1", launcher, sizeof(launcher) - 1);
            if (length <= 0) std::_Exit(2);
            launcher[length] = 0;
            PrepareProcess();
            TPlatformData::SetUrlOpener(script.c_str());
            TPlatformData record(nullptr, nullptr, nullptr);
            record.OpenURL("https://example.org/");
            const std::string expected = std::string(launcher) + "\n" + launcher + "\n";
            std::_Exit(mOpener.WaitForOutput() == expected ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

namespace {
// The time source is a plain function pointer and cannot carry state, so the fake time is a
// global.
uint64_t gFakeMicroseconds = 0;
uint64_t FakeClock() { return gFakeMicroseconds; }
}  // namespace

TEST(PlatformClock, DropsFractionsAfterTheSubtractionAndNeverGoesBelowZero) {
    gFakeMicroseconds = 1000400;
    // Setting the source also makes its present time the zero point, here 1000400 microseconds.
    TPlatformData::SetTimeSource(&FakeClock);
    EXPECT_EQ(TPlatformData::GetTimeMs(), 0u);
    // 1001900 is 1500 microseconds after the start and gives 1, not a rounded 2. 1000000 lies
    // before the start and gives 0 instead of wrapping. The last is 4294967296 ms after it, one
    // more than 32 bits hold, and stays at the maximum.
    const struct {
        uint64_t now;
        uint32_t expected;
    } cases[] = {{1001900, 1}, {1002500, 2}, {1000000, 0}, {1000400 + 4294967296000ull, 4294967295u}};
    for (const auto& c : cases) {
        gFakeMicroseconds = c.now;
        EXPECT_EQ(TPlatformData::GetTimeMs(), c.expected) << c.now;
    }
    // Takes the fake clock out of the shared time source for the tests that follow.
    TPlatformData::SetTimeSource(nullptr);
}

TEST(PlatformRecord, SeededGeneratorsRepeatTheirDraws) {
    TPlatformTestEnv env;
    TPlatformData record(nullptr, nullptr, nullptr);
    // Seeds and then draws once from the record's generator and once from the C library's, so
    // comparing the pairs checks both.
    const auto draws = [&] {
        record.SeedGenerators(11, 12);
        const uint32_t platform = record.GetRandom().NextUInt32();
        const int c = std::rand();
        return std::make_pair(platform, c);
    };
    const std::pair<uint32_t, int> first = draws();
    EXPECT_EQ(draws(), first);
    record.SeedGenerators(13, 14);
    // Guards against a generator that ignores its seeds, which would pass the comparison above.
    EXPECT_NE(record.GetRandom().NextUInt32(), first.first);
}
