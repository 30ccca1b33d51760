#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "core/files/TFile.h"
#include "core/foundation/TGameState.h"
#include "core/persist/TBwHiscores.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameSoundKit.h"
#include "engine/core/ProgressKit.h"
#include "support/FullDiskVfs.h"
#include "support/PermissionsBind.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::str;

namespace {

class SettingsTest : public game_test::GameSoundTest {
protected:
    // Resetting or deleting a profile makes a new game state and reads the
    // score table: they go with the settings, so the next test reads its own.
    void TearDown() override {
        GameState::Destroy();
        ScoreTable::Destroy();
        game_test::GameSoundTest::TearDown();
    }
    Settings& Make() {
        Settings::Create();
        return *Settings::Instance();
    }
    static std::string Text(const str& s) { return s.c_str(); }
};

// Three profiles, Ann current.
class Profiles : public SettingsTest {
protected:
    void SetUp() override {
        SettingsTest::SetUp();
        settings = &Make();
        for (const char* name : {"Emma", "Bob", "Ann"}) settings->CreateNewUser(name);
    }
    Settings* settings = nullptr;
};

}  // namespace

TEST_F(SettingsTest, ANewInstallationHasNoProfileAndDefaultVolumes) {
    Settings& settings = Make();
    EXPECT_EQ(settings.GetNumUsers(), 0);
    EXPECT_LT(settings.GetCurrentUser(), 0);
    EXPECT_EQ(Text(settings.GetCurrentUserName()), "Emma");
    EXPECT_EQ(Text(settings.GetUserIdentifier(settings.GetCurrentUser())), "default");
    settings.ApplyVolumes();
    for (int group : {0, 1, 2, 3, 5}) EXPECT_FLOAT_EQ(engine->GetVolumeUnlocked(group), 0.9f) << group;
    EXPECT_FLOAT_EQ(engine->GetVolumeUnlocked(4), 1.0f);
    EXPECT_FLOAT_EQ(settings.GetVolume(0), 0.85f);
    EXPECT_FLOAT_EQ(settings.GetVolume(4), 0.95f);
    EXPECT_FALSE(settings.IsSoundMuted());
    EXPECT_EQ(settings.SetCurrentGameMode(1), 1u);
    EXPECT_EQ(settings.SetCurrentGameMode(2), 2u);
    EXPECT_EQ(settings.GetCurrentGameMode(), 1u);
    settings.SetCurrentUser(0);
    EXPECT_LT(settings.GetCurrentUser(), 0);
}

TEST_F(SettingsTest, VolumesAreStoredAsTheSquareRootOfTheSlider) {
    Settings& settings = Make();
    settings.CreateNewUser("Ann");
    ExtendedSoundManager& manager = MakeManager();
    settings.SetVolume(1, 0.5f);
    EXPECT_EQ(settings.GetUserInt("volume_1", 0, -2), 707);
    EXPECT_FLOAT_EQ(settings.GetVolume(1), 0.707f);
    EXPECT_NEAR(settings.GetVolume(1) * settings.GetVolume(1), 0.4998f, 1e-4f);
    EXPECT_FLOAT_EQ(manager.GetVolume(1), 0.707f);
    EXPECT_FLOAT_EQ(manager.GetVolume(4), 1.0f);
    // The same slider value again changes nothing.
    manager.SetGroupVolume(1, 0.2f);
    settings.SetVolume(1, 0.5f);
    EXPECT_FLOAT_EQ(manager.GetVolume(1), 0.2f);

    settings.SetSoundMuted(true);
    EXPECT_TRUE(settings.IsSoundMuted());
    EXPECT_TRUE(manager.IsMuted());
    EXPECT_EQ(settings.GetUserInt("sound_enabled", 1, -2), 0);
}

TEST_F(SettingsTest, ToggleSoundMuteTwiceComesBack) {
    Settings& settings = Make();
    settings.CreateNewUser("Ann");
    settings.ToggleSoundMute();
    EXPECT_EQ(settings.GetUserInt("soundoff", 0, -2), 1);
    EXPECT_EQ(Text(KS50::TGameState::GetInstance()->GetState("mute")), "1");
    settings.ToggleSoundMute();
    EXPECT_EQ(settings.GetUserInt("soundoff", 0, -2), 0);
    EXPECT_FLOAT_EQ(engine->GetVolumeUnlocked(-1), 1.0f);
}

