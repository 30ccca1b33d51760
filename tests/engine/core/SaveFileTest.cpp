#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/files/SafeSave.h"
#include "core/files/TFileLocation.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/ProgressKit.h"
#include "engine/core/SaveEncoding.h"
#include "engine/core/SaveNotices.h"
#include "engine/core/Settings.h"
#include "support/FileSizeLimit.h"
#include "support/FullDiskVfs.h"
#include "support/PermissionsBind.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using game_test::ReadFixture;
using KS50::str;

namespace {

std::string FixturePath(const char* name) { return std::string(KS50_TEST_DIR) + "/fixtures/saves/" + name; }

// Every item of the played game differs from a new game's.
void Play(GameState& state) {
    state.SetRoundItems("hall", {"cup", "key"});
    state.SetRoundItems("attic", {});
    state.SetCurrentLocation("town_marketplace_4");
    state.SetAnimationState("door", 1, 0.5f);
    DelayCallState& call = state.GetDelayedCalls()[7];
    call.paused = true;
    call.progress = 0.25f;
    call.duration = 3000;
    call.surface = "hall";
    call.statement = "OpenDoor()";
    state.AddScore(1234, 0);
    state.SetJewels(12);
    state.SetShards(2);
    state.SetCoins(9);
    state.SetChapter(4);
    state.SetHints(1);
    state.GetNotebookPages()[3] = 1;
    state.SetNotebookPage(3);
    state.MarkVisited(33);
    state.MarkVisited(2);
    state.GetBonusCounts()[5] = 4;
    state.SetArmedBonus(2);
    state.GetChapterStats(2)[5] = 99;
    state.SetTimer(1, 61500);
    state.SetGameCompleted(true);
    state.SetBonusState(19, 1);
    state.SetChapterTimerFrozen(true);
    state.SetNotebookOpened(true);
}

std::string StateBytes(const GameState& state) {
    SaveWriter out;
    state.Write(out);
    return std::string(out.Bytes().begin(), out.Bytes().end());
}

class SaveFileTest : public game_test::ProgressTest {
protected:
    GameState& Fresh() {
        for (int saveType : {0, 1}) std::filesystem::remove(DiskPath(GetGameStateFileName(saveType, "")));
        GameState::Create(0);
        return GameState::Instance();
    }
    // The fixture's bytes; KS50_WRITE_FIXTURES=1 writes them first.
    std::string Fixture(const char* name, const std::string& bytes) {
        if (std::getenv("KS50_WRITE_FIXTURES")) {
            std::filesystem::create_directories(std::filesystem::path(FixturePath(name)).parent_path());
            std::ofstream(FixturePath(name), std::ios::binary) << bytes;
        }
        return ReadFixture(FixturePath(name));
    }
    std::string PlayedGame() {
        GameState& state = Fresh();
        Play(state);
        return Fixture("played_game.dat", StateBytes(state));
    }
};

}  // namespace

// The game's own strings, so that a notice reads as the player reads it.
class FailedSaveTest : public SaveFileTest {
protected:
    FailedSaveTest() { stringsFile = KS50_TEST_DIR "/../../../data/assets/strings.xml"; }

    // Every file below the folder with its bytes.
    static std::map<std::string, std::string> FilesBelow(const std::string& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            files[entry.path().string()] = entry.is_regular_file() ? ReadFixture(entry.path().string()) : "/";
        return files;
    }
    // "user:" leads to the folder from here on, the saves' names too.
    void MoveUserFolder(const std::string& folder) {
        for (const str& name :
             {GetGameStateFileName(0, ""), GetGameStateFileName(1, ""), str("user:score.dat")})
            KS50::ForgetResolvedName(name, KS50::ResolvePath(name, false));
        const auto* data = static_cast<KS50::TPlatformData*>(platform->GetPlatformData());
        KS50::SetRootDirectories(folder.c_str(), data->GetCommonDataDir(), data->GetDesktopDir());
    }
};

TEST_F(SaveFileTest, ANewAndAPlayedGameAreWrittenByteForByte) {
    GameState& state = Fresh();
    const std::string newGame = StateBytes(state);
    EXPECT_EQ(newGame, Fixture("new_game.dat", newGame));
    Play(state);
    const std::string played = StateBytes(state);
    EXPECT_EQ(played, Fixture("played_game.dat", played));
    // Visited bit 33 is byte 4 of item 16, which the bonus counts, armed bonus,
    // two chapters' stats, timer, flag, bonus states, two flags and last bonus follow.
    const size_t item16 = played.size() - 8 - (28 + 4 + 60 + 4 + 1 + 84 + 1 + 1 + 4);
    EXPECT_EQ(static_cast<uint8_t>(played[item16 + 4]), 0x02);
    EXPECT_EQ(static_cast<uint8_t>(played[item16]), 0x04);

    // What Save wrote is what was built.
    EXPECT_TRUE(state.Save(0));
    EXPECT_EQ(ReadUserFile(GetGameStateFileName(0, "")), played);
}

