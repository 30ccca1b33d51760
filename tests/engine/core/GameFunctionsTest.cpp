/*
 * Checks the functions the game offers its Lua scripts, along with the C++ calls behind them:
 * profiles, saved games, text heights, windows, action sounds and the log file. Eval runs a Lua
 * expression and gives its result back as text, while the recording hooks note what the functions
 * ask of the rest of the game. Settings, GameState and ScoreTable are singletons backed by files
 * in the user folder, so tests destroy and create them again to see what was really kept. After
 * Settings is created again, the fixture's settings pointer has to be fetched again too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <lua.hpp>
#include <memory>
#include <string>

#include "core/files/SafeSave.h"
#include "core/foundation/LogLine.h"
#include "core/lua/TScript.h"
#include "core/persist/TBwHiscores.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindow.h"
#include "engine/core/Events.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/ProgressKit.h"
#include "support/FullDiskVfs.h"

using namespace lantern_works;
using KS50::str;

namespace {

// Counts the profile changes it hears of, so a test can tell one event from two.
class ProfileEvents {
public:
    void OnChanged() { ++changes; }
    int changes = 0;
};

class GameFunctions : public game_test::ProgressTest {
protected:
    void SetUp() override {
        ProgressTest::SetUp();
        RegisterGameFunctions();
        // Off by default: tests that need live location logic switch it on themselves.
        hooks.logic = false;
        // The hooks are handed over by address, so they are a member that lasts as long as the
        // test.
        InstallGameHooks(&hooks);
    }
    bool UserFileExists(const str& name) { return std::filesystem::exists(DiskPath(name)); }
    std::vector<std::string> Scores() {
        // Dropping the table first makes the names come from a newly built one, not from what was
        // left in memory.
        ScoreTable::Destroy();
        std::vector<std::string> names;
        for (const ScoreEntry& entry : ScoreTable::Instance().GetEntries()) names.push_back(entry.name.c_str());
        return names;
    }

    game_test::RecordingHooks hooks;
};

}  // namespace

TEST_F(GameFunctions, SixteenGlobalsAreBound) {
    for (const char* name : {"EarlyQuit", "StartFadeout", "ceil", "move_to_front", "set_cursor_visible",
                             "refresh_cursor_settings", "GetRequesterTextHeight", "GetRequesterLocalizedTextHeight",
                             "NewProfileDialogOK", "NewProfileDialogCancel", "NewProfileDialogOKStartGame",
                             "FileExists", "PlayActionSound", "SaveBugReport", "SaveGame", "SkipCurrentTopMinigame"}) {
        EXPECT_EQ(Eval(std::string("type(") + name + ")"), "function") << name;
    }
    // The scripts name a player as the game keeps her name.
    EXPECT_EQ(Eval("LowerCaseName('ΖΩΉ Ann')"), "ζωή ann");
    EXPECT_EQ(Eval("ceil(1.2)"), "2");
    // Rounds up, not away from zero: -1.5 gives -1 and not -2.
    EXPECT_EQ(Eval("ceil(-1.5)"), "-1");
    EXPECT_EQ(Eval("EarlyQuit()"), "false");
    EXPECT_EQ(Eval("FileExists('scripts/common_sounds.lua')"), "true");
    EXPECT_EQ(Eval("FileExists('scripts/none.lua')"), "false");
    // The second function runs only because the first returns nil, so one expression checks both.
    EXPECT_EQ(Eval("set_cursor_visible(false) or refresh_cursor_settings()"), "nil");
    SkipCurrentTopMinigame();
    // The parentheses cut the call to exactly one value, so a function that returns nothing reads
    // as nil.
    EXPECT_EQ(Eval("(SkipCurrentTopMinigame())"), "nil");
    // One "skip" from the direct C++ call and one from the script: both reach the same hook.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"skip", "skip"}));
}

TEST_F(GameFunctions, FadeoutRequestsLastUntilCleared) {
    EXPECT_FALSE(IsFadeoutRequested());
    Eval("StartFadeout()");
    EXPECT_TRUE(IsFadeoutRequested());
    // Asked twice, because reading the request must not use it up.
    EXPECT_TRUE(IsFadeoutRequested());
    ClearFadeoutRequest();
    EXPECT_FALSE(IsFadeoutRequested());
}

TEST_F(GameFunctions, TextHeightsOfOutOfRangeNumbersStayInRange) {
    settings->ApplyDisplaySettings();
    // Sizes and boxes far beyond any screen, and a pad that would make the height negative.
    for (const char* call :
         {"GetRequesterTextHeight('W', 1e9, -1e9, 0, '', 1e9)",
          "GetRequesterTextHeight('W<br>W<br>W', 300, 200, 12, '', -2e9)",
          "GetRequesterTextHeight('<font size=\"999999999999\">W<br>W<br>W<br>W', 300, 200, 0, '', 20)",
          "GetRequesterTextHeight('a<br pad=\"-2000000000\">b', 300, 200, 0, '', 20)"}) {
        const double height = std::stod(Eval(call));
        EXPECT_GE(height, 0) << call;
        // 1 << 30 is 1073741824, which still fits a signed 32-bit int with room to spare.
        EXPECT_LE(height, 1 << 30) << call;
    }
    // The pad outweighs the height of the text, and the result stops at exactly 0.
    EXPECT_EQ(Eval("GetRequesterTextHeight('a<br pad=\"-2000000000\">b', 300, 200, 0, '', 20)"), "0");
}

TEST_F(GameFunctions, TextHeightsAndMoveToFront) {
    settings->ApplyDisplaySettings();
    const std::string one = Eval("GetRequesterTextHeight('line', 300, 200, 0, '', 20)");
    // The doubled backslash leaves \n for Lua to read, so the text holds a real line break.
    const std::string two = Eval("GetRequesterTextHeight('line\\nline', 300, 200, 0, '', 20)");
    ASSERT_GT(std::stoi(one), 0);
    // Exactly double: the first line carries no extra height of its own.
    EXPECT_EQ(std::stoi(two), 2 * std::stoi(one));
    EXPECT_EQ(Eval("GetRequesterLocalizedTextHeight('line\\nline', 300, 200, 0, '', 20)"), two);

    KS50::TModalWindow* top = new KS50::TModalWindow();
    windowManager->PushModal(top);
    KS50::TWindow* box = new KS50::TWindow();
    box->SetName("box");
    top->AddChild(box, false);
    KS50::TWindow* under = new KS50::TWindow();
    under->SetName("under");
    box->AddChild(under, false);
    KS50::TWindow* above = new KS50::TWindow();
    above->SetName("above");
    box->AddChild(above, false);
    // Children are added at the front here, so "under" really has to move in the next step.
    ASSERT_EQ(box->GetChildren().front(), above);
    Eval("move_to_front('under')");
    // The first child draws last.
    EXPECT_EQ(box->GetChildren().front(), under);
    Eval("move_to_front('nobody')");
    // A name that no window has leaves the order as it was.
    EXPECT_EQ(box->GetChildren().front(), under);
}

TEST_F(GameFunctions, ThePauseWindowOpensFromItsScript) {
    Put("scripts/window/pause_window.lua",
        game_test::ReadFixture(KS50_TEST_DIR "/fixtures/scripts/window/pause_window.lua"));
    settings->ApplyDisplaySettings();
    script->DoLuaString("return function() while true do WaitForMessage() end end");
    OpenPauseWindow(true);
    EXPECT_TRUE(IsPauseWindowVisible());
    KS50::TModalWindow* top = windowManager->GetTopModalWindow();
    ASSERT_TRUE(top);
    EXPECT_EQ(std::string(top->GetName().c_str()), "pause");
    EXPECT_EQ(Eval("gPauseShown"), "true");
    // The same call with false takes the window away again.
    OpenPauseWindow(false);
    EXPECT_FALSE(IsPauseWindowVisible());
}

TEST_F(GameFunctions, NewProfilesAreKeptInLowerCaseAndRefusedWhenTaken) {
    // The answers are 0 for a profile made, 1 for an empty name and 2 for a name already taken; a
    // later test also meets 3, for a profile that could not be kept.
    EXPECT_EQ(Eval("NewProfileDialogOK('')"), "1");
    EXPECT_EQ(Eval("NewProfileDialogOK('Ann')"), "0");
    // The new profile becomes the current one at once, under its lowered name.
    EXPECT_EQ(std::string(settings->GetCurrentUserName().c_str()), "ann");
    EXPECT_EQ(hooks.calls.back(), "profiles button");
    // Lowered to "ann" before the comparison, so it meets the first profile.
    EXPECT_EQ(Eval("NewProfileDialogOK('ANN')"), "2");
    EXPECT_EQ(Eval("NewProfileDialogOK('bob')"), "0");
    // Ann and bob: the refused names left no profile behind.
    EXPECT_EQ(settings->GetNumUsers(), 2);
    // Greek capitals are lowered as well: one player, kept in lower case.
    EXPECT_EQ(Eval("NewProfileDialogOK('ΖΩΉ')"), "0");
    EXPECT_EQ(std::string(settings->GetCurrentUserName().c_str()), "ζωή");
    EXPECT_EQ(Eval("NewProfileDialogOK('Ζωή')"), "2");
    EXPECT_EQ(settings->GetNumUsers(), 3);
}

// Cancel on the first name makes the default player, and the menu names her at once.
TEST_F(GameFunctions, CancelMakesTheDefaultPlayerAndTheMenuNamesHer) {
    hooks.calls.clear();
    Eval("NewProfileDialogCancel()");
    ASSERT_EQ(settings->GetNumUsers(), 1);
    // The default name keeps its capital, unlike names that are typed in.
    EXPECT_EQ(std::string(settings->GetCurrentUserName().c_str()), "Emma");
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"profiles button"});
    // With a player there already, Cancel makes nobody.
    Eval("NewProfileDialogCancel()");
    EXPECT_EQ(settings->GetNumUsers(), 1);
}

// The first player named replaces the default one only while she holds nothing
// a player would lose: otherwise she stays beside the new one, saves and all.
TEST_F(GameFunctions, TheDefaultPlayerGivesWayOnlyWhenSheHoldsNothing) {
    // play gives the default player something to hold, with id being the part of her file names
    // that is her own; replaced says whether the new profile should take her place.
    struct TCase {
        const char* name;
        std::function<void(GameState&, const std::string& id)> play;
        bool replaced;
        // Players made before the new one, after her.
        std::vector<const char*> others = {};
    };
    // Builds a scene log with one entry: a count, the length of the name, the name with its
    // closing zero, and the state, with numbers as four bytes, lowest first. For "room_door" and 2
    // that is 4 + 4 + 10 + 4 = 22 bytes.
    const auto entry = [](const std::string& name, uint32_t state) {
        std::string bytes(4, '\0');
        const auto u32 = [&bytes](uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes += char((v >> (8 * i)) & 0xFF);
        };
        // Sets the lowest byte of the count, so the four bytes read as 1.
        bytes[0] = 1;
        // The length includes the closing zero: 10 for the nine letters of "room_door".
        u32(uint32_t(name.size() + 1));
        bytes += name;
        bytes += '\0';
        u32(state);
        return bytes;
    };
    const TCase cases[] = {
        // Saved on the menu: where the screens stood is no play.
        {"nothing saved but the menu's place",
         [](GameState& s, const std::string&) {
             s.SetCurrentLocation("menu");
             s.SetAnimationState("play_button_anim", 1, 0.5f);
             s.SetLogicalStateStamp(7);
         },
         true},
        {"a search started",
         [](GameState& s, const std::string&) {
             s.SetRoundItems("sample_room", {"vase", "chest"});
         },
         false},
        {"a scene's state changed",
         [this, entry](GameState&, const std::string& id) {
             // Written straight to disk, because the state of the scenes has a file apart from
             // GameState's.
             WriteUserFile(str(("user:" + id + "_lostate.dat").c_str()), entry("room_door", 2));
         },
         false},
        {"an empty scene log",
         [this](GameState&, const std::string& id) {
             // Four zero bytes are a count of 0: the file exists but holds no entry.
             WriteUserFile(str(("user:" + id + "_lostate.dat").c_str()), std::string(4, '\0'));
         },
         true},
        {"a point scored", [](GameState& s, const std::string&) { s.AddScore(1, 0); }, false},
        {"only the opening watched",
         [](GameState& s, const std::string&) { s.MarkVisited(s.GetLocationIndex("cutscene1")); }, false},
        {"a hint used", [](GameState& s, const std::string&) { s.SetHints(2); }, false},
        {"the chapter's snapshot alone holds play",
         [](GameState& s, const std::string&) {
             // The points go into the snapshot and are then taken back, so the running game shows
             // 0 while the snapshot still has 10. Looking at the score alone would miss it.
             s.AddScore(10, 0);
             s.Save(1);
             s.SubtractScore(10, 0);
         },
         false},
        {"a snapshot cut short",
         [this](GameState&, const std::string& id) {
             // Three bytes cannot even hold one four-byte number. A snapshot that cannot be read
             // counts as something to lose, so she stays.
             WriteUserFile(str(("user:gamestate_chapter_" + id + ".dat").c_str()), std::string(3, '\0'));
         },
         false},
        {"a medal",
         [this](GameState&, const std::string&) {
             // Medals are filed under the player's name, not under her identifier.
             settings->GetHiscores().Medals()["Emma"].medals.push_back(
                 KS50::TBwMedal{"gold", "game", "", "", false});
         },
         false},
        {"the sound muted", [this](GameState&, const std::string&) { settings->SetSoundMuted(true); }, false},
        // The new player takes her volumes over.
        {"the music turned down", [this](GameState&, const std::string&) { settings->SetVolume(1, 0.25f); },
         true},
        // Two players after: the edge of the replacement; three: she stays.
        {"a player besides her, with nothing", [](GameState&, const std::string&) {}, false, {"cid"}},
    };
    const std::string folder = std::filesystem::path(DiskPath("user:prefsdb.dat")).parent_path();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The singletons go before the folder is emptied, or what they hold in memory would
        // outlive the files and reach the next case.
        GameState::Destroy();
        ScoreTable::Destroy();
        Settings::Destroy();
        for (const auto& file : std::filesystem::directory_iterator(folder))
            std::filesystem::remove_all(file.path());
        Settings::Create();
        settings = Settings::Instance();
        // Makes Emma, who is then user 0.
        Eval("NewProfileDialogCancel()");
        for (const char* other : c.others) {
            settings->CreateNewUser(other);
            // Goes back to Emma, so that what play does lands on her and not on the profile just
            // made.
            settings->SetCurrentUser(0);
        }
        // Taken now, because after a replacement index 0 belongs to somebody else.
        const std::string id = settings->GetUserIdentifier(0).c_str();
        GameState::Create(0);
        c.play(GameState::Instance(), id);
        // Read after play: 1 for the scored point, but 0 for the snapshot case, where the points
        // were taken back.
        const int32_t score = GameState::Instance().GetScore();
        const float music = settings->GetVolume(1);

        ASSERT_EQ(Eval("NewProfileDialogOK('Ann')"), "0");
        std::vector<std::string> names;
        for (int i = 0; i < settings->GetNumUsers(); ++i) names.push_back(settings->GetUserName(i).c_str());
        std::vector<std::string> expected;
        // The new profile comes last, after whoever stays: the last case gives Emma, cid, ann.
        if (!c.replaced) expected.push_back("Emma");
        expected.insert(expected.end(), c.others.begin(), c.others.end());
        expected.push_back("ann");
        EXPECT_EQ(names, expected);
        EXPECT_EQ(std::string(settings->GetCurrentUserName().c_str()), "ann");
        EXPECT_EQ(GameState::Instance().GetScore(), 0) << "the new player starts a new game";
        // The volume in use carries over to the new player, such as the 0.25 set by one case.
        EXPECT_FLOAT_EQ(settings->GetVolume(1), music);
        // Replaced, her saves and her score line go with her.
        EXPECT_EQ(UserFileExists(str(("user:gamestate_" + id + ".dat").c_str())), !c.replaced);
        const std::vector<std::string> lines = Scores();
        EXPECT_EQ(std::find(lines.begin(), lines.end(), "Emma") != lines.end(), !c.replaced);
        if (c.replaced) continue;
        // She is there as she was left: her game goes on where it stood.
        settings->SetCurrentUser(0);
        // Changing the user does not stand in for loading: this brings in her saved state, whose
        // score is then compared.
        LoadCurrentProgress();
        EXPECT_EQ(GameState::Instance().GetScore(), score);
    }
}

// A profile made after a backup tool put a copy in the database's place is
// made in the game's own, told nothing; after another player's database took
// its place, the file found there is kept aside and the player told; one made
// on a full disk is not made, the profile before goes on, and the player is
// told once.
TEST_F(GameFunctions, ANewProfileIsReportedMadeOnlyWhenItIsKept) {
    // What happens to the database between the first profile and the second.
    enum TPlace { kCopy, kOthers, kFullDisk, kFullAfterItsFirstWrite };
    // answer is what the dialog returns, told the messages shown to the player, and nextStart the
    // profiles found when the settings are opened again.
    struct TCase {
        const char* name;
        TPlace place;
        std::string answer;
        std::vector<std::string> told;
        std::vector<std::string> nextStart;
    };
    const TCase cases[] = {
        // A copy of the game's own list is the game's.
        {"a copy renamed over the database", kCopy, "0", {}, {"ann", "bea"}},
        {"another player's database renamed over it",
         kOthers,
         "0",
         {"tell saves@ttl@replaced / saves@dlc@profiles_replaced"},
         {"ann", "bea"}},
        {"a full disk",
         kFullDisk,
         "3",
         {"tell saves@ttl@not_kept / saves@dlc@profiles_change_not_kept"},
         {"ann"}},
        // A profile written in two steps would be half there: it is whole in the first.
        {"the disk full from the profile's first write on",
         kFullAfterItsFirstWrite,
         "0",
         {"tell saves@ttl@not_kept / saves@dlc@profiles_change_not_kept"},
         {"ann", "bea"}},
    };
    const std::string path = DiskPath("user:prefsdb.dat");
    const std::string others = path + ".others";
    std::filesystem::remove(path);
    Settings::Destroy();
    Settings::Create();
    // Builds a genuine database with three other names, which is then moved aside for the case
    // that needs it.
    for (const char* name : {"carl", "dora", "eve"}) Settings::Instance()->CreateNewUser(name);
    // Closed before the file is moved, so that nothing has it open under its old name.
    Settings::Destroy();
    std::filesystem::rename(path, others);
    // Outlives every database opened on it.
    TFullDisk disk;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::Destroy();
        GameState::Destroy();
        // A folder without the last case's saves: beside them a missing database is a damaged one.
        for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
            if (entry.path() != others) std::filesystem::remove_all(entry.path());
        Settings::Create();
        settings = Settings::Instance();
        ASSERT_EQ(Eval("NewProfileDialogOK('Ann')"), "0");
        // Five points mark Ann's game, to show later whether it is still the one running.
        GameState::Instance().AddScore(5, 0);
        bool filled = false;
        if (c.place == kFullDisk) {
            disk.Fill(true);
        } else if (c.place == kFullAfterItsFirstWrite) {
            // A step that returns an error number fails with it, and 0 lets it go on. The first
            // write passes whole; flushing the folder at its end sets filled, and from then on
            // each new write fails with ENOSPC.
            KS50::TPrefsFileKeeper::SetStepHook([&filled](KS50::TPrefsFileKeeper::TStep step) {
                if (step == KS50::TPrefsFileKeeper::kFlushFolder) filled = true;
                return filled && step == KS50::TPrefsFileKeeper::kWriteNew ? ENOSPC : 0;
            });
        } else {
            // Copying beside the database and renaming over it swaps the file in one step, while
            // the game still has its settings open.
            std::filesystem::copy_file(c.place == kCopy ? path : others, path + ".copy");
            std::filesystem::rename(path + ".copy", path);
        }
        // Making Ann already left calls in the list.
        hooks.calls.clear();
        EXPECT_EQ(Eval("NewProfileDialogOK('Bea')"), c.answer);
        // A second change that is lost tells nothing more.
        settings->SetUserInt("soundoff", 1, -2, true);
        std::vector<std::string> told;
        // Other hooks, such as the profiles button, write to the same list; only messages to the
        // player count here.
        for (const std::string& call : hooks.calls)
            if (call.rfind("tell ", 0) == 0) told.push_back(call);
        EXPECT_EQ(told, c.told);
        if (c.place == kFullDisk) {
            // The failed profile leaves no trace in memory either: Ann is alone, current and still
            // in her game.
            EXPECT_EQ(settings->GetNumUsers(), 1);
            EXPECT_EQ(std::string(settings->GetCurrentUserName().c_str()), "ann");
            EXPECT_EQ(GameState::Instance().GetScore(), 5) << "Ann's game goes on";
        }
        // Writing works again before the settings are reopened, so the next start is tested on a
        // healthy disk.
        disk.Fill(false);
        filled = false;
        GameState::Destroy();
        Settings::Destroy();
        Settings::Create();
        settings = Settings::Instance();
        std::vector<std::string> names;
        for (int i = 0; i < settings->GetNumUsers(); ++i) names.push_back(settings->GetUserName(i).c_str());
        // Read back from disk. In the last case bea is there although a loss was reported: what
        // got lost was written after her profile.
        EXPECT_EQ(names, c.nextStart);
        for (int i = 0; i < settings->GetNumUsers(); ++i) {
            // A profile written only in part could have a place in the list and still lack its
            // name or its identifier.
            EXPECT_EQ(settings->GetUserString("user_name", "", i), settings->GetUserName(i))
                << "a whole profile";
            EXPECT_NE(settings->GetUserIdentifier(i), "default") << "a whole profile";
        }
        if (c.place == kOthers) {
            std::ifstream aside(path + ".damaged", std::ios::binary), theirs(others, std::ios::binary);
            // Compared byte by byte with the untouched original in the .others file.
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}),
                      std::string(std::istreambuf_iterator<char>(theirs), {}))
                << "the other player's database is kept aside as it was";
        }
    }
    Settings::Destroy();
    // The hook is shared by the whole program, so it is taken off before other tests write
    // settings.
    KS50::TPrefsFileKeeper::SetStepHook(nullptr);
    std::filesystem::remove(others);
    std::filesystem::remove(path + ".damaged");
}

TEST_F(GameFunctions, StartingAGameWithTheNewProfileFiresTheProfileChange) {
    auto events = std::make_shared<ProfileEvents>();
    Subscribe(settings->GetProfileChangedEvent(), new SimpleHandler<ProfileEvents>(events.get(), &ProfileEvents::OnChanged));
    GameState::Instance().AddScore(10, 0);
    Eval("NewProfileDialogOKStartGame()");
    // Exactly one: making the profile and starting the game must not each fire the event.
    EXPECT_EQ(events->changes, 1);
    EXPECT_EQ(GameState::Instance().GetScore(), 0);
    EXPECT_EQ(hooks.calls.back(), "profiles button");
    // The handler was given a bare pointer to events, so it has to leave before events is released
    // at the end of the test.
    Unsubscribe(settings->GetProfileChangedEvent(), new SimpleHandler<ProfileEvents>(events.get(), &ProfileEvents::OnChanged));
}

TEST_F(GameFunctions, GameStateFunctionsKeptAcrossANewGameActOnTheNewState) {
    // A state exists before the script takes its function, so f comes from the first game and is
    // called in the second.
    GameState::Instance();
    EXPECT_EQ(Eval("(function() local f = SetGameCompleted; NewProfileDialogOKStartGame(); f(true); return 1 "
                   "end)()"),
              "1");
    EXPECT_TRUE(GameState::Instance().IsGameComplete());
    // Here the functions are held in locals across a new profile, and reading and raising have to
    // reach the new state as well as setting.
    EXPECT_EQ(Eval("(function() local f, g, r = SetGameCompleted, IsGameComplete, RaiseChapter; "
                   "NewProfileDialogOK('kept'); f(false); r(); return g() end)()"),
              "false");
    EXPECT_EQ(GameState::Instance().GetChapter(), 1u);
}

TEST_F(GameFunctions, StartingAProfileOverWritesANewGameTwice) {
    settings->CreateNewUser("ann");
    GameState::Instance().AddScore(10, 0);
    GameState::Instance().Save(0);
    // The file name contains the player's identifier, so keeping it now shows later whether that
    // has changed.
    const str before = GetGameStateFileName(0, "");
    hooks.logic = true;
    hooks.calls.clear();
    // Within the second the profile was made.
    settings->ResetCurrentUserProgress();
    const str current = GetGameStateFileName(0, "");
    // Two identifiers made within one second must still differ, or the new game would write over
    // the old file.
    EXPECT_NE(std::string(current.c_str()), std::string(before.c_str()));
    EXPECT_EQ(GameState::Instance().GetScore(), 0);
    // Slots 0 and 1 hold the same bytes: the new game and its chapter snapshot start out equal.
    EXPECT_EQ(ReadUserFile(current), ReadUserFile(GetGameStateFileName(1, "")));
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"restore 0", "restoring off"}));
}

TEST_F(GameFunctions, SaveGameWritesANamedCopyAndRefusesNamesThatAreNotPlain) {
    settings->CreateNewUser("ann");
    const std::string id = settings->GetUserIdentifier(settings->GetCurrentUser()).c_str();
    hooks.logic = true;
    hooks.calls.clear();
    EXPECT_EQ(Eval("SaveGame('slot1')"), "true");
    // The copy's name is the given name, a # and the usual file name, in a folder of its own.
    const str copy(("user:saves/slot1#gamestate_" + id + ".dat").c_str());
    EXPECT_TRUE(UserFileExists(copy));
    const std::filesystem::path saves = std::filesystem::path(DiskPath(copy)).parent_path();
    // The location logic is told to save beside it, under the same prefix.
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"save logic to user:saves/slot1#" + id + "_lostate.dat"});

    hooks.calls.clear();
    // Separators, drive marks, dots alone and an empty name are refused. The four backslashes
    // reach Lua as two, which it reads as one.
    for (const char* name : {"../x", "a/b", "", "..", "a\\\\b", "c:d"}) {
        TPlatformTestEnv::Log().clear();
        EXPECT_EQ(Eval(std::string("SaveGame('") + name + "')"), "false") << name;
        EXPECT_TRUE(TPlatformTestEnv::Logged("SaveGame: \"")) << name;
    }
    // A refused name stops the call before the location logic is asked to save anything.
    EXPECT_TRUE(hooks.calls.empty());
    // This is where "../x" would have landed, one folder above the saves.
    EXPECT_FALSE(std::filesystem::exists(saves.parent_path() / ("x#gamestate_" + id + ".dat")));
    // Just the slot1 copy: the hook records its call without writing a file, and no temporary file
    // is left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(saves), {}), 1);
}

TEST_F(GameFunctions, PlayActionSoundPlaysOnlyWithLiveLocationLogic) {
    MakeManager();
    // A reference to the manager's own list, so the checks below see sounds as they are added.
    const auto& instances = ExtendedSoundManager::Instance()->GetInstances();
    PlayActionSound("click", 1.0f);
    EXPECT_TRUE(instances.empty()) << "no logical sequence";
    hooks.logic = true;
    hooks.restoring = true;
    PlayActionSound("click", 1.0f);
    EXPECT_TRUE(instances.empty()) << "replaying a saved state";
    hooks.restoring = false;
    // Nothing blocks playing any more, so a volume of 0 and an empty name each have to be turned
    // away for themselves.
    PlayActionSound("click", 0.0f);
    PlayActionSound("", 1.0f);
    EXPECT_TRUE(instances.empty());
    Eval("PlayActionSound('click', 0.5)");
    ASSERT_EQ(instances.size(), 1u);
    // Position 0 means the name starts with sfx/click; what follows is left open.
    EXPECT_EQ(std::string(instances.front()->GetSound()->GetName().c_str()).find("sfx/click"), 0u);
}

TEST_F(GameFunctions, TheLogFileGetsEveryLineAndABugReportCopiesIt) {
    // Without the test's hook, lines take their normal way to the error output and the log file.
    // The hook comes back right after, so later lines stay out of the file.
    KS50::TLogHook previous = KS50::SetLogHook(nullptr);
    ASSERT_TRUE(OpenLogFile());
    ::testing::internal::CaptureStderr();
    KS50::LogLine("a line for the report");
    const std::string err = ::testing::internal::GetCapturedStderr();
    KS50::SetLogHook(previous);
    EXPECT_NE(err.find("a line for the report"), std::string::npos);
    EXPECT_EQ(ReadUserFile("user:logfile.txt"), "a line for the report\n");

    EXPECT_EQ(Eval("SaveBugReport('report')"), "true");
    EXPECT_EQ(ReadUserFile("user:report.txt"), "a line for the report\n");
    // A report called logfile would be copied onto its own source, so that name is refused in
    // either case, as are a path and an empty name.
    for (const char* name : {"LogFile", "logfile", "../report", ""}) {
        TPlatformTestEnv::Log().clear();
        EXPECT_EQ(Eval(std::string("SaveBugReport('") + name + "')"), "false") << name;
        // One line for each refusal, neither silent nor repeated.
        EXPECT_EQ(TPlatformTestEnv::Log().size(), 1u) << name;
    }
    // A report that cannot be written says so, in the log and to the script.
    const std::string blocker = KS50::SafeSaveTempPath(DiskPath("user:blocked.txt").c_str()).c_str();
    // A folder at the temporary file's path makes creating that file fail, whatever rights the
    // test runs with.
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    TPlatformTestEnv::Log().clear();
    EXPECT_EQ(Eval("SaveBugReport('blocked')"), "false");
    EXPECT_TRUE(TPlatformTestEnv::Logged("\"user:blocked.txt\": creating its temporary file failed"));
    std::filesystem::remove(blocker);
    // Neither the refused reports nor the failed one touched the log itself.
    EXPECT_EQ(ReadUserFile("user:logfile.txt"), "a line for the report\n");
    KS50::SetLogFile(nullptr);

    // An empty log gives an empty report.
    ASSERT_TRUE(OpenLogFile());
    KS50::SetLogFile(nullptr);
    Eval("SaveBugReport('empty')");
    EXPECT_EQ(ReadUserFile("user:empty.txt"), "");
}

// A link at the log's name is replaced by the log's own file: what it led to
// outside the folder is never emptied or written.
TEST_F(GameFunctions, TheLogFileReplacesALinkAtItsName) {
    const std::string log = DiskPath("user:logfile.txt");
    // Two levels up from the log, so the link leads out of the user folder.
    const std::string outside =
        std::filesystem::path(log).parent_path().parent_path().string() + "/outside.txt";
    std::ofstream(outside) << "elsewhere";
    std::filesystem::create_symlink(outside, log);
    KS50::TLogHook previous = KS50::SetLogHook(nullptr);
    ::testing::internal::CaptureStderr();
    const bool opened = OpenLogFile();
    KS50::LogLine("into the log");
    const std::string err = ::testing::internal::GetCapturedStderr();
    KS50::SetLogFile(nullptr);
    KS50::SetLogHook(previous);
    EXPECT_TRUE(opened);
    // The notice is looked for in the error output, not in the log, which must hold just the one
    // line.
    EXPECT_NE(err.find("was a symbolic link; a new file replaces it"), std::string::npos) << err;
    EXPECT_EQ(ReadUserFile("user:logfile.txt"), "into the log\n");
    std::ifstream in(outside);
    // Writing through the link would have changed or emptied this text.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "elsewhere");
    // It lies beside the user folder and not in it, so the test clears it away itself.
    std::filesystem::remove(outside);
}

TEST_F(GameFunctions, ClosingTheGameSavesItsProgressFirst) {
    // Leaves no game open, so the 42 points go to a state created after it.
    CloseCurrentGame();
    GameState::Instance().AddScore(42, 0);
    hooks.logic = true;
    hooks.calls.clear();
    CloseCurrentGame();
    EXPECT_FALSE(GameState::Exists());
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"save logic 0"});
    // The state was gone, so Instance() has to build it again, and 42 can come only from the saved
    // file.
    EXPECT_EQ(GameState::Instance().GetScore(), 42);
}