TEST_F(Profiles, ANewProfileCopiesTheCurrentOneAndBecomesCurrent) {
    EXPECT_EQ(settings->GetNumUsers(), 3);
    EXPECT_EQ(settings->GetCurrentUser(), 2);
    settings->SetUserInt("volume_3", 420, 2, true);
    settings->SetUserInt("fullscreen", 0, 2, true);
    settings->SetUserInt("soundoff", 1, 2, true);
    settings->CreateNewUser("Dan");
    EXPECT_EQ(settings->GetCurrentUser(), 3);
    EXPECT_EQ(Text(settings->GetCurrentUserName()), "Dan");
    EXPECT_EQ(Text(settings->GetUserString("user_name", "", 3)), "Dan");
    EXPECT_EQ(settings->GetUserInt("volume_3", 0, 3), 420);
    EXPECT_EQ(settings->GetUserInt("volume_4", 0, 3), 1000);
    EXPECT_EQ(settings->GetUserInt("volume_0", 0, 3), 900);
    EXPECT_EQ(settings->GetUserInt("fullscreen", 1, 3), 0);
    EXPECT_EQ(settings->GetUserInt("soundoff", 0, 3), 1);
    EXPECT_FLOAT_EQ(engine->GetVolumeUnlocked(-1), 0.0f);

    EXPECT_TRUE(settings->IsNameInUse("Bob"));
    EXPECT_TRUE(settings->IsNameInUse("bob")) << "a name in another case is the same name";
    EXPECT_FALSE(settings->IsNameInUse("Bo"));
    settings->ChangeCurrentUserName("Daniel");
    EXPECT_TRUE(settings->IsNameInUse("Daniel"));
    EXPECT_TRUE(settings->IsUserNameTaken("Dan"));
    EXPECT_TRUE(settings->IsUserNameTaken("dAN"));
    EXPECT_FALSE(settings->IsUserNameTaken("Daniel"));
    settings->SetCurrentUser(4);
    EXPECT_EQ(settings->GetCurrentUser(), 3);
}

// Each row: a name and its lower case. The ends of each range lowered and
// the letters one step past them, which stay.
TEST(UserNames, NamesAreLoweredInLatinGreekAndCyrillic) {
    const std::pair<const char*, const char*> cases[] = {
        // ASCII.
        {"AZ@[`{az", "az@[`{az"},
        // Latin-1: À to Þ, not ×; ¿ before them and ß after them are no capitals.
        {"¿ÀÖ×ØÞßàþ", "¿àö×øþßàþ"},
        // Latin Extended-A: pairs from Ā, İ to a plain i, ı and ĸ alone, pairs from
        // Ĺ to Ň, ŉ alone, pairs from Ŋ to Ŷ, Ÿ to ÿ, pairs from Ź to Ž, ſ alone.
        {"ĀāĮİıĲĶĸĹŇŉŊŶŸŹŽſ", "āāįiıĳķĸĺňŉŋŷÿźžſ"},
        // Greek: the accented capitals, Α to Ρ, Σ to Ϋ (΢ is no letter), ΐ and ά stay.
        {"ΆΈΊΌΎΏΐΑΡΤΫά", "άέίόύώΐαρτϋά"},
        // Cyrillic: Ѐ to Џ, А to Я, the pairs from Ѡ to Ҁ and on; а and ѐ stay.
        {"ЀЏАЯаѐѠҀҊӀӁӐԮ", "ѐџаяаѐѡҁҋӏӂӑԯ"},
        // Past Cyrillic (Armenian) nothing is lowered.
        {"Ա", "Ա"},
        // Sigma: σ inside a word and alone, ς where it ends one.
        {"Σ", "σ"},
        {"ΖΩΗΣ", "ζωης"},
        {"ΟΔΥΣΣΕΑΣ Ω", "οδυσσεας ω"},
        {"ΣΑΣ", "σας"},
        // Bytes of no character, and a capital A written overlong, stay.
        {"\xff\xc3" "A\xc1\x81", "\xff\xc3" "a\xc1\x81"},
    };
    for (const auto& c : cases) EXPECT_EQ(std::string(LowerCaseName(c.first).c_str()), c.second) << c.first;
}

