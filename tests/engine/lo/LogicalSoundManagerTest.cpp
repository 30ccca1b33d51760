/*
 * Checks how the sound manager turns a table of areas and looped sounds into volumes, and when an
 * area stops or brings back the package music. The fixture starts two looped instances, remembers
 * them by name and loads one shared table; the tests then enter areas or forget and mute sounds,
 * and read the volumes from the instances they still hold. An entry acts through the instance
 * remembered under its sound name, so both sides must use the same name. A table has to be set as
 * pending before it is loaded. The manager is a singleton, which the teardown destroys so that no
 * areas pass to the next test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/lua/TLuaTable.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/GameSoundKit.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSoundManager.h"
#include "tests/engine/lo/LoTestKit.h"

using namespace lantern_works;
using KS50::str;

namespace {

// "hum" and "click" loop; "ghost" is listed but never plays.
const char kSounds[] = R"({
  { sound_name = "hum", areas = { { area_name = "room" }, { area_name = "hall", sound_volume = 0.3 },
                                  { area_name = "mixed", sound_volume = 0.5 } } },
  { sound_name = "click", music_like = true,
    areas = { { area_name = "cave", sound_volume = 0.8 }, { area_name = "mixed", sound_volume = 0.6 },
              { area_name = "eerie" } } },
  { sound_name = "ghost", music_like = true, areas = { { area_name = "eerie" }, { area_name = "room" } } },
  { sound_name = "silent" },
})";

class LogicalSoundManagerTest : public game_test::GameSoundTest {
protected:
    void SetUp() override {
        GameSoundTest::SetUp();
        ExtendedSoundManager::Create();
        ExtendedSoundManager::Instance()->SetMusicPackage("menu");
        hum = PlaySoundFromDatabase("hum", true, 1.0f, 0, 0);
        click = PlaySoundFromDatabase("click", true, 1.0f, 0, 0);
        // A fatal failure in SetUp keeps the test body from running, so no test dereferences a
        // null instance.
        ASSERT_TRUE(hum && click);
        LogicalSoundManager& manager = LogicalSoundManager::GetInstance();
        manager.RememberSound("hum", hum);
        manager.RememberSound("click", click);
        manager.SetPendingDefinitions(Table(kSounds));
        manager.LoadPendingDefinitions();
    }
    void TearDown() override {
        // The manager goes first, then the fixture's own references, so the instances are released
        // while the base fixture is still up.
        LogicalSoundManager::Destroy();
        hum.reset();
        click.reset();
        GameSoundTest::TearDown();
    }
    // Assigns the expression to the Lua global test_table, which each call overwrites, and returns
    // a wrapper that the caller owns.
    std::unique_ptr<KS50::TLuaTable> Table(const std::string& expression) {
        script->DoLuaString(("test_table = " + expression).c_str());
        return std::unique_ptr<KS50::TLuaTable>(script->GetGlobalTable("test_table"));
    }
    // Judges by the music list: the package set in SetUp fills it, and a music-like area empties
    // it.
    static bool MusicPlays() { return !ExtendedSoundManager::Instance()->GetMusicList().empty(); }

    ExtendedSoundInstance::Ptr hum;
    ExtendedSoundInstance::Ptr click;
};

// A scene item that plays the looped sound it is handed.
class LoopingItem : public lo_test::RecordingItem {
public:
    explicit LoopingItem(PuzzleLogicalBlock* block) : RecordingItem(block, 2000) {}
    // Sets the inherited pointer directly, so the item refers to the same instance that the
    // manager remembers as "hum".
    void Hold(const ExtendedSoundInstance::Ptr& sound) { loopedSound = sound; }
};

LogicalItem* MakeLooping(PuzzleLogicalBlock* block) { return new LoopingItem(block); }

}  // namespace

TEST_F(LogicalSoundManagerTest, AMutedLoopedSoundKeepsPlayingSilentlyAndIsNoLongerRaised) {
    // The registered creator outlives the test, so the previous one is kept here and put back at
    // the end.
    const PuzzleLogicalBlock::ItemCreator previous = PuzzleLogicalBlock::SetItemClass(2000, &MakeLooping);
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->LoadBlocks(*Table(R"({ { LogicalItems = {
        { item = "menu", states = { { state = 3500 } } },
        { item = "fire", states = { { state = 2000, looped_sound = "hum" } } },
        { item = "quiet", states = { { state = 2000 } } } } } })"));
    flow->SetCurrentBlock(0);
    flow->Start();
    static_cast<LoopingItem*>(flow->FindItem("fire"))->Hold(hum);
    LogicalSoundManager& manager = LogicalSoundManager::GetInstance();
    manager.EnterArea("room");
    ASSERT_FLOAT_EQ(hum->GetVolume(), 1.0f);
    // An item without a looped sound and a name that no item has must both leave "hum" alone.
    script->DoLuaString("MuteLoopedSound('quiet'); MuteLoopedSound('nothing')");
    EXPECT_FLOAT_EQ(hum->GetVolume(), 1.0f);
    EXPECT_TRUE(manager.IsRemembered("hum"));
    script->DoLuaString("MuteLoopedSound('fire')");
    EXPECT_FLOAT_EQ(hum->GetVolume(), 0.0f);
    EXPECT_FALSE(manager.IsRemembered("hum"));
    EXPECT_FALSE(hum->HasEnded());
    // "room" lists "hum" at full volume, so a sound still remembered would jump back to 1.0 here.
    manager.EnterArea("room");
    EXPECT_FLOAT_EQ(hum->GetVolume(), 0.0f);
    PuzzleLogicalSequence::Destroy();
    PuzzleLogicalBlock::SetItemClass(2000, previous);
}

TEST_F(LogicalSoundManagerTest, EnteringAnAreaSetsTheVolumesItListsAndDecidesTheMusic) {
    // An entry without sound_volume plays at 1.0, as "hum" does in "room". In "eerie" the list
    // ends with "ghost", but no instance is remembered for it, so "click" before it decides.
    const struct {
        const char* area;
        float hum;
        float click;
        bool music;
    } cases[] = {
        // The listed "ghost" plays nowhere: it neither sounds nor stops the music.
        {"room", 1.0f, 0.0f, true},
        {"cave", 0.0f, 0.8f, false},
        {"hall", 0.3f, 0.0f, true},
        // The last playing piece decides: "click" is music-like.
        {"mixed", 0.5f, 0.6f, false},
        {"eerie", 0.0f, 1.0f, false},
        // Not listed: all silent, the music package back.
        {"nowhere", 0.0f, 0.0f, true},
        {"", 0.0f, 0.0f, true},
    };
    for (const auto& c : cases) {
        // From a music-like area each time, so the music's return shows.
        LogicalSoundManager::GetInstance().EnterArea("cave");
        LogicalSoundManager::GetInstance().EnterArea(c.area);
        EXPECT_FLOAT_EQ(hum->GetVolume(), c.hum) << c.area;
        EXPECT_FLOAT_EQ(click->GetVolume(), c.click) << c.area;
        EXPECT_EQ(MusicPlays(), c.music) << c.area;
    }
}

TEST_F(LogicalSoundManagerTest, TheTableIsReadOnceAndAnEntryWithoutAreasAddsNothing) {
    LogicalSoundManager& manager = LogicalSoundManager::GetInstance();
    // The five are room, hall, mixed, cave and eerie; "silent" has no areas. "ghost" still counts
    // as an entry of "room", although it has no instance.
    EXPECT_EQ(manager.GetAreas().size(), 5u);
    ASSERT_EQ(manager.GetAreas().at("mixed").size(), 2u);
    EXPECT_EQ(manager.GetAreas().at("room").size(), 2u);
    manager.LoadPendingDefinitions();
    EXPECT_EQ(manager.GetAreas().at("room").size(), 2u);
}

TEST_F(LogicalSoundManagerTest, AForgottenSoundIsNoLongerRaised) {
    LogicalSoundManager& manager = LogicalSoundManager::GetInstance();
    manager.EnterArea("room");
    manager.ForgetSound("hum");
    // Forgetting a name that is already gone must do no harm.
    manager.ForgetSound("hum");
    EXPECT_FALSE(manager.IsRemembered("hum"));
    // No area in the table uses 0.25, so finding it after "hall", which lists "hum" at 0.3, proves
    // the instance was left alone.
    hum->SetVolume(0.25f);
    manager.EnterArea("hall");
    EXPECT_FLOAT_EQ(hum->GetVolume(), 0.25f);
    // Remembering again under the name replaces the instance.
    manager.RememberSound("click", hum);
    // "cave" lists "click" at 0.8, and that name now leads to the "hum" instance.
    manager.EnterArea("cave");
    EXPECT_FLOAT_EQ(hum->GetVolume(), 0.8f);
}

TEST_F(LogicalSoundManagerTest, MalformedAreasAreFatal) {
    game_test::FatalErrorTrap trap;
    const char* tables[] = {
        "{ { sound_name = 'hum', areas = { 'room' } } }",
        "{ { sound_name = 'hum', areas = { { sound_volume = 0.5 } } } }",
        "{ { sound_name = 'hum', areas = { { area_name = '' } } } }",
    };
    for (const char* table : tables) {
        // The fixture's own table is already loaded, so each case needs a new pending one.
        LogicalSoundManager::GetInstance().SetPendingDefinitions(Table(table));
        EXPECT_EQ(
            game_test::FatalMessageOf([] { LogicalSoundManager::GetInstance().LoadPendingDefinitions(); }),
            "something is wrong in the sound tables at key hum")
            << table;
    }
    // Here the entry itself is no table, so there is no sound name to report and the message
    // differs.
    LogicalSoundManager::GetInstance().SetPendingDefinitions(Table("{ 'hum' }"));
    EXPECT_EQ(game_test::FatalMessageOf([] { LogicalSoundManager::GetInstance().LoadPendingDefinitions(); }),
              "Empty entry within table found");
}
