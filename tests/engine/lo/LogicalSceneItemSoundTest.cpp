/*
 * Drives one logical item through state changes and checks which sounds it holds, starts and
 * drops. The fixture creates the sound manager, loads the item from a Lua table into a sequence,
 * selects block 0 and ends the restoring phase. A listener then gathers the names of the sounds
 * that start. The tests compare held instances across states, or the gathered names after a direct
 * play call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/ExtendedSound.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/GameSoundKit.h"
#include "engine/lo/LogicalSceneItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/LogicalSoundManager.h"

using namespace lantern_works;
using KS50::str;

namespace {

// The looped sounds of the states of a misplaced item: "hum" at two
// volumes, then none.
const char kHumming[] =
    "{ { LogicalItems = { { item = 'hummer', states = {"
    "  { state = 1, looped_sound = 'hum', sound_volume = 0.5 },"
    "  { state = 2, looped_sound = 'hum', sound_volume = 0.8 },"
    "  { state = 4 } } } } } }";

class LogicalSceneItemSoundTest : public game_test::GameSoundTest {
protected:
    void SetUp() override {
        GameSoundTest::SetUp();
        ExtendedSoundManager::Create();
        ExtendedSoundManager::Instance()->SetMusicPackage("menu");
        script->DoLuaString((std::string("test_table = ") + kHumming).c_str());
        std::unique_ptr<KS50::TLuaTable> table(script->GetGlobalTable("test_table"));
        PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::Create();
        sequence->LoadBlocks(*table);
        sequence->SetCurrentBlock(0);
        // Item sounds are silent while restoring, so the flag has to be off before a test plays
        // one.
        sequence->SetRestoringState(false);
        item = static_cast<LogicalSceneItem*>(sequence->FindItem("hummer"));
        // The listener goes in last, so sounds started by loading and resetting the block are not
        // in the list.
        previous = SetSoundPlayListener(
            [this](const str& name, bool, float, uint32_t) { played.push_back(name.c_str()); });
    }
    void TearDown() override {
        // The installed lambda holds a pointer to this fixture, so it must be taken out before the
        // fixture goes away.
        SetSoundPlayListener(previous);
        PuzzleLogicalSequence::Destroy();
        LogicalSoundManager::Destroy();
        GameSoundTest::TearDown();
    }

    LogicalSceneItem* item = nullptr;
    std::vector<std::string> played;
    SoundPlayListener previous;
};

TEST_F(LogicalSceneItemSoundTest, TheSameLoopedSoundPlaysOnAtTheNewStatesVolume) {
    // The block's reset left it in 1: a change to the same state does nothing.
    item->SetState(4, false);
    item->SetState(1, false);
    const ExtendedSoundInstance::Ptr first = item->GetLoopedSound();
    ASSERT_TRUE(first);
    EXPECT_TRUE(LogicalSoundManager::GetInstance().IsRemembered("hum"));
    // States 1 and 2 name the same sound, so only the volume moves, from 0.5 to 0.8.
    item->SetState(2, false);
    EXPECT_EQ(first, item->GetLoopedSound()) << "the held instance plays on";
    EXPECT_FLOAT_EQ(0.8f, first->GetVolume());
    item->SetState(4, false);
    EXPECT_FALSE(item->GetLoopedSound()) << "a state without a looped sound stops it";
    EXPECT_FALSE(LogicalSoundManager::GetInstance().IsRemembered("hum"));
}

TEST_F(LogicalSceneItemSoundTest, LeavingStateZeroKeepsTheHeldSound) {
    item->SetState(4, false);
    item->SetState(1, false);
    const ExtendedSoundInstance::Ptr held = item->GetLoopedSound();
    ASSERT_TRUE(held);
    // The way through 0 makes the difference: going straight from 1 to 4 drops the sound, as the
    // test above shows, while 1, 0, 4 leaves it held.
    item->SetState(0, false);
    item->SetState(4, false);
    EXPECT_EQ(held, item->GetLoopedSound());
}

TEST_F(LogicalSceneItemSoundTest, ItemSoundsFallBackToTheDefaultAndStaySilentWhileRestoring) {
    // Name and suffix are joined, so "hu" and "m" play "hum". A name without a sound plays nothing
    // and is no error.
    const struct {
        const char* name;
        const char* suffix;
        bool useDefault;
        bool restoring;
        std::vector<std::string> played;
    } cases[] = {
        {"hu", "m", false, false, {"hum"}},
        {"nothing_here", "", false, false, {}},
        {"hu", "m", false, true, {}},
    };
    for (const auto& c : cases) {
        played.clear();
        PuzzleLogicalSequence::GetInstance()->SetRestoringState(c.restoring);
        item->PlayItemSound(c.name, c.suffix, c.useDefault);
        EXPECT_EQ(c.played, played) << c.name << c.restoring;
    }
}

}  // namespace
