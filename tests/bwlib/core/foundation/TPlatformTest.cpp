/*
 * Checks the settings store, the key names and the platform facade. The settings are static state,
 * so the Settings fixture clears them and puts the fallback key back before a test, then clears
 * them again afterwards. Facade tests build a platform from a record and a command line, look at
 * what construction left in the settings, string table, loader and task list, and destroy it to
 * see what is taken down again. Whatever construction reads, be it files, settings or the command
 * line, has to be in place before the platform is made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "core/assets/TAssetManager.h"
#include "core/assets/TLoader.h"
#include "core/files/TFile.h"
#include "core/files/TStringTable.h"
#include "core/foundation/KeyCodes.h"
#include "core/foundation/TGameState.h"
#include "core/foundation/TMachineId.h"
#include "core/foundation/TPlatform.h"
#include "core/foundation/TTaskList.h"
#include "core/persist/TCipher.h"
#include "core/texture/TTexture.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "platform/TPlatformData.h"
#include "support/PlatformTestEnv.h"

using namespace KS50;

namespace {

constexpr char kFallbackKey[] = "ZXCVBNMASDFG";
constexpr char kKey[] = "abcdefghKLMN";

// A cheat code as it is handed out: the identifier enciphered with the
// settings key (under the fallback key then in the settings).
str CheatCodeFor(const str& id, const char* key = kKey) { return TCipher(key).EncryptString(id); }

class Settings : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { TPlatform::ClearConfig(); }
    // ClearConfig drops the fallback key with everything else, so it goes back in at once:
    // CheatCodeFor relies on finding it in the settings.
    static void Reset() {
        TPlatform::ClearConfig();
        TPlatform::SetConfig("encryptionfallbackkey", kFallbackKey);
    }
};

}  // namespace

TEST_F(Settings, GetBoolSettingReadsTheLeadingNumber) {
    // The number at the start decides, and anything but zero is true: "7up" reads as 7 and "-1" as
    // -1, while "abc" and "" hold no number and count as 0.
    const struct {
        const char* value;
        bool expected;
    } cases[] = {{"0", false}, {"abc", false}, {"", false}, {"2", true},
                 {"1", true},  {"7up", true},  {"-1", true}};
    for (const auto& c : cases) {
        TPlatform::SetConfig("flag", c.value);
        EXPECT_EQ(GetBoolSetting("flag"), c.expected) << c.value;
    }
    EXPECT_FALSE(GetBoolSetting("missing"));
}

// The loader thread reads settings while the main thread writes them; the
// thread sanitizer run shows any access outside the map's lock.
TEST_F(Settings, AReaderOnAnotherThreadSeesWholeValuesWhileTheMainThreadWrites) {
    TPlatform::SetConfig("autoslow", "0");
    std::thread reader([] {
        for (int i = 0; i < 2000; ++i) {
            // The default would fail the check below, so a moment in which the key is absent
            // during a write shows up as well as a torn value.
            const str value = TPlatform::GetConfig("autoslow", "missing");
            ASSERT_TRUE(value == "0" || value == "1") << value.c_str();
            (void)GetBoolSetting(str::sprintf("key%d", i % 50));
        }
    });
    for (int i = 0; i < 2000; ++i) {
        TPlatform::SetConfig("autoslow", i % 2 ? "1" : "0");
        // The first 50 rounds insert new keys, so the store grows while the reader is looking
        // things up; later rounds overwrite them.
        TPlatform::SetConfig(str::sprintf("key%d", i % 50), "1");
    }
    reader.join();
    // The last round has i = 1999, which is odd, so "1" is the value left behind.
    EXPECT_EQ(TPlatform::GetConfig("autoslow"), "1");
}

TEST_F(Settings, PresentButEmptyBeatsTheDefaultAndReadsNeverInsert) {
    TPlatform::SetConfig("gamename", "");
    EXPECT_EQ(TPlatform::GetConfig("gamename", "Kestrel App"), "");
    EXPECT_EQ(TPlatform::GetConfig("absent", "first"), "first");
    // Had the read before stored its default, this one would answer "first".
    EXPECT_EQ(TPlatform::GetConfig("absent", "second"), "second");
    TPlatform::SetConfig("gamename", "Moth");
    EXPECT_EQ(TPlatform::GetConfig("gamename", "Kestrel App"), "Moth");
    TPlatform::ClearConfig();
    EXPECT_EQ(TPlatform::GetConfig("gamename", "gone"), "gone");
}

TEST_F(Settings, CheatModeFollowsTheThreeKeysInAnyOrder) {
    std::array<std::string, 3> keys = {"computerid", "cheatcode", "encryptionkey"};
    const std::map<std::string, str> good = {
        {"computerid", "QAZWSX"}, {"cheatcode", CheatCodeFor("QAZWSX")}, {"encryptionkey", kKey}};
    // next_permutation stops after the highest order, so it must start from the sorted one to go
    // through all 3! = 6.
    std::sort(keys.begin(), keys.end());
    do {
        Reset();
        std::string order = keys[0] + "," + keys[1] + "," + keys[2];
        for (int i = 0; i < 3; ++i) {
            TPlatform::SetConfig(keys[i].c_str(), good.at(keys[i]));
            // The mode is worked out again as keys arrive: after one or two it is already stored
            // as "0", and the third turns it to "1" whichever key that is.
            EXPECT_EQ(TPlatform::GetConfig("cheatmode"), i == 2 ? "1" : "0") << order << " after " << i + 1;
        }
    } while (std::next_permutation(keys.begin(), keys.end()));

    // The last round left all three keys in place, so changing the code alone has to switch the
    // mode off.
    TPlatform::SetConfig("cheatcode", CheatCodeFor("OTHERID"));
    EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "0");
}

TEST_F(Settings, CheatModeStaysOffWithoutAMatchingIdentifier) {
    // A code that deciphers to nothing must not match an identifier not stored yet.
    TPlatform::SetConfig("encryptionkey", kKey);
    for (const str& code : {CheatCodeFor(""), str("garbage")}) {
        TPlatform::SetConfig("cheatcode", code);
        EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "0") << code.c_str();
    }

    TPlatform::SetConfig("computerid", "QAZWSX");
    TPlatform::SetConfig("cheatcode", CheatCodeFor("QAZWSX"));
    // Shows the mode was on, so the "0" below can be put down to the code made under a different
    // key.
    ASSERT_EQ(TPlatform::GetConfig("cheatmode"), "1");
    TPlatform::SetConfig("cheatcode", CheatCodeFor("QAZWSX", "otherkeyABCD"));
    EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "0");
}

TEST(KeyName, NamedKeysFunctionKeysAndCharacters) {
    // The function keys are a run of twelve from kKeyF1: offset 9 gives "F10" and 11 gives "F12",
    // while one step outside either end gives an empty name. Other codes come back as the
    // character in UTF-8, so 0xE9 becomes two bytes: 0xC0 | (0xE9 >> 6) = 0xC3 and 0x80 | (0xE9 &
    // 0x3F) = 0xA9.
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {kKeyEnter, "Enter"},
        {kKeyEscape, "Escape"},
        {kKeyTab, "Tab"},
        {kKeyBackspace, "Backspace"},
        {kKeyUp, "Up"},
        {kKeyDown, "Down"},
        {kKeyLeft, "Left"},
        {kKeyRight, "Right"},
        {kKeyPaste, "Paste"},
        {kKeyPageUp, "PageUp"},
        {kKeyPageDown, "PageDown"},
        {kKeyShift, "ShiftKey"},
        {kKeyControl, "ControlKey"},
        {kKeyAlt, "AltKey"},
        {kKeyDelete, "Delete"},
        {kKeyF1, "F1"},
        {kKeyF1 + 9, "F10"},
        {kKeyF1 + 11, "F12"},
        {kKeyF1 + 12, ""},
        {kKeyF1 - 1, ""},
        {65, "A"},
        {'z', "z"},
        {0xE9, "\xC3\xA9"},
    };
    for (const auto& c : cases) EXPECT_EQ(TPlatform::GetKeyName(c.code), c.name) << c.code;
}

namespace {

// Reports through pointers to the test's own variables, because the task may be gone by the time
// they are read; they must therefore outlive it. Run answers true to stay in the list.
class CountingTask : public TTask {
public:
    CountingTask(int* runs, bool* deleted) : mRuns(runs), mDeleted(deleted) {}
    ~CountingTask() override { *mDeleted = true; }
    bool Run() override {
        ++*mRuns;
        return true;
    }

private:
    int* mRuns;
    bool* mDeleted;
};

// Builds the platform on request instead of in SetUp, so a test can first write files or settings
// that construction reads. The fixture deletes the facade alone, never the record, and mRecord is
// not used again after Destroy until a new one is assigned.
class Facade : public ::testing::Test {
protected:
    void TearDown() override { delete mFacade; }
    TPlatform& Make(const char* commandLine = "game") {
        // The record is given the address of this string, so it is a member that lasts as long as
        // the platform. It is handed over before the TPlatform is constructed because options such
        // as --stringtest take effect during construction.
        mCommandLine = commandLine;
        mRecord = new TPlatformData(nullptr, nullptr, nullptr);
        mRecord->SetCommandLine(&mCommandLine);
        mFacade = new TPlatform(mRecord);
        return *mFacade;
    }
    void Destroy() {
        delete mFacade;
        // TearDown deletes mFacade again; with null that does nothing.
        mFacade = nullptr;
    }

    TPlatformTestEnv mEnv;
    str mCommandLine;
    TPlatformData* mRecord = nullptr;
    TPlatform* mFacade = nullptr;
};

}  // namespace

TEST_F(Facade, ConstructorWritesStartUpSettingsAndTeardownClearsEverything) {
    ASSERT_EQ(TPlatform::GetInstance(), nullptr);
    TPlatform& facade = Make("game --stringtest");
    EXPECT_EQ(TPlatform::GetInstance(), &facade);
    EXPECT_EQ(facade.GetPlatformData(), mRecord);
    // 536870912 is 512 * 1024 * 1024 and 54525952 is 52 * 1024 * 1024, both stored as decimal
    // text.
    EXPECT_EQ(TPlatform::GetConfig("memorymax"), "536870912");
    EXPECT_EQ(TPlatform::GetConfig("virtualvram"), "54525952");
    EXPECT_EQ(TPlatform::GetConfig("stringtest"), "1");
    EXPECT_EQ(TPlatform::GetConfig("computerid"), GetComputerId());
    EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "0");

    int runs = 0;
    bool deleted = false;
    // The platform's task list now owns the task, which is why nothing here deletes it and Destroy
    // has to set the flag.
    facade.AddTask(new CountingTask(&runs, &deleted));
    facade.GetTaskList()->RunTasks(0);
    EXPECT_EQ(runs, 1);

    Destroy();
    EXPECT_EQ(TPlatform::GetInstance(), nullptr);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(TPlatform::GetConfig("memorymax", "none"), "none");
}

TEST_F(Facade, StartUpFillsTheStringTableAndRunsTheLoaderUntilTeardown) {
    // An output stream does not create folders, so the parent directories are made first.
    auto writeFile = [](const std::string& path, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    };
    auto row = [](const char* label, const char* text) {
        return std::string("<Row><Cell><Data ss:Type=\"String\">") + label + "</Data></Cell><Cell><Data>" +
               text + "</Data></Cell></Row>";
    };
    writeFile(mEnv.Path("res/assets/strings.xml"), "<Table>" + row("TITLE", "Lantern") + "</Table>");
    writeFile(mEnv.Home() + "/.config/Game/strings_extra.xml", "<Table>" + row("EXTRA", "More") + "</Table>");
    // Start-up picks up files in the user folder whose names begin with "strings"; this name
    // merely contains the word, so its label must stay unknown.
    writeFile(mEnv.Home() + "/.config/Game/notstrings.xml", "<Table>" + row("NOT", "Read") + "</Table>");

    mCommandLine = "game";
    // Built by hand because Make passes null for the asset manager and string table. The files
    // above must already exist, since the tables are filled during construction.
    mRecord = new TPlatformData(nullptr, new TAssetManager(), new TStringTable());
    mRecord->SetCommandLine(&mCommandLine);
    mFacade = new TPlatform(mRecord);

    TStringTable* strings = mFacade->GetStringTable();
    ASSERT_NE(strings, nullptr);
    EXPECT_EQ(strings->GetString("TITLE"), "Lantern");
    EXPECT_EQ(strings->GetString("EXTRA"), "More");
    // "#####" is the answer for a label that no loaded table holds.
    EXPECT_EQ(strings->GetString("NOT"), "#####");
    EXPECT_TRUE(FileExists("user:strings_extra.xml"));
    EXPECT_EQ(TPlatform::GetConfig("gamename"), TPlatformData::GetBundleName());
    EXPECT_EQ(TPlatform::GetConfig("version"), mRecord->GetVersion());
    EXPECT_TRUE(TPlatformTestEnv::Logged(
        str::getFormatted("%s, version %s.", TPlatformData::GetBundleName(), mRecord->GetVersion()).c_str()));
    EXPECT_NE(TLoader::GetInstance(), nullptr);

    Destroy();
    EXPECT_EQ(TLoader::GetInstance(), nullptr);
    EXPECT_EQ(TAssetManager::GetInstance(), nullptr);
    str anyName;
    EXPECT_FALSE(LookupResource("", anyName, true));
}

TEST_F(Facade, AWindowManagerGetsTheWindowScriptWithTheGameStateAndLabelLookup) {
    // The round without strings has to come first: the file written in the second round stays on
    // disk and would be found by a later one.
    for (const bool withStrings : {false, true}) {
        if (withStrings) {
            std::filesystem::create_directories(mEnv.Path("res/assets"));
            std::ofstream(mEnv.Path("res/assets/strings.xml"), std::ios::binary)
                << "<Table><Row><Cell><Data>TITLE</Data></Cell><Cell><Data>Lantern</Data></Cell></Row></Table>";
        }
        mCommandLine = "game";
        TWindowManager* manager = new TWindowManager();
        mRecord = new TPlatformData(manager, new TAssetManager(), new TStringTable());
        mRecord->SetCommandLine(&mCommandLine);
        mFacade = new TPlatform(mRecord);
        TWindowScript* script = manager->GetScript();
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(script->GetStatus(), 0);
        EXPECT_EQ(manager->GetStringLookup(), withStrings);
        // The game state store, once made, is reachable from Lua.
        ASSERT_NE(TGameState::GetInstance(), nullptr);
        // The constant kLevel and the name 'level' reach the same entry, and the number 4 comes
        // back as the text "4".
        script->DoLuaString("SetState(kLevel, 4) SetState('mute', false) level = GetState('level') "
                            "muted = tostring(QueryMuteGame())");
        EXPECT_EQ(TGameState::GetInstance()->GetState("level"), "4");
        EXPECT_EQ(script->GetGlobalString("level"), "4");
        EXPECT_EQ(script->GetGlobalString("muted"), "false");
        // The task list owns the script.
        EXPECT_TRUE(mFacade->RemoveTask(script));
        // Removal handed the script to the caller, so it is put back for the platform's teardown
        // to delete.
        mFacade->AddTask(script);
        // A store made again is the one the functions reach.
        TGameState::DestroyInstance();
        script->DoLuaString("SetState(kLevel, 5)");
        EXPECT_EQ(TGameState::GetInstance()->GetState("level"), "5");
        // The store is separate from the platform, so it is dropped here to keep level 5 out of
        // the next round.
        TGameState::DestroyInstance();
        Destroy();
    }
}

TEST_F(Facade, NoFlipCenterTurnsOnTheGlobalQuadModeAtStartUp) {
    for (const char* value : {"", "0", "1"}) {
        TTexture::SetGlobalQuadMode(false);
        // Set afresh in each round because destroying the platform clears the settings, and set
        // before Make because construction reads it.
        TPlatform::SetConfig("noflipcenter", value);
        Make();
        EXPECT_EQ(TTexture::GetGlobalQuadMode(), GetBoolSetting("noflipcenter")) << value;
        Destroy();
    }
    // The mode is static and outlives the platform, so it is switched off for the tests that
    // follow.
    TTexture::SetGlobalQuadMode(false);
}

TEST_F(Facade, StringTestOnlyWithItsOption) {
    Make("game --cheat=abc");
    // The default tells an absent setting from one stored as "0".
    EXPECT_EQ(TPlatform::GetConfig("stringtest", "unset"), "unset");
}

TEST_F(Facade, RemoveTaskHandsTheTaskBack) {
    TPlatform& facade = Make();
    int runs = 0;
    bool deleted = false;
    // This task lives on the stack, so it must be out of the list before TearDown; otherwise the
    // list would delete an object that was not made with new.
    CountingTask task(&runs, &deleted);
    facade.AddTask(&task);
    EXPECT_TRUE(facade.RemoveTask(&task));
    EXPECT_FALSE(facade.RemoveTask(&task));
    facade.GetTaskList()->RunTasks(0);
    EXPECT_EQ(runs, 0);
}

TEST_F(Facade, WindowTitleMarksCheatModeWhileTheSettingStaysPlain) {
    Make();
    // This fixture does not run Settings::Reset, so the fallback key is stored here, before
    // CheatCodeFor needs it.
    TPlatform::SetConfig("encryptionfallbackkey", kFallbackKey);
    str id = TPlatform::GetConfig("computerid");
    TPlatform::SetConfig("encryptionkey", kKey);
    TPlatform::SetConfig("cheatcode", CheatCodeFor(id));
    ASSERT_EQ(TPlatform::GetConfig("cheatmode"), "1");

    TPlatform::SetConfig("windowtitle", "Lantern Works");
    EXPECT_EQ(mRecord->GetWindowTitle(), "Lantern Works - CHEAT");
    EXPECT_EQ(TPlatform::GetConfig("windowtitle"), "Lantern Works");

    TPlatform::SetConfig("cheatcode", CheatCodeFor("SOMEONEELSE"));
    EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "0");
    // The mark is added when the title is set, so switching the mode off leaves the old title
    // standing until "windowtitle" is written again.
    EXPECT_EQ(mRecord->GetWindowTitle(), "Lantern Works - CHEAT");
    TPlatform::SetConfig("windowtitle", "Lantern Works");
    EXPECT_EQ(mRecord->GetWindowTitle(), "Lantern Works");
}

TEST_F(Facade, RandomNumbersStayInTheirBounds) {
    TPlatform& facade = Make();
    int ones = 0;
    std::set<int> seen;
    for (int i = 0; i < 4000; ++i) {
        EXPECT_EQ(facade.RandRange(3, 3), 3);
        // Both ends belong to the range: -2 to 4 makes seven values, and over 4000 draws all seven
        // should turn up.
        int r = facade.RandRange(-2, 4);
        ASSERT_GE(r, -2);
        ASSERT_LE(r, 4);
        seen.insert(r);
        ones += facade.RandRange(0, 1);
        float f = facade.RandFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
    EXPECT_EQ(seen.size(), 7u);
    // Of 4000 fair draws about 2000 are ones, with a standard deviation near 32. The limits lie
    // 300 away, more than nine deviations, so chance alone will hardly break them.
    EXPECT_GT(ones, 1700);
    EXPECT_LT(ones, 2300);
    EXPECT_NE(facade.Random(), facade.Random());
}

TEST_F(Facade, PlatformAnswersWithoutSupport) {
    TPlatform& facade = Make();
    EXPECT_FALSE(facade.IsRelativeMouseMode());
    EXPECT_FALSE(facade.StringToClipboard("text"));
    EXPECT_EQ(facade.GetClipboardString(), "");
    EXPECT_EQ(facade.GetWindowManager(), nullptr);
    EXPECT_EQ(GetMemoryUsed(), 0);
    EXPECT_EQ(GetPeakMemoryUsed(), 0);
    EXPECT_FALSE(mRecord->IsQuitRequested());
    // Quitting just records the request on the platform data; the facade stays usable and is
    // destroyed as usual by TearDown.
    facade.Quit();
    EXPECT_TRUE(mRecord->IsQuitRequested());
}