TEST_F(SaveFileTest, ThePlayedGameReadsBackItemByItem) {
    const std::string played = PlayedGame();
    WriteUserFile(GetGameStateFileName(1, ""), played);
    GameState::Create(1);
    GameState& state = GameState::Instance();
    std::vector<str> items;
    state.GetRoundItems("hall", items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(std::string(items[1].c_str()), "key");
    EXPECT_TRUE(state.HasRoundItems("attic"));
    EXPECT_EQ(std::string(state.GetCurrentLocation().c_str()), "town_marketplace_4");
    AnimationState anim;
    ASSERT_TRUE(state.GetAnimationState("door", anim));
    EXPECT_EQ(anim, AnimationState(1, 0.5f));
    ASSERT_EQ(state.GetDelayedCalls().count(7), 1u);
    const DelayCallState& call = state.GetDelayedCalls()[7];
    EXPECT_TRUE(call.paused);
    EXPECT_EQ(call.progress, 0.25f);
    EXPECT_EQ(call.duration, 3000u);
    EXPECT_EQ(std::string(call.surface.c_str()), "hall");
    EXPECT_EQ(std::string(call.statement.c_str()), "OpenDoor()");
    EXPECT_EQ(state.GetScore(), 1234);
    EXPECT_EQ(state.GetJewels(), 12u);
    EXPECT_EQ(state.GetShards(), 2u);
    EXPECT_EQ(state.GetCoins(), 9u);
    EXPECT_EQ(state.GetChapter(), 4u);
    EXPECT_EQ(state.GetHints(), 1u);
    EXPECT_EQ(state.GetNotebookPages()[3], 1u);
    EXPECT_EQ(state.GetNotebookPage(), 3u);
    EXPECT_EQ(state.GetVisitedLocations(), (uint64_t{1} << 33) | 4u);
    EXPECT_EQ(state.GetBonusCounts()[5], 4);
    EXPECT_EQ(state.GetArmedBonus(), 2u);
    EXPECT_EQ(state.GetChapterStats(2)[5], 99u);
    EXPECT_EQ(state.GetChapterStats(0)[0], 1234u);
    EXPECT_EQ(state.GetTimer(1), 61500u);
    EXPECT_TRUE(state.IsGameComplete());
    EXPECT_EQ(state.GetBonusState(19), 1u);
    EXPECT_EQ(state.GetBonusState(0), 1u);
    EXPECT_TRUE(state.IsChapterTimerFrozen());
    EXPECT_TRUE(state.IsNotebookOpened());
    EXPECT_EQ(state.GetLastBonus(), 19);
    EXPECT_EQ(StateBytes(state), played);
}

TEST_F(SaveFileTest, AMapKeyStoredTwiceKeepsTheLaterValue) {
    SaveWriter out;
    out.U32(0);            // round items
    WriteString("", out);  // location
    out.U32(2);            // the same animation twice
    for (float progress : {0.25f, 0.75f}) {
        WriteString("door", out);
        out.Byte(1);
        out.Float(progress);
    }
    const std::string bytes(out.Bytes().begin(), out.Bytes().end());
    WriteUserFile(GetGameStateFileName(0, ""), bytes);
    GameState::Create(0);
    AnimationState anim;
    ASSERT_TRUE(GameState::Instance().GetAnimationState("door", anim));
    EXPECT_EQ(anim.second, 0.75f);
}

TEST_F(SaveFileTest, FileNamesForBothSaveTypesAndNamedSaves) {
    EXPECT_EQ(std::string(GetGameStateFileName(0, "").c_str()), "user:gamestate_default.dat");
    EXPECT_EQ(std::string(GetLogicalStateFileName(0, "").c_str()), "user:default_lostate.dat");
    settings->CreateNewUser("Ann");
    const std::string id = settings->GetUserIdentifier(settings->GetCurrentUser()).c_str();
    const std::pair<str, std::string> cases[] = {
        {GetGameStateFileName(0, ""), "user:gamestate_" + id + ".dat"},
        {GetGameStateFileName(1, ""), "user:gamestate_chapter_" + id + ".dat"},
        // Logical-state files put the identifier first.
        {GetLogicalStateFileName(0, ""), "user:" + id + "_lostate.dat"},
        {GetLogicalStateFileName(1, ""), "user:" + id + "_lostate_chapter.dat"},
        {GetGameStateFileName(0, "user:saves/x#"), "user:saves/x#gamestate_" + id + ".dat"},
        {GetLogicalStateFileName(1, "user:saves/x#"), "user:saves/x#" + id + "_lostate_chapter.dat"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(c.first.c_str()), c.second);
    for (int saveType : {-1, 2}) {
        EXPECT_EQ(FatalMessageOf([&] { GetGameStateFileName(saveType, ""); }), "Unknown save type");
        EXPECT_EQ(FatalMessageOf([&] { GetLogicalStateFileName(saveType, ""); }), "Unknown save type");
    }
}

// A logical-state file under the kind-first name it had before moves to the
// identifier-first name once; a current file wins, and a move that cannot be
// made leaves the old file to be read where it is.
TEST_F(SaveFileTest, AnOldLogicalStateFileMovesToTheNewNameOnce) {
    enum class Current { kNone, kFile, kFolder };
    const struct {
        const char* what;
        int saveType;
        bool old;
        Current current;
        bool readsOld;      // the name to read is the old one
        const char* after;  // the current file's bytes afterwards, "-" for none
        bool oldStays;
    } cases[] = {
        {"only the old progress", 0, true, Current::kNone, false, "old", false},
        {"only the old chapter snapshot", 1, true, Current::kNone, false, "old", false},
        {"both", 0, true, Current::kFile, false, "new", true},
        {"neither", 0, false, Current::kNone, false, "-", false},
        {"the new name is taken by a folder", 1, true, Current::kFolder, true, "-", true},
    };
    const std::filesystem::path folder = std::filesystem::path(DiskPath("user:probe.dat")).parent_path();
    for (const auto& c : cases) {
        const char* kind = c.saveType == 0 ? "lostate" : "lostate_chapter";
        const std::string oldName =
            std::string("lostate") + (c.saveType == 0 ? "" : "_chapter") + "_default.dat";
        const std::string newName = std::string("default_") + kind + ".dat";
        // Through the file layer, which remembers the names it found.
        KS50::RemoveFile(KS50::str(("user:" + oldName).c_str()));
        KS50::RemoveFile(KS50::str(("user:" + newName).c_str()));
        std::filesystem::remove_all(folder / newName);
        if (c.old) std::ofstream(folder / oldName, std::ios::binary) << "old";
        if (c.current == Current::kFile) std::ofstream(folder / newName, std::ios::binary) << "new";
        if (c.current == Current::kFolder) std::filesystem::create_directory(folder / newName);

        for (int read = 0; read < 2; ++read) {
            const std::string name = TakeOverOldLogicalStateFile(c.saveType).c_str();
            EXPECT_EQ(name, "user:" + (c.readsOld ? oldName : newName)) << c.what;
        }
        const bool currentFile = std::filesystem::is_regular_file(folder / newName);
        EXPECT_EQ(currentFile ? ReadFixture((folder / newName).string()) : "-", c.after) << c.what;
        EXPECT_EQ(std::filesystem::exists(folder / oldName), c.oldStays) << c.what;
        EXPECT_EQ(KS50::FileExists(KS50::str(("user:" + oldName).c_str())), c.oldStays) << c.what;
    }
}

TEST_F(SaveFileTest, SavingAllProgressWritesTheSnapshotFirstAndBothFilesEqual) {
    game_test::RecordingHooks hooks;
    InstallGameHooks(&hooks);
    Play(Fresh());
    hooks.logic = true;
    SaveAllProgress();
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"save logic 1", "save logic 0"}));
    EXPECT_EQ(ReadUserFile(GetGameStateFileName(1, "")), ReadUserFile(GetGameStateFileName(0, "")));

    // While the sequence replays a state it saves nothing of its own.
    hooks.calls.clear();
    hooks.restoring = true;
    SaveCurrentProgress();
    EXPECT_TRUE(hooks.calls.empty());

    // Loading replays the sequence's state of the save type and clears the flag.
    hooks.restoring = false;
    LoadChapterProgress();
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"restore 1", "restoring off"}));
    EXPECT_EQ(GameState::Instance().GetChapter(), 4u);

    // Without hooks only the game state is saved and loaded.
    InstallGameHooks(nullptr);
    GameState::Destroy();
    SaveCurrentProgress();
    LoadCurrentProgress();
    EXPECT_EQ(GameState::Instance().GetScore(), 1234);
}

