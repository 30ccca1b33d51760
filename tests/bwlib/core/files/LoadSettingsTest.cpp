/*
 * Checks how TPlatform::LoadSettings turns res/assets/settings.xml into configuration values. The
 * fixture writes that file into a test environment, either as plain XML or packed by
 * packtool::MakeZxml, and the tests read the outcome back through GetConfig and GetBoolSetting.
 * Configuration is static state, so a test that loads twice has to clear it in between.
 */
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/foundation/TPlatform.h"
#include "support/PlatformTestEnv.h"
#include "tools/packtool/PackWriter.h"

using namespace KS50;

namespace {

// The repeated fps shows that the last value wins, and nested has a child element but no text of
// its own.
const char kSettings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<settings>\r\n"
    "  <nowindow>1</nowindow>\r\n"
    "  <gamename/>\r\n"
    "  <!-- a comment is skipped -->\r\n"
    "  <fps unit=\"hz\">30</fps>\r\n"
    "  <nested><inner>5</inner></nested>\r\n"
    "  <fps>60</fps>\r\n"
    "</settings>\r\n";

class LoadSettings : public ::testing::Test {
protected:
    void SetUp() override { mkdir(mEnv.Path("res/assets").c_str(), 0700); }

    void WriteSettings(const std::string& bytes) {
        std::ofstream(mEnv.Path("res/assets/settings.xml"), std::ios::binary) << bytes;
    }
    static std::string WorkingFolder() {
        char cwd[PATH_MAX];
        return getcwd(cwd, sizeof(cwd)) ? cwd : "";
    }
    // Resolved with realpath because getcwd reports a path without symbolic links, and the two are
    // compared as text.
    std::string Resources() const {
        char* resolved = realpath(mEnv.Path("res").c_str(), nullptr);
        std::string folder = resolved ? resolved : "";
        free(resolved);
        return folder;
    }

    TPlatformTestEnv mEnv;
};

}  // namespace

TEST_F(LoadSettings, EachChildOfTheRootBecomesASetting) {
    for (const std::string& bytes : {std::string(kSettings), packtool::MakeZxml(kSettings)}) {
        // Without this, values left by the plain pass could satisfy the checks on the packed one.
        TPlatform::ClearConfig();
        // Set beforehand so that the empty gamename element has something to replace; the key then
        // exists with an empty value, and GetConfig does not fall back to "default".
        TPlatform::SetConfig("gamename", "Game");
        WriteSettings(bytes);
        TPlatform::LoadSettings();

        EXPECT_EQ(WorkingFolder(), Resources());
        EXPECT_EQ(TPlatform::GetConfig("nowindow"), "1");
        EXPECT_EQ(TPlatform::GetConfig("gamename", "default"), "");
        EXPECT_EQ(TPlatform::GetConfig("fps"), "60");
        EXPECT_EQ(TPlatform::GetConfig("nested", "default"), "");
        EXPECT_EQ(TPlatform::GetConfig("inner", "default"), "default");
        // The document has no cheatmode, yet a successful load leaves it at "0".
        EXPECT_EQ(TPlatform::GetConfig("cheatmode", "unset"), "0");
        EXPECT_TRUE(GetBoolSetting("nowindow"));
    }
}

TEST_F(LoadSettings, UnreadableFilesChangeNothing) {
    std::string damaged = packtool::MakeZxml(kSettings);
    // XOR with a nonzero value is certain to change the byte, whatever it held.
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x33);
    const struct {
        const char* what;
        bool write;
        std::string bytes;
    } cases[] = {
        {"missing", false, ""},
        {"empty", true, ""},
        {"malformed", true, "<settings><nowindow>1</now"},
        {"damaged container", true, damaged},
    };
    for (const auto& c : cases) {
        if (c.write) {
            WriteSettings(c.bytes);
        } else {
            unlink(mEnv.Path("res/assets/settings.xml").c_str());
        }
        TPlatform::LoadSettings();
        EXPECT_EQ(TPlatform::GetConfig("gamename"), "Game") << c.what;
        EXPECT_EQ(TPlatform::GetConfig("nowindow", "unset"), "unset") << c.what;
        // Still unset, so a failed load does not even supply the "0" that a successful one gives.
        EXPECT_EQ(TPlatform::GetConfig("cheatmode", "unset"), "unset") << c.what;
    }
}