TEST(UserNames, NamesDifferingOnlyInTheCaseOfTheirLettersAreOne) {
    struct TCase {
        const char* a;
        const char* b;
        bool same;
    };
    const TCase cases[] = {
        {"Player 1", "player 1", true},
        {"player 1", "player 1", true},
        {"player 1", "player 1 ", false},
        {"player 1", "player 2", false},
        // The ends of the letters, and one step past each.
        {"A", "a", true},
        {"Z", "z", true},
        {"@", "`", false},
        {"[", "{", false},
        // Other scripts' letters fold too; ß is no capital of s.
        {"\xc3\x89mma", "\xc3\xa9mma", true},
        {"Ζωή", "ζωή", true},
        {"ΖΩΉ", "ζωή", true},
        {"ОЛЯ", "оля", true},
        {"ß", "s", false},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(IsSameUserName(c.a, c.b), c.same) << c.a << " / " << c.b;
        EXPECT_EQ(IsSameUserName(c.b, c.a), c.same) << c.b << " / " << c.a;
    }
}

TEST_F(Profiles, TheGamesSoundFollowsThePlayerOfTheMoment) {
    ExtendedSoundManager& manager = MakeManager();
    // Ann (current, 2): muted, music at 0. Bob (1): music loud. Emma (0) as made.
    settings->SetSoundMuted(true);
    settings->SetVolume(1, 0.0f);
    settings->SetUserInt("volume_1", 1000, 1, true);
    const struct {
        const char* step;
        std::function<void()> act;
        bool muted;
        float music;
    } rows[] = {
        {"Bob chosen", [&] { settings->SetCurrentUser(1); }, false, 1.0f},
        {"Ann chosen", [&] { settings->SetCurrentUser(2); }, true, 0.0f},
        {"Dan made after Ann", [&] { settings->CreateNewUser("Dan"); }, false, 0.0f},
        {"Dan deleted: Ann again", [&] { settings->DeleteUser(3); }, true, 0.0f},
        {"Emma chosen", [&] { settings->SetCurrentUser(0); }, false, 0.9f},
    };
    for (const auto& row : rows) {
        row.act();
        EXPECT_EQ(manager.IsMuted(), row.muted) << row.step;
        EXPECT_EQ(manager.IsMuted(), settings->IsSoundMuted()) << row.step;
        EXPECT_FLOAT_EQ(manager.GetVolume(1), row.music) << row.step;
        EXPECT_FLOAT_EQ(manager.GetVolume(1), settings->GetVolume(1)) << row.step;
    }
}

TEST_F(Profiles, IdentifiersNeverRepeatAndNameNoExistingSaveFile) {
    std::set<std::string> ids;
    for (int i = 0; i < 3; ++i) ids.insert(Text(settings->GetUserIdentifier(i)));
    EXPECT_EQ(ids.size(), 3u);
    // Save files of the coming seconds already exist.
    const long long now = static_cast<long long>(std::time(nullptr));
    std::set<std::string> taken;
    for (long long id = now; id < now + 10; ++id) {
        taken.insert(std::to_string(id));
        KS50::TFile file;
        ASSERT_TRUE(file.Open(str::sprintf("user:gamestate_%lld.dat", id), KS50::kFileWrite));
        file.Write("x", 1);
    }
    settings->ResetCurrentUserProgress();
    EXPECT_EQ(settings->GetNumUsers(), 3);
    EXPECT_EQ(Text(settings->GetCurrentUserName()), "Ann");
    const std::string fresh = Text(settings->GetUserIdentifier(2));
    EXPECT_EQ(ids.count(fresh), 0u);
    EXPECT_EQ(taken.count(fresh), 0u);
}