// A save that cannot be written (here a folder stands where its temporary
// file goes, which fails for root too) is logged and reported up the chain,
// and the previous save stays whole.
TEST_F(SaveFileTest, AFailedSaveIsLoggedAndReportedToItsCallers) {
    GameState& state = Fresh();
    ASSERT_TRUE(SaveCurrentProgress());
    const str path = GetGameStateFileName(0, "");
    const std::string before = ReadUserFile(path);
    const std::string blocker = KS50::SafeSaveTempPath(DiskPath(path).c_str()).c_str();
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    state.AddScore(5, 0);

    TPlatformTestEnv::Log().clear();
    EXPECT_FALSE(state.SaveToFile(path));
    EXPECT_EQ(TPlatformTestEnv::Log().size(), 1u);
    EXPECT_TRUE(
        TPlatformTestEnv::Logged(std::string("\"") + path.c_str() + "\": creating its temporary file"));
    EXPECT_FALSE(SaveProgress(0));
    EXPECT_FALSE(SaveCurrentProgress());
    EXPECT_FALSE(SaveAllProgress()) << "the snapshot was written, the current progress was not";
    EXPECT_FALSE(CloseCurrentGame());
    EXPECT_EQ(ReadUserFile(path), before);

    std::filesystem::remove(blocker);
    GameState::Instance();
    EXPECT_TRUE(CloseCurrentGame());
    EXPECT_TRUE(SaveProgress(0)) << "no game state: nothing to write";
}

