/*
 * Checks how a cheat code, the computer id enciphered with the configured key, switches the
 * cheatmode setting. The fixture installs a display that records window titles and sets the
 * fallback key; tests then change settings through TPlatform::SetConfig and read cheatmode back. A
 * code is tied to the cipher settings in force when it was made, so CodeFor has to run while the
 * wanted fallback key is in place.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "core/foundation/TMachineId.h"
#include "core/foundation/TPlatform.h"
#include "core/persist/TCipher.h"
#include "platform/TDisplay.h"
#include "platform/TPlatformData.h"
#include "support/DisplayDouble.h"
#include "support/PlatformTestEnv.h"

using namespace KS50;

namespace {

constexpr char kFallbackKey[] = "MNBVCXZLKJHG";
constexpr char kKey[] = "lanternsWXYZ";

// Keeps the last title handed to the display, so a test can compare what is shown with what the
// windowtitle setting holds.
class TitleDisplay : public DisplayDouble {
public:
    void SetWindowTitle(const str& text) override { title = text; }
    str title;
};

class CheatMode : public ::testing::Test {
protected:
    void SetUp() override {
        SetDisplayForTesting(&mDisplay);
        TPlatform::SetConfig("encryptionfallbackkey", kFallbackKey);
    }
    void TearDown() override {
        delete mFacade;
        SetDisplayForTesting(nullptr);
    }
    void MakeFacade() {
        mRecord = new TPlatformData(nullptr, nullptr, nullptr);
        mRecord->SetCommandLine(&mCommandLine);
        mFacade = new TPlatform(mRecord);
    }
    static str CodeFor(const str& id) { return TCipher(kKey).EncryptString(id); }

    TPlatformTestEnv mEnv;
    TitleDisplay mDisplay;
    str mCommandLine = "game";
    TPlatformData* mRecord = nullptr;
    TPlatform* mFacade = nullptr;
};

}  // namespace

TEST_F(CheatMode, CodeForThisMachineMarksTheWindowTitle) {
    // Set before start-up, as the settings file and the command line do.
    TPlatform::SetConfig("encryptionkey", kKey);
    TPlatform::SetConfig("cheatcode", CodeFor(GetComputerId()));
    EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "0");
    MakeFacade();
    ASSERT_EQ(TPlatform::GetConfig("cheatmode"), "1");

    TPlatform::SetConfig("windowtitle", "Lantern Works");
    EXPECT_EQ(mDisplay.title, "Lantern Works - CHEAT");
    EXPECT_EQ(TPlatform::GetConfig("windowtitle"), "Lantern Works");

    // A code for the id with one character added does not match, so the same title then goes out
    // without its suffix.
    TPlatform::SetConfig("cheatcode", CodeFor(GetComputerId() + str("x")));
    TPlatform::SetConfig("windowtitle", "Lantern Works");
    EXPECT_EQ(mDisplay.title, "Lantern Works");
}

TEST_F(CheatMode, SettingsFileSwitchesItOnWhateverTheOrderOfItsKeys) {
    mkdir(mEnv.Path("res/assets").c_str(), 0700);
    TPlatform::SetConfig("computerid", "QAZWSX");
    // Made while the fallback key is still set, because its first three characters end the key in
    // use.
    const str code = CodeFor("QAZWSX");
    // The code and key come before the fallback key they depend on.
    std::ofstream(mEnv.Path("res/assets/settings.xml"))
        << "<settings><cheatcode>" << code.c_str() << "</cheatcode><encryptionkey>" << kKey
        << "</encryptionkey><encryptionfallbackkey>" << kFallbackKey << "</encryptionfallbackkey></settings>";
    TPlatform::SetConfig("encryptionfallbackkey", "");
    TPlatform::LoadSettings();
    EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "1");
}

TEST_F(CheatMode, ChangingTheCipherSettingsRecomputesIt) {
    TPlatform::SetConfig("computerid", "QAZWSX");
    TPlatform::SetConfig("encryptionkey", kKey);
    TPlatform::SetConfig("cheatcode", CodeFor("QAZWSX"));
    ASSERT_EQ(TPlatform::GetConfig("cheatmode"), "1");
    // kKey keeps its first nine characters and takes three from the fallback, so the key in use
    // changes from lanternsWMNB to lanternsWPOI and the stored code stops matching.
    TPlatform::SetConfig("encryptionfallbackkey", "POIUYTREWQAS");
    EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "0");
    TPlatform::SetConfig("encryptionfallbackkey", kFallbackKey);
    EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "1");
    // With this value the key text is used as given, lanternsWXYZ, so the code made under
    // lanternsWMNB no longer fits.
    TPlatform::SetConfig("encryption", "morethan12");
    EXPECT_EQ(TPlatform::GetConfig("cheatmode"), "0");
}