TEST_F(Profiles, DeletingMovesTheCurrentProfileAndIgnoresMissingOnes) {
    KS50::TBwHiscores& hiscores = settings->GetHiscores();
    hiscores.Medals()["Emma"].medals.push_back(KS50::TBwMedal{"gold", "game", "story", "", false});
    ASSERT_TRUE(hiscores.Save());
    for (int index : {7, 3, -1, -2}) {
        settings->DeleteUser(index);
        EXPECT_EQ(settings->GetNumUsers(), 3) << index;
        EXPECT_EQ(settings->GetCurrentUser(), 2) << index;
    }
    EXPECT_EQ(hiscores.Medals().count("Emma"), 1u);

    settings->SetCurrentUser(0);
    settings->DeleteUser(0);
    EXPECT_EQ(settings->GetNumUsers(), 2);
    EXPECT_EQ(settings->GetCurrentUser(), 1);
    EXPECT_EQ(Text(settings->GetCurrentUserName()), "Ann");
    EXPECT_EQ(hiscores.Medals().count("Emma"), 0u);
    settings->DeleteUser(1);
    settings->DeleteUser(0);
    EXPECT_EQ(settings->GetNumUsers(), 0);
    EXPECT_EQ(settings->GetCurrentUser(), -1);
}

TEST_F(SettingsTest, DisplaySwitchesStoreTheirKeys) {
    Settings& settings = Make();
    settings.ApplyDisplaySettings();
    EXPECT_EQ(display.asked.width, 1024);
    EXPECT_EQ(display.asked.height, 768);
    EXPECT_TRUE(display.asked.fullScreen);
    EXPECT_FALSE(display.asked.letterbox);
    EXPECT_TRUE(settings.IsFullScreen());

    EXPECT_TRUE(settings.ToggleFullScreen());
    EXPECT_FALSE(settings.IsFullScreen());
    EXPECT_EQ(settings.GetUserInt("fullscreen", 7, -1), 0);
    settings.ApplyDisplaySettings();
    EXPECT_FALSE(display.asked.fullScreen);
    EXPECT_TRUE(settings.ToggleLetterbox());
    EXPECT_EQ(settings.GetUserInt("letterbox", 7, -1), 1);
    EXPECT_TRUE(display.current.letterbox);

    const int changes = display.modeChanges;
    settings.SetFullScreen(false);
    EXPECT_EQ(display.modeChanges, changes);
    display.refuseFullScreen = true;
    EXPECT_FALSE(settings.ToggleFullScreen());
    EXPECT_EQ(settings.GetUserInt("fullscreen", 7, -1), 0);
    display.current.fullScreen = true;
    settings.StoreFullScreenState();
    EXPECT_EQ(settings.GetUserInt("fullscreen", 7, -1), 1);
}

TEST_F(SettingsTest, ThePauseStillsTheGameSounds) {
    Settings& settings = Make();
    ExtendedSoundManager& manager = MakeManager();
    ExtendedSoundInstance::Ptr hum = PlaySoundFromDatabase("hum", true, 1.0f, 0, 100);
    FireSimpleEvent(settings.GetPausedEvent());
    Run(300);
    EXPECT_FLOAT_EQ(hum->GetAppliedVolume(), 0.0f);
    FireSimpleEvent(settings.GetResumedEvent());
    Frame();
    EXPECT_NEAR(hum->GetAppliedVolume(), 0.85f * 0.3f, 1e-5f);
    EXPECT_FALSE(manager.IsSuspended());
}

namespace {

// A damaged preferences database over a user folder that still holds save files.
class DamagedProfilesTest : public game_test::ProgressTest {
protected:
    void SetUp() override {
        game_test::ProgressTest::SetUp();
        Settings::Destroy();
        InstallGameHooks(&hooks);
    }
    void Reopen() {
        Settings::Create();
        settings = Settings::Instance();
    }
    // The user folder, emptied with no settings open on it.
    std::filesystem::path EmptyUserFolder() {
        Settings::Destroy();
        const std::filesystem::path folder =
            std::filesystem::path(DiskPath("user:prefsdb.dat")).parent_path();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        return folder;
    }
    static std::string Text(const str& s) { return s.c_str(); }
    const std::string kTold = "tell saves@ttl@damaged / ";
    game_test::RecordingHooks hooks;
};

}  // namespace