TEST_F(SaveFileTest, EveryTruncationKeepsTheWholeItemsPadsTheVectorsAndLogsOnce) {
    const std::string played = PlayedGame();
    GameState::Destroy();
    const str path = GetGameStateFileName(0, "");
    // Where the score (the first number after the four maps), the chapter
    // timer and the location end.
    const size_t scoreEnd = played.find(std::string("\xD2\x04\0\0", 4)) + 4;
    const size_t timerEnd = played.size() - (1 + 84 + 1 + 1 + 4);
    ASSERT_EQ(played.substr(70 - 19, 19), std::string("town_marketplace_4", 19));
    for (size_t length = 0; length < played.size(); ++length) {
        // Exactly the file's bytes, so reading past them is seen by AddressSanitizer.
        WriteUserFile(path, played.substr(0, length));
        TPlatformTestEnv::Log().clear();
        GameState::Create(0);
        GameState& state = GameState::Instance();
        EXPECT_EQ(TPlatformTestEnv::Log().size(), 1u) << length;
        EXPECT_TRUE(TPlatformTestEnv::Logged("gamestate_default.dat is damaged")) << length;
        EXPECT_GE(state.GetBonusCounts().size(), 6u);
        EXPECT_GE(state.GetNotebookPages().size(), 40u);
        ASSERT_GE(state.GetBonusStates().size(), 20u);
        state.SetBonusState(19, 2);
        EXPECT_EQ(state.GetBonusState(19), 2u);
        // What was whole is kept, the rest are the new game's values.
        EXPECT_EQ(state.GetScore(), length >= scoreEnd ? 1234 : 0) << length;
        EXPECT_EQ(state.GetTimer(1), length >= timerEnd ? 61500u : 999999u) << length;
        EXPECT_EQ(state.GetCurrentLocation().byteLength() != 0, length >= 70) << length;
    }
}

