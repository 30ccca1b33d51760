/*
 * Checks how the settings object reads the chapter and location table and what it offers to Lua
 * scripts. The fixture inherits a fresh platform, data folder and window script from the sound
 * kit, and each test creates the single Settings instance itself, so a test can replace the
 * location script or save medals first. The first two tests look at the table as read, damaged or
 * absent. The last runs a Lua fixture that stores its answers in a global table, then compares
 * those answers with the C++ side.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <lua.hpp>

#include "core/files/TFile.h"
#include "core/lua/TLuaTable.h"
#include "core/persist/TBwHiscores.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "engine/core/GameSoundKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

class GameLocations : public game_test::GameSoundTest {
protected:
    // Put must come before this call when a test needs its own location table, because the
    // ten-chapter test expects its replacement to be in force as soon as Create returns.
    Settings& Make() {
        Settings::Create();
        return *Settings::Instance();
    }
};

}  // namespace

TEST_F(GameLocations, ChaptersListTheirLocations) {
    Settings& settings = Make();
    // Index is the chapter number from 0, so chapter 3 holds four locations, while chapters 2 and
    // 4 exist but are empty.
    const unsigned counts[] = {2, 1, 0, 4, 0, 1, 1, 1, 1};
    for (unsigned chapter = 0; chapter < 9; ++chapter) EXPECT_EQ(settings.GetLocationCount(chapter), counts[chapter]);
    EXPECT_TRUE(settings.IsLocationInChapter("garden", 3));
    EXPECT_FALSE(settings.IsLocationInChapter("Garden", 3));
    EXPECT_FALSE(settings.IsLocationInChapter("garden", 2));
    EXPECT_TRUE(settings.IsLocationInChapter("ending", 8));
    // A damaged save may name any chapter.
    for (uint32_t chapter : {9u, 4294967295u}) {
        EXPECT_EQ(settings.GetLocationCount(chapter), 0u);
        EXPECT_FALSE(settings.IsLocationInChapter("ending", chapter));
    }
}

TEST_F(GameLocations, BrokenTablesAreFatalAndATenthChapterIsIgnored) {
    // The tenth chapter holds two names and the ninth one, so a count of 1 for chapter 8 also
    // shows that the surplus was not merged into it.
    Put("scripts/game_locations.lua",
        "game_locations = { {'a'}, {'b'}, {'c'}, {'d'}, {'e'}, {'f'}, {'g'}, {'h'}, {'i'}, {'j', 'k'} }");
    Settings& settings = Make();
    EXPECT_EQ(settings.GetLocationCount(8), 1u);
    EXPECT_TRUE(TPlatformTestEnv::Logged("game_locations has 10 chapters; those after the ninth are ignored"));
    // The instance has to go before the loop below, where each case calls Create afresh and
    // expects it to end in a fatal message.
    Settings::Destroy();

    // A script that does not run, or is not there at all (no data found), names the folder sought.
    const std::string unread =
        "Can not read game locations: scripts/game_locations.lua in " + env.Path("res/assets");
    const std::pair<const char*, std::string> cases[] = {
        {"game_locations = { { 'a', '' } }", "Empty name in location table"},
        {"game_locations = 5", "Can not read game locations table"},
        {"game_locations = {", unread},
        {nullptr, unread},
    };
    for (const auto& c : cases) {
        if (c.first) {
            Put("scripts/game_locations.lua", c.first);
        } else {
            KS50::AddMemoryFile("scripts/game_locations.lua", nullptr, 0);
        }
        EXPECT_EQ(FatalMessageOf([] { Settings::Create(); }), c.second) << (c.first ? c.first : "no file");
    }
}

TEST_F(GameLocations, ScriptsCallEverySettingsFunction) {
    {
        // The inner scope saves two medals, one submitted and one not, and closes the hiscores
        // before the settings exist. The script later reports two earned and one to submit.
        KS50::TBwHiscores hiscores(true);
        std::vector<KS50::TBwMedal>& medals = hiscores.Medals()["Annie"].medals;
        medals.push_back(KS50::TBwMedal{"first light", "game", "story", "", true});
        medals.push_back(KS50::TBwMedal{"quick eye", "bonus", "timed", "level=4", false});
        ASSERT_TRUE(hiscores.Save());
    }
    Make();
    Settings::Instance()->ApplyDisplaySettings();
    ASSERT_TRUE(windowManager->GetScreen());
    // Two windows over the screen make a stack of three, which gives the script something to
    // close.
    for (int i = 0; i < 2; ++i) windowManager->PushModal(new KS50::TModalWindow());
    ASSERT_EQ(windowManager->GetModalStack().size(), 3u);

    script->DoLuaString(game_test::ReadFixture(KS50_TEST_DIR "/fixtures/scripts/settings_calls.lua").c_str());
    std::unique_ptr<KS50::TLuaTable> results(script->GetGlobalTable("results"));
    ASSERT_TRUE(results);
    // The fallback of -100 marks a missing key. It must differ from -1, which is a real answer for
    // bad_mode.
    auto number = [&](const char* key) { return results->GetNumber(key, -100); };
    auto text = [&](const char* key) { return std::string(results->GetString(key, "(nil)").c_str()); };
    EXPECT_EQ(number("users_before"), 0);
    EXPECT_EQ(number("users"), 2);
    EXPECT_EQ(number("users_after"), 1);
    // Each flag is read with the opposite of its expected value as default, so a key the script
    // never set fails the check.
    EXPECT_TRUE(results->GetBool("in_use", false));
    EXPECT_FALSE(results->GetBool("free", true));
    EXPECT_EQ(number("mode"), 1);
    EXPECT_EQ(number("bad_mode"), -1);
    EXPECT_EQ(Settings::Instance()->GetCurrentGameMode(), 1u);
    EXPECT_TRUE(results->GetBool("fullscreen", false));
    EXPECT_TRUE(results->GetBool("letterbox", false));
    EXPECT_EQ(Settings::Instance()->GetUserInt("soundoff", 0, -2), 1);
    EXPECT_EQ(number("to_submit"), 1);
    EXPECT_EQ(number("earned"), 2);
    EXPECT_EQ(text("name"), "quick eye");
    EXPECT_EQ(number("type"), 1);
    EXPECT_EQ(number("type_game"), 0);
    EXPECT_EQ(text("game_mode"), "timed");
    EXPECT_EQ(text("game_data"), "level=4");
    EXPECT_EQ(text("past_last"), "");
    EXPECT_EQ(number("past_type"), 0);
    EXPECT_EQ(text("bw_mode"), "");
    EXPECT_EQ(text("bw_medal"), "");
    // Every modal window above the bottom one is gone.
    ASSERT_EQ(windowManager->GetModalStack().size(), 1u);
    EXPECT_EQ(windowManager->GetTopModalWindow(), static_cast<KS50::TModalWindow*>(windowManager->GetScreen()));

    // Without the settings the functions are gone.
    Settings::Destroy();
    script->DoLuaString("gone = GetNumUsers == nil and QuitToMainMenu == nil");
    lua_State* L = script->GetRootState();
    lua_getglobal(L, "gone");
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_pop(L, 1);
}