TEST_F(DamagedProfilesTest, ProfilesWithSurvivingSavesAreListedAgainAndThePlayerIsTold) {
    WriteUserFile("user:prefsdb.dat", std::string(3000, 'x'));
    for (const char* file : {"user:gamestate_1700000200.dat", "user:gamestate_1700000100.dat",
                             "user:gamestate_chapter_1700000300.dat", "user:gamestate_default.dat",
                             "user:gamestate_12ab.dat", "user:lostate_1700000400.dat"}) {
        WriteUserFile(file, "x");
    }
    // The older identifier was played last.
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(DiskPath("user:gamestate_1700000200.dat"), now - std::chrono::hours(2));
    std::filesystem::last_write_time(DiskPath("user:gamestate_1700000100.dat"), now - std::chrono::hours(1));
    Reopen();
    ASSERT_EQ(settings->GetNumUsers(), 2);
    EXPECT_EQ(Text(settings->GetUserIdentifier(0)), "1700000100");
    EXPECT_EQ(Text(settings->GetUserIdentifier(1)), "1700000200");
    EXPECT_EQ(Text(settings->GetUserName(1)), Text(Localize("saves@nll@recovered_name", "2")));
    EXPECT_EQ(settings->GetCurrentUser(), 0);
    EXPECT_EQ(hooks.calls, std::vector<std::string>{kTold + "saves@dlc@profiles_found"});
    EXPECT_EQ(ReadUserFile("user:prefsdb.dat.damaged"), std::string(3000, 'x'));

    // The fresh database keeps them; nothing more is told.
    hooks.calls.clear();
    Reopen();
    EXPECT_EQ(settings->GetNumUsers(), 2);
    EXPECT_EQ(Text(settings->GetUserIdentifier(1)), "1700000200");
    EXPECT_TRUE(hooks.calls.empty());
}

// What a first start killed in the database's first commit leaves never held
// a player, and a folder without the database is a first start; an empty file
// or none beside a player's saves, or beside a file set aside before, is a
// list of players lost.
TEST_F(DamagedProfilesTest, AnEmptyOrMissingDatabaseIsAFreshStartUnlessAPlayersDataLiesBesideIt) {
    struct TCase {
        const char* name;
        const char* database;             // null: none
        const char* journal;
        std::vector<const char*> beside;  // files in the folder with the database
        const char* told;                 // empty: a fresh start, nothing told
        int users;
        const char* aside;                // where the empty file is kept, or null
    };
    const char* const kFound = "saves@ttl@damaged / saves@dlc@profiles_found";
    const char* const kLost = "saves@ttl@damaged / saves@dlc@profiles_lost";
    const std::vector<const char*> twoSaves = {"user:gamestate_1700000100.dat", "user:gamestate_1700000200.dat"};
    const TCase cases[] = {
        {"empty, alone", "", "", {}, "", 0, nullptr},
        {"empty, with its journal", "", "-journal", {}, "", 0, nullptr},
        {"empty, with a write-ahead log", "", "-wal", {}, "", 0, nullptr},
        {"empty, beside two players' saves", "", "", twoSaves, kFound, 2, "user:prefsdb.dat.damaged"},
        {"empty, with its journal beside a file set aside", "", "-journal", {"user:prefsdb.dat.damaged"}, kLost, 0,
         "user:prefsdb.dat.damaged-2"},
        {"empty, beside a file set aside second", "", "", {"user:prefsdb.dat.damaged-2"}, kLost, 0,
         "user:prefsdb.dat.damaged"},
        {"missing, alone", nullptr, "", {}, "", 0, nullptr},
        {"missing, beside two players' saves", nullptr, "", twoSaves,
         "saves@ttl@missing / saves@dlc@profiles_missing_found", 2, nullptr},
        {"missing, beside a file set aside", nullptr, "", {"user:prefsdb.dat.damaged"},
         "saves@ttl@missing / saves@dlc@profiles_missing", 0, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder = EmptyUserFolder();
        if (c.database) WriteUserFile("user:prefsdb.dat", c.database);
        if (*c.journal) WriteUserFile(str("user:prefsdb.dat") + c.journal, std::string(512, '\x01'));
        for (const char* file : c.beside) WriteUserFile(file, "x");
        hooks.calls.clear();
        Reopen();
        EXPECT_EQ(settings->GetNumUsers(), c.users);
        if (*c.told) {
            EXPECT_EQ(hooks.calls, std::vector<std::string>{std::string("tell ") + c.told});
            if (c.aside) {
                EXPECT_EQ(ReadUserFile(c.aside), "") << "the empty file is kept aside";
            }
        } else {
            EXPECT_TRUE(hooks.calls.empty());
        }
        settings->CreateNewUser("Ann");
        hooks.calls.clear();
        Reopen();
        EXPECT_EQ(Text(settings->GetCurrentUserName()), "Ann");
        EXPECT_EQ(settings->GetNumUsers(), c.users + 1);
        EXPECT_TRUE(hooks.calls.empty());
        if (*c.told) continue;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(name == "prefsdb.dat" || name.rfind("prefsdb.dat", 0) != 0)
                << name << " beside the database";
        }
    }
}