TEST_F(SaveFileTest, ThePlayerIsToldOnceWhatADamagedSaveLost) {
    game_test::RecordingHooks hooks;
    InstallGameHooks(&hooks);
    const std::string played = PlayedGame();
    const str path = GetGameStateFileName(0, "");
    ASSERT_TRUE(GameState::Instance().SaveToFile(path));
    const std::string told = "tell saves@ttl@damaged / saves@dlc@game_damaged";
    struct Case {
        const char* name;
        bool damage;
        size_t tells;
    };
    // Told once per damaged file; a whole save makes a later damage news again.
    const Case cases[] = {{"whole", false, 0},
                          {"cut", true, 1},
                          {"cut, read again", true, 0},
                          {"written whole", false, 0},
                          {"cut again", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hooks.calls.clear();
        if (c.damage) {
            WriteUserFile(path, played.substr(0, played.size() / 2));
        } else {
            ASSERT_TRUE(GameState::Instance().SaveToFile(path));
        }
        GameState::Create(0);
        EXPECT_EQ(std::count(hooks.calls.begin(), hooks.calls.end(), told), static_cast<long>(c.tells));
    }
    hooks.calls.clear();
    std::filesystem::remove(DiskPath(path));
    GameState::Create(0);
    EXPECT_TRUE(hooks.calls.empty()) << "a missing save is a new game";
}

TEST_F(SaveFileTest, TheLostPartsRunFromThePartOfTheFirstLostItem) {
    const struct {
        size_t wholeItems;
        const char* lost;
    } cases[] = {
        {0,
         "saves@dlc@part_scene, saves@dlc@part_score, saves@dlc@part_chapter, saves@dlc@part_hints, "
         "saves@dlc@part_notebook, saves@dlc@part_places, saves@dlc@part_bonuses, saves@dlc@part_stats, "
         "saves@dlc@part_extras"},
        {5,
         "saves@dlc@part_score, saves@dlc@part_chapter, saves@dlc@part_hints, saves@dlc@part_notebook, "
         "saves@dlc@part_places, saves@dlc@part_bonuses, saves@dlc@part_stats, saves@dlc@part_extras"},
        {19, "saves@dlc@part_stats, saves@dlc@part_extras"},
        {20, "saves@dlc@part_extras"},
        {24, "saves@dlc@part_extras"},
        {25, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(LostSaveParts(c.wholeItems).c_str()), c.lost) << c.wholeItems;
}

TEST_F(SaveFileTest, HugeCountsAndShortVectors) {
    // A count of 0xFFFFFFFF in the first item.
    WriteUserFile(GetGameStateFileName(0, ""), std::string("\xFF\xFF\xFF\xFF", 4) + std::string(64, '\0'));
    GameState::Create(0);
    EXPECT_EQ(GameState::Instance().GetAllRoundItems().size(), 0u);
    EXPECT_TRUE(TPlatformTestEnv::Logged("is damaged"));

    // A whole file whose vectors are short.
    GameState& state = Fresh();
    state.GetNotebookPages().assign({0, 1});
    state.GetBonusCounts().assign({3});
    const_cast<std::vector<uint32_t>&>(state.GetBonusStates()).assign(5, 2);
    ASSERT_TRUE(state.Save(0));
    GameState::Create(0);
    GameState& loaded = GameState::Instance();
    EXPECT_EQ(loaded.GetNotebookPages().size(), 40u);
    EXPECT_EQ(loaded.GetNotebookPages()[0], 0u);
    EXPECT_EQ(loaded.GetNotebookPages()[1], 1u);
    EXPECT_EQ(loaded.GetBonusCounts(), (std::vector<int32_t>{3, 0, 0, 0, 0, 0}));
    EXPECT_EQ(loaded.GetBonusStates().size(), 20u);
    EXPECT_EQ(loaded.GetBonusState(4), 2u);
    loaded.SetBonusState(19, 1);
    EXPECT_EQ(loaded.GetLastBonus(), 19);
}

TEST_F(SaveFileTest, AFailedSaveKeepsThePreviousFile) {
    GameState& state = Fresh();
    state.AddScore(10, 0);
    ASSERT_TRUE(state.Save(0));
    const str path = GetGameStateFileName(0, "");
    const std::string before = ReadUserFile(path);
    const std::string disk = DiskPath(path);
    std::filesystem::create_directories(std::string(KS50::SafeSaveTempPath(disk.c_str()).c_str()) + "/blocker");
    state.AddScore(10, 0);
    EXPECT_FALSE(state.Serialize(path, true));
    EXPECT_FALSE(state.Save(0));
    EXPECT_EQ(ReadUserFile(path), before);
    std::filesystem::remove_all(KS50::SafeSaveTempPath(disk.c_str()).c_str());
}

// Saves of the game that cannot be written, whatever the cause: the first
// tells the player what was not saved and why, once; the game plays on in
// memory and nothing is left on the disk. A save that succeeds ends the
// matter, and a later failure is news again.
TEST_F(FailedSaveTest, TheFirstFailedSaveTellsThePlayerOnceUntilOneSucceeds) {
    game_test::RecordingHooks hooks;
    InstallGameHooks(&hooks);
    ASSERT_TRUE(settings->CreateNewUser("Ann"));
    int32_t score = Fresh().GetScore();
    const std::string user = KS50::GetUserDirectory().c_str();
    struct stat userMode;
    ASSERT_EQ(stat(user.c_str(), &userMode), 0);
    // Deep enough that the score file's temporary name is past the system's
    // path limit, and the game state's own name too.
    std::string deep = user;
    while (PATH_MAX - 12 - deep.size() > 250) deep += "/" + std::string(200, 'd');
    deep += "/" + std::string(PATH_MAX - 13 - deep.size(), 'd');
    std::filesystem::create_directories(deep);

    enum Cause { kTooDeep, kFull, kReadOnly, kScoresBlocked };
    const struct {
        const char* what;
        Cause cause;
        bool gameSaved;
        const char* notSaved;
        const char* why;
    } cases[] = {
        {"a user folder too deep", kTooDeep, false, "Your progress",
         "the folder's path is too long for the system"},
        {"a full disk", kFull, false, "Your progress", "there is no room for it on the disk"},
        {"a read-only folder", kReadOnly, false, "Your progress", "the folder may not be written to"},
        {"a folder in the way of the scores", kScoresBlocked, true, "The score table",
         "the system answered: Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SaveCurrentProgress());
        for (int failures = 1; failures <= 2; ++failures) {
            hooks.calls.clear();
            const std::map<std::string, std::string> before = FilesBelow(env.Home());
            const std::string folder = c.cause == kTooDeep ? deep : user;
            {
                std::unique_ptr<FileSizeLimit> full;
                std::unique_ptr<TPermissionsBind> bound;
                if (c.cause == kTooDeep) MoveUserFolder(deep);
                if (c.cause == kFull) full.reset(new FileSizeLimit(8));
                if (c.cause == kReadOnly) {
                    chmod(user.c_str(), 0555);
                    bound.reset(new TPermissionsBind());
                    EXPECT_FALSE(TPermissionsBind::CanCreateIn(user));
                }
                if (c.cause == kScoresBlocked) mkdir((user + "/score.dat.tmp").c_str(), 0700);
                GameState::Instance().AddScore(5, 0);
                score += 5;
                EXPECT_EQ(SaveCurrentProgress(), c.gameSaved);
                EXPECT_EQ(SaveAllProgress(), c.gameSaved);
                EXPECT_EQ(SaveCurrentProgress(), c.gameSaved);
                bound.reset();
                chmod(user.c_str(), userMode.st_mode & 07777);
                if (c.cause == kTooDeep) MoveUserFolder(user);
                if (c.cause == kScoresBlocked) rmdir((user + "/score.dat.tmp").c_str());
            }
            if (!c.gameSaved) {
                EXPECT_EQ(FilesBelow(env.Home()), before) << "a failed save left something behind";
            }
            ASSERT_EQ(hooks.calls.size(), 1u) << failures;
            const std::string told = std::string("tell Progress not saved / ") + c.notSaved +
                                     " could not be saved in " + folder + ": " + c.why + ". You can play on";
            EXPECT_EQ(hooks.calls[0].compare(0, told.size(), told), 0) << hooks.calls[0];
            EXPECT_EQ(GameState::Instance().GetScore(), score) << "the game goes on in memory";

            // Each file that failed is saved again.
            hooks.calls.clear();
            EXPECT_TRUE(SaveAllProgress());
            EXPECT_TRUE(hooks.calls.empty());
            GameState::Create(0);
            EXPECT_EQ(GameState::Instance().GetScore(), score);
        }
    }
}

// A folder at a file's temporary name: its saves fail until the folder goes.
// The game ends while it lives.
struct GameEnding {
    GameEnding() { SetEarlyQuit(true); }
    ~GameEnding() { SetEarlyQuit(false); }
};

class Blocked {
public:
    explicit Blocked(const std::string& path) : folder(KS50::SafeSaveTempPath(path.c_str()).c_str()) {
        std::filesystem::create_directories(folder + "/blocker");
    }
    ~Blocked() { std::filesystem::remove_all(folder); }

private:
    std::string folder;
};

// A failed file of a progress no longer played, never saved again, keeps no
// matter open once the progress played now is saved: its failure is news,
// told once however often it fails. A file of the progress played now that
// keeps failing while the others are saved keeps its matter open.
TEST_F(FailedSaveTest, AFileOfAProgressNoLongerPlayedEndsItsMatterWhenTheProgressPlayedIsSaved) {
    game_test::RecordingHooks hooks;
    InstallGameHooks(&hooks);
    ASSERT_TRUE(settings->CreateNewUser("Ann"));
    Fresh();
    const struct {
        const char* what;
        // The profile played after the first failure, or none for Ann still.
        const char* next;
        // Its progress is saved before its own files fail.
        bool savedFirst;
        // What its failing files tell.
        size_t told;
    } cases[] = {
        {"another profile saved, then failing", "Bob", true, 1},
        {"another profile failing from its start", "Cid", false, 0},
        {"the same profile, its chapter's snapshot still failing", nullptr, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(SaveAllProgress());
        hooks.calls.clear();
        std::unique_ptr<Blocked> left(new Blocked(DiskPath(GetGameStateFileName(c.next ? 0 : 1, ""))));
        EXPECT_FALSE(c.next ? SaveCurrentProgress() : SaveAllProgress());
        ASSERT_EQ(hooks.calls.size(), 1u);
        if (c.next) {
            left.reset();
            ASSERT_TRUE(settings->CreateNewUser(c.next));
            LoadCurrentProgress();
        }
        if (c.savedFirst) {
            EXPECT_TRUE(SaveCurrentProgress());
        }
        {
            const Blocked current(DiskPath(GetGameStateFileName(0, "")));
            for (int save = 0; save < 3; ++save) EXPECT_FALSE(SaveCurrentProgress());
        }
        ASSERT_EQ(hooks.calls.size(), 1 + c.told);
        if (c.told) {
            EXPECT_EQ(hooks.calls[1].compare(0, 40, "tell Progress not saved / Your progress "), 0);
        }
    }
}

// A save that fails as the game ends shows nothing then: the next start tells
// what was not saved and why, once, as far as the mark left for it could keep it.
TEST_F(FailedSaveTest, AFailureAsTheGameEndsIsToldAtTheNextStart) {
    game_test::RecordingHooks hooks;
    InstallGameHooks(&hooks);
    const std::string user = KS50::GetUserDirectory().c_str();
    ASSERT_TRUE(settings->CreateNewUser("Ann"));
    Fresh();
    const struct {
        const char* what;
        // Files of at most this many bytes: 0 for a folder in the way.
        rlim_t sizeLimit;
        const char* why;
    } cases[] = {
        {"a folder in the way", 0, "the system answered: Is a directory"},
        {"no room for the mark's reason", 8, "the reason could not be kept either"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hooks.calls.clear();
        {
            const GameEnding ending;
            std::unique_ptr<Blocked> blocked(c.sizeLimit ? nullptr : new Blocked(DiskPath(GetGameStateFileName(0, ""))));
            std::unique_ptr<FileSizeLimit> limit(c.sizeLimit ? new FileSizeLimit(c.sizeLimit) : nullptr);
            GameState::Instance().AddScore(5, 0);
            EXPECT_FALSE(SaveCurrentProgress());
        }
        EXPECT_TRUE(hooks.calls.empty()) << "nothing shows as the game ends";
        TellLastSessionNotSaved();
        TellLastSessionNotSaved();
        ASSERT_EQ(hooks.calls.size(), 1u);
        EXPECT_EQ(hooks.calls[0], "tell Progress not saved / The progress of your last session could not be saved in " +
                                      user + ": " + c.why +
                                      ". The game goes on from the progress saved before it.");
        EXPECT_TRUE(SaveCurrentProgress());
    }
}

// A failure told while the game ran whose notice the player never saw (it
// waited behind a dialog as the game ended) is told at the next start; one
// seen, or one whose file was saved since, is not.
TEST_F(FailedSaveTest, AFailureToldButNotSeenBeforeTheEndIsToldAtTheNextStart) {
    game_test::RecordingHooks hooks;
    InstallGameHooks(&hooks);
    ASSERT_TRUE(settings->CreateNewUser("Ann"));
    Fresh();
    const struct {
        const char* what;
        bool seen;
        bool savedSince;
    } cases[] = {
        {"not seen", false, false},
        {"seen", true, false},
        {"not seen, saved since", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hooks.calls.clear();
        auto blocked = std::make_unique<Blocked>(DiskPath(GetGameStateFileName(0, "")));
        GameState::Instance().AddScore(5, 0);
        EXPECT_FALSE(SaveCurrentProgress());
        ASSERT_EQ(hooks.calls.size(), 1u);
        const std::string told = hooks.calls[0];
        if (c.savedSince) {
            blocked.reset();
            EXPECT_TRUE(SaveCurrentProgress());
        }
        KeepUnseenSaveFailures(
            [&](const KS50::str& text) { return !c.seen && told.find(text.c_str()) != std::string::npos; });
        hooks.calls.clear();
        TellLastSessionNotSaved();
        if (c.seen || c.savedSince) {
            EXPECT_TRUE(hooks.calls.empty());
        } else {
            ASSERT_EQ(hooks.calls.size(), 1u);
            EXPECT_EQ(hooks.calls[0].rfind("tell Progress not saved / The progress of your last session", 0), 0u)
                << hooks.calls[0];
        }
        blocked.reset();
        EXPECT_TRUE(SaveCurrentProgress());
    }
}

// The mark an unsaved session leaves is told once, whatever else lies at its
// name or comes after it: the game's part is not replaced by the scores', a
// notice of it the player did not see is kept for the start after, and what
// is no mark makes way for one. A mark that cannot be removed is told only
// once it can, so not at every start.
TEST_F(FailedSaveTest, TheMarkOfAnUnsavedSessionIsToldOnce) {
    game_test::RecordingHooks hooks;
    InstallGameHooks(&hooks);
    ASSERT_TRUE(settings->CreateNewUser("Ann"));
    Fresh();
    const std::string user = KS50::GetUserDirectory().c_str();
    const std::string mark = user + "/unsaved_session.dat";
    const std::string progressLost = "tell Progress not saved / The progress of your last session";
    const std::string scoresLost = "tell Progress not saved / The new scores of your last session";
    const auto startTells = [&]() {
        hooks.calls.clear();
        TellLastSessionNotSaved();
        std::string told;
        for (const std::string& call : hooks.calls) {
            told += call.rfind(progressLost, 0) == 0 ? "progress|" : call.rfind(scoresLost, 0) == 0 ? "scores|" : call;
        }
        return told;
    };
    const auto put = [&](const std::string& bytes) { std::ofstream(mark, std::ios::binary) << bytes; };

    {
        SCOPED_TRACE("the scores told in play, then the game failing as it ends");
        hooks.calls.clear();
        mkdir((user + "/score.dat.tmp").c_str(), 0700);
        GameState::Instance().AddScore(5, 0);
        EXPECT_TRUE(SaveCurrentProgress());
        ASSERT_EQ(hooks.calls.size(), 1u);
        {
            const GameEnding ending;
            const Blocked blocked(DiskPath(GetGameStateFileName(0, "")));
            EXPECT_FALSE(SaveCurrentProgress());
            KeepUnseenSaveFailures([](const KS50::str&) { return true; });
        }
        rmdir((user + "/score.dat.tmp").c_str());
        EXPECT_EQ(startTells(), "progress|");
        EXPECT_TRUE(SaveCurrentProgress());
    }
    {
        SCOPED_TRACE("the last session's notice not seen before the end");
        put("scores 28");
        EXPECT_EQ(startTells(), "scores|");
        const std::string told = hooks.calls[0];
        KeepUnseenSaveFailures([&](const KS50::str& text) { return told.find(text.c_str()) != std::string::npos; });
        EXPECT_EQ(startTells(), "scores|") << "kept for the start after";
        KeepUnseenSaveFailures([](const KS50::str&) { return false; });
        EXPECT_EQ(startTells(), "") << "seen: told once";
    }
    {
        SCOPED_TRACE("a folder at the mark's name as the game ends");
        std::filesystem::create_directories(mark + "/inside");
        {
            const GameEnding ending;
            const Blocked blocked(DiskPath(GetGameStateFileName(0, "")));
            EXPECT_FALSE(SaveCurrentProgress());
        }
        EXPECT_TRUE(std::filesystem::is_directory(mark + ".aside/inside")) << "moved aside whole";
        EXPECT_EQ(startTells(), "progress|");
        EXPECT_TRUE(SaveCurrentProgress());
        std::filesystem::remove_all(mark + ".aside");
    }
    const struct {
        const char* what;
        std::function<void()> make;
        const char* told;
        const char* why;
    } starts[] = {
        {"a folder", [&] { std::filesystem::create_directories(mark + "/inside"); }, "", nullptr},
        {"a file longer than a mark", [&] { put(std::string(65, 'x')); }, "", nullptr},
        {"a mark of 64 bytes", [&] { put("progress 28" + std::string(53, ' ')); }, "progress|", nullptr},
        {"the largest errno value", [&] { put("progress 4095"); }, "progress|", "Unknown error 4095"},
        {"one past it", [&] { put("progress 4096"); }, "progress|", "the reason could not be kept either"},
        {"a value past any int", [&] { put("progress 99999999999"); }, "progress|",
         "the reason could not be kept either"},
    };
    for (const auto& c : starts) {
        SCOPED_TRACE(c.what);
        c.make();
        EXPECT_EQ(startTells(), c.told);
        if (c.why) {
            EXPECT_NE(hooks.calls.at(0).find(c.why), std::string::npos) << hooks.calls[0];
        }
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(mark)));
        EXPECT_EQ(startTells(), "") << "once";
        std::filesystem::remove_all(mark + ".aside");
    }
    {
        SCOPED_TRACE("a mark in a folder that takes no change");
        put("progress 28");
        struct stat userMode;
        ASSERT_EQ(stat(user.c_str(), &userMode), 0);
        chmod(user.c_str(), 0555);
        {
            const TPermissionsBind bound;
            EXPECT_FALSE(TPermissionsBind::CanCreateIn(user));
            EXPECT_EQ(startTells(), "");
            EXPECT_EQ(startTells(), "") << "not at every start";
        }
        chmod(user.c_str(), userMode.st_mode & 07777);
        EXPECT_EQ(startTells(), "progress|") << "told once it can be removed";
        EXPECT_EQ(startTells(), "");
    }
}

// Players and options that the game's last write could not keep are told at
// the next start, once, with why; a mark of the game's progress, which says
// more, is not replaced by them, and they replace one of the scores.
TEST_F(FailedSaveTest, PlayersAndOptionsTheEndCouldNotKeepAreToldAtTheNextStart) {
    game_test::RecordingHooks hooks;
    InstallGameHooks(&hooks);
    ASSERT_TRUE(settings->CreateNewUser("Ann"));
    const std::string mark = std::string(KS50::GetUserDirectory().c_str()) + "/unsaved_session.dat";
    const std::string profilesLost = "tell Progress not saved / The players and options of your last session";
    const std::string progressLost = "tell Progress not saved / The progress of your last session";
    const auto startTells = [&]() {
        hooks.calls.clear();
        TellLastSessionNotSaved();
        return hooks.calls;
    };
    // A session that ends with a change the full disk did not take.
    const auto endOnAFullDisk = [&] {
        TFullDisk disk;
        disk.Fill(true);
        settings->SetUserInt("soundoff", 1, -2, true);
        hooks.calls.clear();
        Settings::Destroy();
        EXPECT_TRUE(hooks.calls.empty()) << "nothing is shown as the game ends";
        Settings::Create();
        settings = Settings::Instance();
        EXPECT_EQ(settings->GetUserInt("soundoff", 0, -2), 0) << "the change was not kept";
    };
    const std::string user = KS50::GetUserDirectory().c_str();
    const struct {
        const char* name;
        std::function<void()> before;  // a save that fails as the game ends, before the last write
        const std::string* told;
    } cases[] = {
        {"nothing else", nullptr, &profilesLost},
        {"after the scores",
         [&] {
             mkdir((user + "/score.dat.tmp").c_str(), 0700);
             GameState::Instance().AddScore(5, 0);
             SaveCurrentProgress();
             rmdir((user + "/score.dat.tmp").c_str());
         },
         &profilesLost},
        {"after the game's progress",
         [&] {
             const Blocked blocked(DiskPath(GetGameStateFileName(0, "")));
             EXPECT_FALSE(SaveCurrentProgress());
         },
         &progressLost},
        {"after the last session's progress, told at this start and not seen",
         [&] {
             std::ofstream(mark) << "progress 28";
             TellLastSessionNotSaved();
             KeepUnseenSaveFailures([](const KS50::str&) { return true; });
         },
         &progressLost},
    };
    Fresh();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) {
            const GameEnding ending;
            c.before();
        }
        endOnAFullDisk();
        const std::vector<std::string> told = startTells();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind(*c.told, 0), 0u) << told[0];
        if (c.told == &profilesLost) {
            EXPECT_NE(told[0].find(Localize("saves@dlc@why_full").c_str()), std::string::npos) << told[0];
        }
        EXPECT_TRUE(startTells().empty()) << "once";
        EXPECT_TRUE(SaveCurrentProgress());
    }
}
