/*
 * Covers the life of a sequence and the log of state changes it saves and replays. Most tests
 * start a small location, change or restore item states, and then compare the log, the item
 * states, the current screen and the bytes of the file on disk. A played fixture file serves as a
 * realistic log for round trips and for the move from old file names to new ones. Tests that
 * involve the game state install a wiring first, because saving, loading and the game state's
 * inventory go through the hooks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/files/TFile.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "implementation/GameWiring.h"
#include "tests/engine/lo/LoTestKit.h"

using namespace lantern_works;
using game_test::ReadFixture;

namespace {

// Gives the four bytes of a number with the lowest first, independent of the machine's own byte
// order: 2001 is 0x7D1 and becomes D1 07 00 00.
std::string U32(uint32_t value) {
    std::string bytes;
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>(value >> shift);
    return bytes;
}

class LogicalSequenceTest : public lo_test::LoTest {
protected:
    void TearDown() override {
        // A wiring is a local of its test and is already gone here, so the hooks must stop
        // pointing at it before anything else is torn down. Tests that install one destroy the
        // game state themselves while the wiring still exists.
        InstallGameHooks(nullptr);
        GameState::Destroy();
        lo_test::LoTest::TearDown();
    }
    static std::string DiskPath(const std::string& name) {
        // File names carry the engine's "user:" prefix, which the standard file functions do not
        // know, so the name is resolved to a disk path first.
        return KS50::ResolvePath(KS50::str(name.c_str()), false).c_str();
    }
    static std::string ReadUserFile(const std::string& name) { return ReadFixture(DiskPath(name)); }
    static void WriteUserFile(const std::string& name, const std::string& bytes) {
        const std::filesystem::path path(DiskPath(name));
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps line-end bytes in the log from being translated on some platforms.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A location with a clickable item of each name, started: the block no
    // longer restores. Its areas are the screens a restore may resume on.
    PuzzleLogicalSequence& Started(const std::vector<std::string>& names, const std::string& more = "") {
        // The pieces are joined into one Lua list, so the extra text must end in a comma when
        // names follow it. Lua accepts the comma left after the last item.
        std::string items =
            "{ item = 'menu', states = { { state = 3500 } } },"
            "{ item = 'hall', states = { { state = 3500 } } }," +
            more;
        // These items have the single state 2000 and rest in it, so an item found in 2000 has not
        // been changed.
        for (const std::string& name : names)
            items += "{ item = '" + name + "', states = { { state = 2000 } } },";
        PuzzleLogicalSequence& sequence = Location("{ { LogicalItems = { " + items + " } } }");
        sequence.SetRestoringState(false);
        return sequence;
    }
    // The played fixture's log, as its own codec reads it.
    static StateLog PlayedLog() {
        const std::string bytes = ReadFixture(std::string(KS50_TEST_DIR) + "/fixtures/lostate_played.dat");
        StateLog log;
        EXPECT_TRUE(DecodeStateLog(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), log));
        return log;
    }
    static std::vector<std::string> NamesOf(const StateLog& log) {
        // Each name is kept once, in the order of its first entry. Without that, a log that
        // mentions an item twice would build two items of the same name.
        std::vector<std::string> names;
        for (const StateLogEntry& entry : log)
            if (std::find(names.begin(), names.end(), entry.name) == names.end()) names.push_back(entry.name);
        return names;
    }
};

TEST_F(LogicalSequenceTest, TheLogIsWrittenByteForByte) {
    // The layout is the number of entries, then for each one the length of the name, the name and
    // the state. The length counts the closing zero, so "door" is stored as 5. The expected
    // strings give their length explicitly, since a plain literal would end at that zero.
    const struct {
        const char* what;
        std::vector<std::pair<const char*, unsigned>> changes;
        std::string bytes;
    } cases[] = {
        {"an empty log", {}, U32(0)},
        {"four letters", {{"door", 2001}}, U32(1) + U32(5) + std::string("door\0", 5) + U32(2001)},
        {"a state set twice is stored twice",
         {{"door", 2001}, {"lamp", 7}, {"door", 2001}},
         U32(3) + U32(5) + std::string("door\0", 5) + U32(2001) + U32(5) + std::string("lamp\0", 5) + U32(7) +
             U32(5) + std::string("door\0", 5) + U32(2001)},
    };
    for (const auto& c : cases) {
        // A new location for each row, so the log starts empty and only the row's changes are in
        // it.
        PuzzleLogicalSequence& sequence = Started({"door", "lamp"});
        for (const auto& change : c.changes) sequence.FindItem(change.first)->SetState(change.second, true);
        // Resetting to 0 is never logged.
        sequence.FindItem("lamp")->SetState(0, true);
        ASSERT_TRUE(sequence.WriteStateLog("user:written.dat")) << c.what;
        EXPECT_EQ(c.bytes, ReadUserFile("user:written.dat")) << c.what;
    }
}

TEST_F(LogicalSequenceTest, ALoadReplaysUnloggedAndASaveWritesTheSameBytes) {
    const StateLog played = PlayedLog();
    ASSERT_FALSE(played.empty());
    const std::string bytes = ReadFixture(std::string(KS50_TEST_DIR) + "/fixtures/lostate_played.dat");
    const std::string file = GetLogicalStateFileName(0, KS50::str()).c_str();
    EXPECT_EQ("user:default_lostate.dat", file);
    WriteUserFile(file, bytes);
    // The location is built from the names in the log, so that every entry finds its item.
    PuzzleLogicalSequence& sequence = Started(NamesOf(played));
    sequence.RestoreBlock(0);
    EXPECT_FALSE(sequence.IsRestoringState());
    ASSERT_EQ(played.size(), sequence.GetStateLog().size()) << "the replay was not logged again";
    // Each item ends in the last state the log gave it.
    for (const StateLogEntry& entry : played) {
        unsigned last = 0;
        for (const StateLogEntry& each : played)
            if (each.name == entry.name) last = each.state;
        EXPECT_EQ(last, sequence.FindItem(entry.name.c_str())->GetState()) << entry.name;
    }
    EXPECT_EQ("menu", std::string(sequence.GetCurrentScreen().c_str())) << "no current location yet";
    EXPECT_EQ("menu", std::string(sequence.GetPreviousScreen().c_str()));
    sequence.SaveState(0);
    // The log is written back as it was loaded, repeated states included, and not as a summary of
    // the final states.
    EXPECT_EQ(bytes, ReadUserFile(file));
    // Changes while restoring stay out of the log.
    sequence.SetRestoringState(true);
    // The second argument asks for a log entry, but the restoring flag overrides it.
    sequence.FindItem(played.front().name.c_str())->SetState(2001, true);
    sequence.SetRestoringState(false);
    EXPECT_EQ(played.size(), sequence.GetStateLog().size());
    // A missing file replays nothing and leaves the log empty.
    std::filesystem::remove(DiskPath(file));
    sequence.RestoreBlock(0);
    EXPECT_TRUE(sequence.GetStateLog().empty());
    // Restoring also puts the items back in their rest states. Otherwise this one would still hold
    // 2001 from the change above.
    EXPECT_EQ(2000u, sequence.FindItem(played.front().name.c_str())->GetState());
}

// A player's scene state saved under the kind-first name of before is replayed
// from there once and lives under the new name afterwards.
TEST_F(LogicalSequenceTest, AStateUnderTheOldNameIsReplayedAndMovedToTheNewName) {
    const StateLog played = PlayedLog();
    const std::string bytes = ReadFixture(std::string(KS50_TEST_DIR) + "/fixtures/lostate_played.dat");
    // The two save types go to separate files, so each has its own pair of old and new names.
    const struct {
        int saveType;
        const char* oldName;
        const char* newName;
    } cases[] = {
        {0, "user:lostate_default.dat", "user:default_lostate.dat"},
        {1, "user:lostate_chapter_default.dat", "user:default_lostate_chapter.dat"},
    };
    for (const auto& c : cases) {
        const std::string oldPath = DiskPath(c.oldName);
        WriteUserFile(c.oldName, bytes);
        PuzzleLogicalSequence& sequence = Started(NamesOf(played));
        sequence.RestoreBlock(c.saveType);
        EXPECT_EQ(played.size(), sequence.GetStateLog().size()) << c.oldName;
        EXPECT_EQ(bytes, ReadUserFile(c.newName)) << c.oldName;
        EXPECT_FALSE(std::filesystem::exists(oldPath)) << c.oldName;
        EXPECT_FALSE(KS50::FileExists(c.oldName)) << c.oldName;
        // An old file that turns up again is not read: the new one wins.
        WriteUserFile(c.oldName, U32(0));
        sequence.RestoreBlock(c.saveType);
        EXPECT_EQ(played.size(), sequence.GetStateLog().size()) << c.oldName;
        // The leftover file is removed by hand, because this restore did not take it away.
        std::filesystem::remove(oldPath);
    }
}

TEST_F(LogicalSequenceTest, ASavedStateItsItemCannotTakeIsLoggedOnceAndLeftOut) {
    // A lever on three points: states 2501 to 2503.
    const std::string lever =
        "{ item = 'lever', horizontal_movement = true, path = { { x = 100, y = 300 }, { x = 200, y = 300 },"
        "  { x = 300, y = 300 } }, states = { { state = 2501 } } },";
    // Three points allow 2501, 2502 and 2503, and 0 is accepted as the reset. Flipping the top bit
    // of 2502 gives 2147486150, far beyond the path.
    const struct {
        const char* what;
        unsigned state;
        bool taken;
    } cases[] = {
        {"the last point", 2503, true},
        {"the reset", 0, true},
        {"one past the path", 2504, false},
        {"below the path", 1, false},
        {"the top bit of 2502 flipped", 2502u | 0x80000000u, false},
    };
    const std::string file = GetLogicalStateFileName(0, KS50::str()).c_str();
    for (const auto& c : cases) {
        // The lever is first put in 2502, so a refused second entry shows as the lever staying
        // there. The door entry comes last to prove that the replay goes on after a refusal.
        const StateLog saved = {{"lever", 2502}, {"lever", c.state}, {"door", 2003}};
        WriteUserFile(file, EncodeStateLog(saved));
        PuzzleLogicalSequence& sequence = Started({"door"}, lever);
        // Cleared after the location is built, so only lines written by the restore are counted.
        TPlatformTestEnv::Log().clear();
        sequence.RestoreBlock(0);
        EXPECT_EQ(c.taken ? c.state : 2502u, sequence.FindItem("lever")->GetState()) << c.what;
        EXPECT_EQ(2003u, sequence.FindItem("door")->GetState()) << c.what << ": the rest is replayed";
        // The whole number stands between "state " and " of lever", so the row for state 1 cannot
        // match a longer number.
        const std::string line = "The saved logical state " + std::to_string(c.state) + " of lever ";
        const auto lines =
            std::count_if(TPlatformTestEnv::Log().begin(), TPlatformTestEnv::Log().end(),
                          [&](const std::string& each) { return each.find(line) != std::string::npos; });
        EXPECT_EQ(c.taken ? 0 : 1, lines) << c.what;
        // The next save no longer carries a refused entry.
        EXPECT_EQ(c.taken ? 3u : 2u, sequence.GetStateLog().size()) << c.what;
        // A script that sets such a state is told at once.
        if (!c.taken) {
            // A state below the path gives the same message as one beyond its end.
            EXPECT_EQ("Too few path steps", game_test::FatalMessageOf([&] {
                          sequence.GetScriptHelper()->SetLOState("lever", c.state);
                      }))
                << c.what;
        }
    }
}

TEST_F(LogicalSequenceTest, ASavedLocationThatNamesNoAreaResumesOnTheMenu) {
    // The wiring has to be installed before the game state is created, since the inventory is made
    // through it, and it must outlive the game state.
    GameWiring wiring;
    InstallGameHooks(&wiring);
    GameState::Create(0);
    const struct {
        const char* saved;
        const char* resumed;
        bool logged;
    } cases[] = {
        {"hall", "hall", false},
        {"", "menu", false},
        {"nowhere", "menu", true},
        // An item, but not an area.
        {"door", "menu", true},
    };
    for (const auto& c : cases) {
        PuzzleLogicalSequence& sequence = Started({"door"});
        // The restore takes the screen from the game state, so the location is set before
        // RestoreBlock. An empty one goes to the menu without a log line, while a name that is no
        // area goes there with one.
        GameState::Instance().SetCurrentLocation(c.saved);
        TPlatformTestEnv::Log().clear();
        sequence.RestoreBlock(0);
        EXPECT_EQ(c.resumed, std::string(sequence.GetCurrentScreen().c_str())) << c.saved;
        EXPECT_EQ(c.logged, Logged(std::string("The saved location ") + c.saved + " names no area"))
            << c.saved;
    }
    // Destroyed here, while the local wiring that the hooks point to still exists.
    GameState::Destroy();
}

TEST_F(LogicalSequenceTest, TheGameSavesAndLoadsTheLogThroughTheHooks) {
    GameWiring wiring;
    InstallGameHooks(&wiring);
    GameState::Create(0);
    // A pointer and not a reference, because the second location below replaces the sequence.
    PuzzleLogicalSequence* sequence = &Started({"door", "lamp"});
    GameHooks& hooks = GetGameHooks();
    EXPECT_TRUE(hooks.HasLogicalSequence());
    EXPECT_FALSE(hooks.IsRestoringState());
    hooks.SetRestoringState(true);
    EXPECT_TRUE(sequence->IsRestoringState());
    hooks.SetRestoringState(false);
    // Saving copies the sequence's current screen into the game state, which is where the load
    // finds it again.
    sequence->SetCurrentScreen("hall");
    sequence->FindItem("door")->SetState(2003, true);
    sequence->FindItem("lamp")->SetState(2001, true);
    ASSERT_TRUE(SaveProgress(0));
    const std::string expected = U32(2) + U32(5) + std::string("door\0", 5) + U32(2003) + U32(5) +
                                 std::string("lamp\0", 5) + U32(2001);
    EXPECT_EQ(expected, ReadUserFile("user:default_lostate.dat"));
    EXPECT_EQ("hall", std::string(GameState::Instance().GetCurrentLocation().c_str()));
    // A new location replays it on load, back on the screen it was left on.
    sequence = &Started({"door", "lamp"});
    // The new location starts from rest states, so the values checked after the load can only come
    // from the file.
    EXPECT_EQ(2000u, sequence->FindItem("door")->GetState());
    LoadProgress(0);
    EXPECT_EQ(2003u, sequence->FindItem("door")->GetState());
    EXPECT_EQ(2001u, sequence->FindItem("lamp")->GetState());
    EXPECT_EQ("hall", std::string(sequence->GetCurrentScreen().c_str()));
    EXPECT_EQ(2u, sequence->GetStateLog().size());
    EXPECT_FALSE(hooks.IsRestoringState());
    PuzzleLogicalSequence::Destroy();
    // With no sequence the hooks answer false to both questions, so callers need not check for one
    // first.
    EXPECT_FALSE(hooks.HasLogicalSequence());
    EXPECT_FALSE(hooks.IsRestoringState());
    // The wiring that made the game state's inventory deletes it.
    GameState::Destroy();
}

TEST_F(LogicalSequenceTest, OneSequenceAtATime) {
    EXPECT_FALSE(PuzzleLogicalSequence::HasInstance());
    PuzzleLogicalSequence* first = PuzzleLogicalSequence::Create();
    EXPECT_EQ(first, PuzzleLogicalSequence::GetInstance());
    EXPECT_FALSE(first->IsRestoringState()) << "no blocks";
    // Without a block there is nothing to hold the flag, so setting it has no effect and it still
    // reads false.
    first->SetRestoringState(true);
    EXPECT_FALSE(first->IsRestoringState());
    // Choosing a block that does not exist leaves the current block null and is not fatal.
    first->SetCurrentBlock(0);
    EXPECT_EQ(nullptr, first->GetCurrentBlock());
    // Create may be called while a sequence exists. The new one takes its place, so pointers
    // obtained earlier must not be used after this.
    PuzzleLogicalSequence* second = PuzzleLogicalSequence::Create();
    EXPECT_EQ(second, PuzzleLogicalSequence::GetInstance());
    PuzzleLogicalSequence::Destroy();
    EXPECT_EQ(nullptr, PuzzleLogicalSequence::GetInstance());
    // Destroying again when there is no instance is allowed.
    PuzzleLogicalSequence::Destroy();
}

}  // namespace