// Another player's list found in the database's place once no screen can show
// a notice (the game is ending) is kept aside as it is found while the game
// runs, and the next start tells the player, once.
TEST_F(DamagedProfilesTest, AListReplacedAsTheGameEndsIsToldAtTheNextStart) {
    const std::filesystem::path others =
        std::filesystem::path(DiskPath("user:prefsdb.dat")).parent_path().parent_path() / "others.dat";
    EmptyUserFolder();
    Reopen();
    settings->CreateNewUser("carl");
    Settings::Destroy();
    std::filesystem::copy_file(DiskPath("user:prefsdb.dat"), others, std::filesystem::copy_options::overwrite_existing);
    for (bool byTheEndsCommit : {false, true}) {
        SCOPED_TRACE(byTheEndsCommit ? "found by the end's own commit" : "found by a commit as the game ends");
        EmptyUserFolder();
        Reopen();
        settings->CreateNewUser("Ann");
        std::filesystem::copy_file(others, DiskPath("user:prefsdb.dat") + ".next");
        std::filesystem::rename(DiskPath("user:prefsdb.dat") + ".next", DiskPath("user:prefsdb.dat"));
        hooks.calls.clear();
        if (!byTheEndsCommit) {
            SetEarlyQuit(true);
            settings->SetUserInt("soundoff", 1, -2, true);
            SetEarlyQuit(false);
        }
        Settings::Destroy();
        EXPECT_TRUE(hooks.calls.empty());
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            hooks.calls.clear();
            Reopen();
            ASSERT_EQ(settings->GetNumUsers(), 1);
            EXPECT_EQ(Text(settings->GetUserName(0)), "Ann");
            EXPECT_EQ(hooks.calls, start == 1 ? std::vector<std::string>{"tell saves@ttl@replaced / "
                                                                         "saves@dlc@profiles_replaced"}
                                              : std::vector<std::string>{});
            Settings::Destroy();
        }
        EXPECT_EQ(ReadUserFile("user:prefsdb.dat.damaged"), ReadFixture(others.string()));
    }
    std::filesystem::remove(others);
}

TEST_F(DamagedProfilesTest, NoMoreProfilesComeBackThanThePlayersDialogShowsAndTheLatestComesFirst) {
    const auto now = std::filesystem::file_time_type::clock::now();
    for (int files : {10, 11}) {
        SCOPED_TRACE(files);
        EmptyUserFolder();
        WriteUserFile("user:prefsdb.dat", std::string(3000, 'x'));
        // Identifier 1700000000 + k was last written k hours ago: the oldest profile was played last.
        for (int k = 0; k < files; ++k) {
            const str name = str::sprintf("user:gamestate_%d.dat", 1700000000 + k);
            WriteUserFile(name, "x");
            std::filesystem::last_write_time(DiskPath(name), now - std::chrono::hours(k));
        }
        hooks.calls.clear();
        Reopen();
        ASSERT_EQ(settings->GetNumUsers(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ(Text(settings->GetUserIdentifier(i)), std::to_string(1700000000 + i));
        EXPECT_EQ(settings->GetCurrentUser(), 0);
        EXPECT_EQ(Text(settings->GetCurrentUserName()), Text(Localize("saves@nll@recovered_name", "1")));
        EXPECT_EQ(hooks.calls, std::vector<std::string>{kTold + "saves@dlc@profiles_found"});
    }
}

TEST_F(DamagedProfilesTest, ADeletedProfileOrAGameStartedOverLeavesNoSavesToComeBack) {
    Reopen();
    for (const char* name : {"Emma", "Bob", "Ann"}) settings->CreateNewUser(name);
    std::vector<str> ids;
    for (int i = 0; i < 3; ++i) ids.push_back(settings->GetUserIdentifier(i));
    // Every file named by each identifier, a safe save's left-over among them,
    // and a named save the player asked for.
    for (const str& id : ids) {
        for (const str& name : GetProfileStateFileNames(id)) {
            WriteUserFile(name, "x");
            WriteUserFile(name + ".tmp", "x");
        }
        WriteUserFile(str("user:saves/mine#gamestate_") + id + ".dat", "x");
    }
    ASSERT_EQ(GetProfileStateFileNames(ids[1]).size(), 6u);
    const auto files = [this](const str& id) {
        int present = 0;
        for (const str& name : GetProfileStateFileNames(id))
            present +=
                std::filesystem::exists(DiskPath(name)) + std::filesystem::exists(DiskPath(name + ".tmp"));
        return present;
    };

    settings->SetCurrentUser(1);
    settings->DeleteUser(1);
    EXPECT_EQ(files(ids[1]), 0);
    EXPECT_EQ(files(ids[0]), 12);
    EXPECT_TRUE(std::filesystem::exists(DiskPath(str("user:saves/mine#gamestate_") + ids[1] + ".dat")));

    settings->SetCurrentUser(1);
    ASSERT_EQ(Text(settings->GetCurrentUserName()), "Ann");
    settings->ResetCurrentUserProgress();
    const str restarted = settings->GetUserIdentifier(1);
    EXPECT_EQ(files(ids[2]), 0);
    EXPECT_TRUE(std::filesystem::exists(DiskPath(str("user:gamestate_") + restarted + ".dat")));

    Settings::Destroy();
    WriteUserFile("user:prefsdb.dat", std::string(3000, 'x'));
    hooks.calls.clear();
    Reopen();
    std::set<std::string> back;
    for (int i = 0; i < settings->GetNumUsers(); ++i) back.insert(Text(settings->GetUserIdentifier(i)));
    EXPECT_EQ(back, (std::set<std::string>{Text(ids[0]), Text(restarted)}));
}

TEST_F(DamagedProfilesTest, DeletingRemovesOnlyFilesThatAreTheProfilesAlone) {
    Reopen();
    settings->CreateNewUser("Emma");
    settings->CreateNewUser("Bob");
    WriteUserFile("user:gamestate_default.dat", "x");
    const str shared = settings->GetUserIdentifier(0);
    WriteUserFile(str("user:gamestate_") + shared + ".dat", "x");
    // Identifiers a damaged or edited database may hold: none names files to delete.
    for (const char* identifier : {"default", "../prefsdb", "12ab", ""}) {
        SCOPED_TRACE(identifier);
        EXPECT_TRUE(GetProfileStateFileNames(identifier).empty());
        settings->CreateNewUser("Cy");
        settings->SetUserString("useridentificator", identifier, 2, true);
        settings->DeleteUser(2);
        EXPECT_TRUE(std::filesystem::exists(DiskPath("user:gamestate_default.dat")));
        EXPECT_TRUE(std::filesystem::exists(DiskPath("user:prefsdb.dat")));
    }
    // Two profiles with one identifier: the files stay with the one left.
    settings->SetUserString("useridentificator", shared, 1, true);
    settings->DeleteUser(1);
    EXPECT_TRUE(std::filesystem::exists(DiskPath(str("user:gamestate_") + shared + ".dat")));
}

// What can stand where the database should be, seen from the game: the
// profiles come back from their saves whenever the database's own are lost,
// and the player is told at each start what became of them; a folder or
// disk that takes no writes is told when a change cannot be written.
TEST_F(DamagedProfilesTest, ADatabaseThatCannotBeUsedListsTheProfilesFromTheirSavesAndTellsThePlayerOnce) {
    const std::string garbage(3000, 'x');
    const auto takeAsideNames = [this] {
        WriteUserFile("user:prefsdb.dat.damaged", "older");
        for (int n = 2; n <= 20; ++n) WriteUserFile(str::sprintf("user:prefsdb.dat.damaged-%d", n), "older");
    };
    using TTold = std::vector<std::string>;
    struct TCase {
        const char* name;
        std::function<void()> place;
        bool readOnlyFolder;
        bool fullDisk;
        TTold told;       // the captions and texts at the first start
        TTold toldAgain;  // at the second, after the first made a profile
        bool kept;        // the profile made in the first session is kept
    };
    const std::string found = Text(Localize("saves@nll@recovered_name", "1"));
    const std::string notWritten = "saves@ttl@not_kept / saves@dlc@profiles_change_not_kept";
    const TCase cases[] = {
        {"a folder in place of the database",
         [this] {
             std::filesystem::remove(DiskPath("user:prefsdb.dat"));
             std::filesystem::create_directories(DiskPath("user:prefsdb.dat") + "/inside");
         },
         false,
         false,
         {"saves@ttl@set_aside / saves@dlc@profiles_in_the_way_found"},
         {},
         true},
        {"an unreadable database",
         [&] {
             WriteUserFile("user:prefsdb.dat", garbage);
             chmod(DiskPath("user:prefsdb.dat").c_str(), 0);
         },
         false,
         false,
         {"saves@ttl@damaged / saves@dlc@profiles_found"},
         {},
         true},
        // The oldest file kept aside gives way.
        {"a damaged database and every aside name taken",
         [&] {
             WriteUserFile("user:prefsdb.dat", garbage);
             takeAsideNames();
         },
         false,
         false,
         {"saves@ttl@damaged / saves@dlc@profiles_found"},
         {},
         true},
        // Nothing can be moved aside: the session is in memory.
        {"a damaged database in a read-only folder",
         [&] { WriteUserFile("user:prefsdb.dat", garbage); },
         true,
         false,
         {"saves@ttl@damaged / saves@dlc@profiles_not_kept_found"},
         {"saves@ttl@damaged / saves@dlc@profiles_not_kept_found"},
         false},
        // Set aside, then the new list finds no room: at the next start it is missing.
        {"a damaged database on a full disk",
         [&] { WriteUserFile("user:prefsdb.dat", garbage); },
         false,
         true,
         {"saves@ttl@damaged / saves@dlc@profiles_found", notWritten},
         {"saves@ttl@missing / saves@dlc@profiles_missing_found", notWritten},
         false},
        {"a database in a read-only folder", [] {}, true, false, {}, {}, false},
        {"a database on a full disk", [] {}, false, true, {}, {}, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path folder =
            std::filesystem::path(DiskPath("user:prefsdb.dat")).parent_path();
        chmod(folder.c_str(), 0700);
        Settings::Destroy();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // Ann, with her saved game.
        Reopen();
        settings->CreateNewUser("Ann");
        WriteUserFile(GetGameStateFileName(0, str()), "x");
        Settings::Destroy();
        c.place();
        if (c.readOnlyFolder) {
            ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
        }
        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE(start);
            hooks.calls.clear();
            TPermissionsBind bind;
            if (c.readOnlyFolder) {
                ASSERT_FALSE(TPermissionsBind::CanCreateIn(folder.string())) << "the folder takes writes";
            }
            TFullDisk disk;
            disk.Fill(c.fullDisk);
            Reopen();
            std::vector<std::string> names;
            for (int i = 0; i < settings->GetNumUsers(); ++i) names.push_back(Text(settings->GetUserName(i)));
            const bool lost = !c.told.empty() && c.told.front().find("profiles_") != std::string::npos &&
                              c.told.front().find("change") == std::string::npos;
            std::vector<std::string> expected;
            for (const std::string& told : start == 1 ? c.told : c.toldAgain)
                expected.push_back("tell " + told);
            EXPECT_EQ(hooks.calls, expected);
            if (start == 1 || !c.kept) {
                EXPECT_EQ(names, std::vector<std::string>{lost ? found : std::string("Ann")});
            } else {
                EXPECT_EQ(names, (std::vector<std::string>{lost ? found : std::string("Ann"), "Bea"}));
            }
            if (start == 1) {
                EXPECT_EQ(settings->GetCurrentUser(), 0);
            }
            // A profile made in the session stays only where the database is kept.
            settings->CreateNewUser("Bea");
            Settings::Destroy();
        }
        chmod(folder.c_str(), 0700);
    }
}
