/*
 * Exercises the game's entry code from command line to shutdown: reading arguments, settings made
 * before the start, InitGame, system events, the exit with its save, and ShutdownGame. A fixture
 * copies scripts into the test's resources and installs a recording wiring, whose answers a test
 * changes before it calls the game and whose record it reads afterwards. Windows are real ones
 * pushed on the window manager, with two small classes in the roles of the game's own. Early quit,
 * the wiring, the log file and the exit's event live outside the fixture, so set-up, tear-down or
 * the test itself puts them back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <lua.hpp>
#include <string>
#include <vector>

#include "core/files/TFile.h"
#include "core/files/TStringTable.h"
#include "core/foundation/KeyCodes.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TBundleInfo.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TPlatform.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "engine/core/Common.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/ProgressKit.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/TextureCache.h"
#include "implementation/BasicWindow.h"
#include "implementation/NameEdit.h"
#include "implementation/GameEntry.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/GameWiring.h"
#include "implementation/dialogs/PlayerNotices.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "platform/TPlatformData.h"
#include "support/FullDiskVfs.h"

using namespace lantern_works;
using KS50::str;
using KS50::TClassIdFn;
using KS50::TWindow;

namespace {

// Lets gtest compare and print the engine's strings as standard ones. The copy goes through c_str,
// so it ends at the first null character.
std::string Text(const str& s) { return std::string(s.c_str()); }

// Stand-ins for the game's plain and game window classes: plain game windows
// underneath, since the game reaches the game window's pointer as one.
class TestBasicWindow : public BasicWindow {
public:
    // The address of Create is the identity of the class, as ClassId is made from it. A derived
    // class therefore needs a Create and ClassId of its own, or it could not be told from its
    // base.
    static TWindow* Create() { return new TestBasicWindow(); }
    static TClassIdFn ClassId() { return KS50::AsClassId(&Create); }
    const char* GetClassName() const override { return "TestBasicWindow"; }
    // Checks its own id first and then asks the base, so a query climbs the chain one class at a
    // time until one matches.
    bool IsKindOf(TClassIdFn id) const override { return id == ClassId() || BasicWindow::IsKindOf(id); }
    // Without the game's surfaces: set up and drawn as a plain window.
    void Init(KS50::TWindowStyle* style) override { TWindow::Init(style); }
    void Draw() override { TWindow::Draw(); }
    // Both overloads are overridden because declaring one of them here hides the other in this
    // class. The integer form only converts and forwards, so the rule stays in one place.
    bool IsKindOf(KS50::TClassIdInt id) const override { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }
};

// Derives from TestBasicWindow, so it answers to both ids. Code that looks for a basic window also
// matches this one and has to ask for the game window's id to tell them apart.
class TestGameWindow : public TestBasicWindow {
public:
    static TWindow* Create() { return new TestGameWindow(); }
    static TClassIdFn ClassId() { return KS50::AsClassId(&Create); }
    const char* GetClassName() const override { return "TestGameWindow"; }
    bool IsKindOf(TClassIdFn id) const override { return id == ClassId() || TestBasicWindow::IsKindOf(id); }
    bool IsKindOf(KS50::TClassIdInt id) const override { return IsKindOf(reinterpret_cast<TClassIdFn>(id)); }
};

// Says at its end what of the game it could still see.
class WatchWindow : public TWindow {
public:
    // Keeps a reference and writes through it from the destructor, so the string has to outlive
    // the window.
    explicit WatchWindow(std::string& seen) : mSeen(seen) {}
    ~WatchWindow() override {
        // Read at the moment of destruction: if the game state or the clock stack were taken down
        // before the windows, the text would show it.
        mSeen = std::string(GameState::Exists() ? "game state" : "no game state") + ", running state " +
                std::to_string(GetClockStack()->GetRunningState());
    }

private:
    std::string& mSeen;
};

// Takes the keys and clicks the window manager hands it.
class InputWindow : public TWindow {
public:
    // Returns true to mark the key as taken. The code is recorded as a decimal number, so 'A'
    // appears as "key 65".
    bool OnKeyDown(int key, int) override {
        seen.push_back("key " + std::to_string(key));
        return true;
    }
    bool OnMouseDown(KS50::TPoint*) override {
        seen.push_back("click");
        return true;
    }
    std::vector<std::string> seen;
};

// The running game's wiring, answering what the later parts would.
class RecordingWiring : public GameWiring {
public:
    // Deletes the cursor only while it is still held here. After GiveCursorAway the pointer is
    // null and the delete does nothing.
    ~RecordingWiring() override { delete mCursor; }
    // Knows two names and answers null for any other, or for all of them once classes is false. A
    // null answer is what makes the game log a class as not built.
    TClassIdFn GetWindowClass(const str& name) override {
        if (!classes) return nullptr;
        if (name == "BasicWindow") return TestBasicWindow::ClassId();
        if (name == "GameWindow") return TestGameWindow::ClassId();
        return nullptr;
    }
    // Made on the first call and the same window afterwards. Once it has been given away, the next
    // call makes a new one, which lets one test start the game twice.
    TWindow* GetGameCursor() override {
        if (!mCursor) {
            mCursor = new TWindow();
            mCursor->SetName("cursor");
        }
        return mCursor;
    }
    // The window manager owns the cursor from here on.
    void GiveCursorAway() { mCursor = nullptr; }
    bool IsCutSceneShown() override { return cutScene; }
    int GetActiveLayerType() override { return layer; }
    // Only records the call, so a test can check both that it came and that it came once.
    void SendCutSceneOn() override { calls.push_back("cut-scene on"); }

    // These four are the test's side of the wiring: the first three are set before an event and
    // steer the answers, the last is read after it. The event table uses layer 10 for a dialogue
    // and 1 otherwise.
    bool classes = true;
    bool cutScene = false;
    int layer = 1;
    std::vector<std::string> calls;

private:
    TWindow* mCursor = nullptr;
};

// What the settings' events and the exit announce, in order.
class EntryEventLog {
public:
    // Each handler adds its word and a space, so one string holds both what fired and in which
    // order. Expected values need the closing space too, as in "resumed exit ".
    void FullScreen() { seen += "fullscreen "; }
    void Paused() { seen += "paused "; }
    void Resumed() { seen += "resumed "; }
    void Exit() { seen += "exit "; }
    std::string seen;
};

class GameEntryTest : public game_test::ProgressTest {
protected:
    // Set in the constructor because gtest runs it before SetUp, so the path is already in place
    // when ProgressTest::SetUp begins.
    GameEntryTest() { stringsFile = KS50_TEST_DIR "/fixtures/entry/strings.xml"; }

    void SetUp() override {
        ProgressTest::SetUp();
        for (const char* name : {"scripts/window/pause_window.lua", "scripts/window/really_exit_window.lua",
                                 "scripts/window/classes.lua"}) {
            Put(name, game_test::ReadFixture(std::string(KS50_TEST_DIR "/fixtures/entry/") + name));
        }
        wiring.Install();
        // The flag is not part of the fixture and would otherwise carry over from an earlier test.
        // Once it is set, close requests are ignored.
        SetEarlyQuit(false);
    }
    void TearDown() override {
        // Comes first, while the wiring still exists, because it also takes the wiring out of the
        // game's hooks. Some tests have already called it themselves, so it has to bear a second
        // call.
        ShutdownGame();
        SetGameWindow(nullptr);
        SetEarlyQuit(false);
        // InitGame logs to a file in the user folder. The log is detached before the base class
        // takes its environment down.
        KS50::SetLogFile(nullptr);
        ProgressTest::TearDown();
    }

    void PutMainLoop() {
        Put("scripts/mainloop.lua",
            game_test::ReadFixture(KS50_TEST_DIR "/fixtures/entry/scripts/mainloop.lua"));
    }

    // The settings and the game's functions with the sample's name box, and
    // the script's main loop, so that the box can open.
    void StartWithTheNameBox() {
        // Whoever calls this also ends what it makes: both users finish with DestroyAll on the
        // window manager and then Settings::Destroy, windows first.
        Settings::Create();
        settings = Settings::Instance();
        RegisterGameFunctions();
        // The name field is the game's own, as the start registers it.
        windowManager->RegisterWindowType("NameEdit", NameEdit::ClassId());
        Put("scripts/new_profile_special.lua",
            game_test::ReadFixture(KS50_TEST_DIR "/../../data/assets/scripts/new_profile_special.lua"));
        Put("scripts/window/dialog_parts.lua",
            game_test::ReadFixture(KS50_TEST_DIR "/../../data/assets/scripts/window/dialog_parts.lua"));
        WaitForMessages();
    }

    // The script's main loop, so dialogs can open.
    void WaitForMessages() {
        // The chunk hands back the loop as a function instead of looping in its own body.
        script->DoLuaString("return function() while true do WaitForMessage() end end");
    }

    // The pushed window becomes the top one and belongs to the window manager, so the returned
    // pointer is only borrowed. The name matters: the game recognises its exit question by
    // "really_exit".
    KS50::TModalWindow* PushModal(const char* name) {
        KS50::TModalWindow* modal = new KS50::TModalWindow();
        modal->SetName(name);
        windowManager->PushModal(modal);
        return modal;
    }
    // With false as the second argument a new child goes ahead of its older siblings, so the child
    // added first ends up last in GetChildren. The menu window test relies on that order.
    template <class W>
    W* AddChild(TWindow* parent, const char* name) {
        W* child = new W();
        child->SetName(name);
        parent->AddChild(child, false);
        return child;
    }

    // Delivers the waiting messages before it reads the flag, so a quit that is still queued
    // counts as requested.
    bool QuitRequested() {
        windowManager->DispatchMessages();
        return static_cast<KS50::TPlatformData*>(platform->GetPlatformData())->IsQuitRequested();
    }

    bool IsRootWindow(TWindow* window) const {
        for (TWindow* root : windowManager->GetRootWindows()) {
            if (root == window) return true;
        }
        return false;
    }

    RecordingWiring wiring;
    // What a window saw at its end; it may end as late as the facade does.
    std::string watched;
};

TEST(GameEntryStartupOption, OnlyACheatWordAtTheEndCounts) {
    const struct {
        const char* commandLine;
        const char* option;
    } rows[] = {
        {"game cheat_menu", "menu"},
        {"cheat_menu x", ""},
        {"game", ""},
        {"game cheat_", ""},
        {"", ""},
        {"game x cheat_map", "map"},
        {"game cheat_menu ", ""},
        {"game xcheat_menu", ""},
        {"game cheat_cheat_menu", "cheat_menu"},
    };
    // The option is what follows cheat_ in the last word, and the prefix is taken off once: "game
    // cheat_cheat_menu" gives "cheat_menu". A trailing space, a following word or a letter before
    // the prefix, as in "xcheat_menu", leaves it empty.
    for (const auto& row : rows) {
        // The quotes in the message make a trailing space visible when a row fails.
        EXPECT_EQ(Text(GetStartupOption(row.commandLine)), row.option) << '"' << row.commandLine << '"';
    }
}

TEST(GameEntryArguments, HelpAsksForTheUsageAndOnlyWhatNothingReadsIsUnknown) {
    // The first entry is the program's name and is never reported. "cheat_map" is known as the
    // last argument but unknown when "--fast" follows it, and an empty argument is reported as a
    // pair of quotes. Asking for the usage does not hide unknown arguments, as the row with "-h"
    // and "--bogus" shows.
    const struct {
        std::vector<const char*> argv;
        bool usage;
        const char* unknown;
    } rows[] = {
        {{"lanternworks"}, false, ""},
        {{"lanternworks", "--help"}, true, ""},
        {{"lanternworks", "-h", "--bogus"}, true, "\"--bogus\""},
        {{"lanternworks", "--cheat=X1", "--stringtest", "cheat_map"}, false, ""},
        {{"lanternworks", "--cheat X1"}, false, ""},
        {{"lanternworks", "cheat_map", "--fast", ""}, false, "\"cheat_map\" \"--fast\" \"\""},
        {{"lanternworks", "-help"}, false, "\"-help\""},
    };
    for (const auto& row : rows) {
        // The vector holds no null entry after its last argument, unlike the argv of main, so the
        // reader has to go by the count.
        const ProgramArguments read =
            ReadProgramArguments(static_cast<int>(row.argv.size()), row.argv.data());
        EXPECT_EQ(read.usage, row.usage) << row.argv.back();
        EXPECT_EQ(Text(read.unknown), row.unknown) << row.argv.back();
    }
    const std::string usage = Text(GetUsage());
    // Looks for single parts instead of the whole text, so the wording around them can change
    // freely.
    for (const char* part : {"cheat_SCREEN", "--cheat=CODE", "--stringtest", "--help", "KS50_RESOURCES",
                             "XDG_DATA_HOME", "HOME", "XDG_CONFIG_HOME", "status 3"}) {
        EXPECT_NE(usage.find(part), std::string::npos) << part;
    }
}

TEST(GameEntryPreInit, TheGamesSettingsReplaceTheFilesAndTheKeyIsNeverLogged) {
    TPlatformTestEnv env;
    std::filesystem::create_directories(env.Path("res/assets"));
    std::filesystem::copy_file(KS50_TEST_DIR "/fixtures/entry/settings.xml",
                               env.Path("res/assets/settings.xml"));
    KS50::TPlatform::LoadSettings();
    // Shows that the file was really read. Without this, the different name after PreInitSettings
    // would prove nothing about replacing it.
    ASSERT_EQ(Text(KS50::TPlatform::GetConfig("gamename")), "FromTheFile");

    PreInitSettings();
    // Only the shape of the key is checked: twelve characters, indexes 0 to 7 in lower case and 8
    // to 11 in upper case. The cast to unsigned char is needed because islower and isupper are
    // undefined for negative values.
    const std::string key = Text(KS50::TPlatform::GetConfig("encryptionkey"));
    ASSERT_EQ(key.size(), 12u);
    for (size_t i = 0; i < key.size(); ++i) {
        EXPECT_TRUE(i < 8 ? std::islower(static_cast<unsigned char>(key[i]))
                          : std::isupper(static_cast<unsigned char>(key[i])))
            << key;
    }
    const std::string game = Text(KS50::TPlatform::GetConfig("gamename"));
    EXPECT_NE(game, "FromTheFile");
    EXPECT_NE(game.find('.'), std::string::npos) << "a reverse-domain name: " << game;
    EXPECT_EQ(Text(KS50::TPlatform::GetConfig("publisher")), "Application Support");
    EXPECT_EQ(Text(KS50::TPlatform::GetConfig("softwaretextureculling")), "1");
    EXPECT_EQ(Text(KS50::TPlatform::GetConfig("usemacstorepaths")), "1");
    // The title is still the file's at this point. InitGame replaces it later with the one from
    // the game's strings.
    EXPECT_EQ(Text(KS50::TPlatform::GetConfig("windowtitle")), "File Title");
    for (const std::string& line : TPlatformTestEnv::Log())
        EXPECT_EQ(line.find(key), std::string::npos) << line;
}

TEST_F(GameEntryTest, InitSetsTheGameUpAndRunsTheMainLoop) {
    PutMainLoop();
    // Drops the lines written by the set-up, so the checks below see only what InitGame logs.
    TPlatformTestEnv::Log().clear();
    // The last word of the command line travels through to the game state: "cheat_menu" becomes
    // the start screen "menu".
    ASSERT_TRUE(InitGame("/games/lanternworks cheat_menu"));

    EXPECT_EQ(Text(KS50::TPlatform::GetConfig("windowtitle")), "Entry Test Title");
    ASSERT_TRUE(Settings::Instance());
    ASSERT_TRUE(GameState::Exists());
    EXPECT_EQ(Text(GameState::Instance().GetStartScreen()), "menu");
    EXPECT_EQ(display.modeChanges, 1);
    EXPECT_TRUE(display.asked.fullScreen) << "full screen unless the player chose a window";

    lua_State* L = script->GetRootState();
    // Both functions are called as globals from the root state, which proves they were registered.
    // The results lie in order on the stack: ceil(1.2), which is 2, at -2 and EarlyQuit() at -1.
    ASSERT_EQ(luaL_dostring(L, "return ceil(1.2), EarlyQuit()"), 0) << lua_tostring(L, -1);
    EXPECT_EQ(lua_tonumber(L, -2), 2.0);
    // The type is checked as well, because lua_toboolean also gives false for nil.
    EXPECT_TRUE(lua_isboolean(L, -1) && !lua_toboolean(L, -1));
    lua_pop(L, 2);

    // The two classes the wiring answers are made by their names; the others are logged.
    WaitForMessages();
    DisplayDialog(nullptr, "made", "scripts/window/classes.lua", str(), str());
    KS50::TModalWindow* made = windowManager->GetTopModalWindow();
    ASSERT_TRUE(made);
    TWindow* basic = made->FindChildWindow("made_basic", -1);
    TWindow* game = made->FindChildWindow("made_game", -1);
    ASSERT_TRUE(basic && game);
    EXPECT_STREQ(basic->GetClassName(), "TestBasicWindow");
    EXPECT_STREQ(game->GetClassName(), "TestGameWindow");
    // The wiring answers null for these names, so each must be logged and its Lua global must stay
    // nil instead of holding something a script could call.
    for (const char* name : {"AnimatedWindow", "ReallyExitWindow", "ProfilesWindow", "PauseWindow",
                             "CheatWindow", "QuestionWindow"}) {
        EXPECT_TRUE(TPlatformTestEnv::Logged(std::string("Window class ") + name + " is not built")) << name;
        EXPECT_EQ(Eval(name), "nil");
    }
    EXPECT_FALSE(TPlatformTestEnv::Logged("Window class BasicWindow"));

    // Has to come before GiveCursorAway: afterwards GetGameCursor would make a second cursor that
    // is no root window.
    EXPECT_TRUE(IsRootWindow(wiring.GetGameCursor()));
    // Needed after each InitGame that a test makes. Otherwise the window manager and the wiring's
    // destructor would both delete the same window.
    wiring.GiveCursorAway();
    EXPECT_FALSE(display.cursorShown);

    EXPECT_TRUE(IsMainLoopStarted());
    EXPECT_EQ(Eval("gMainLoopRan"), "true");
    EXPECT_TRUE(std::filesystem::exists(DiskPath("user:logfile.txt")));
    // The same check as before the start, now over everything a full InitGame logs.
    const std::string key = Text(KS50::TPlatform::GetConfig("encryptionkey"));
    for (const std::string& line : TPlatformTestEnv::Log())
        EXPECT_EQ(line.find(key), std::string::npos) << line;
}

// Without data there are no strings: the program's name stands in for the title,
// and arguments nothing reads are named once the log is open.
TEST_F(GameEntryTest, WithoutTheGamesStringsTheTitleIsTheProgramsName) {
    // Empties the table the set-up filled, so the lookup of the title finds nothing and the bundle
    // name has to serve.
    platform->GetStringTable()->Clear();
    SetUnknownArguments("\"--bogus\" \"x\"");
    TPlatformTestEnv::Log().clear();
    ASSERT_TRUE(InitGame("lanternworks --bogus x"));
    // The list is kept outside the fixture, so it is emptied again before a later start could log
    // it.
    SetUnknownArguments(str());
    wiring.GiveCursorAway();
    EXPECT_EQ(Text(KS50::TPlatform::GetConfig("windowtitle")), Text(KS50::GetBundleName()));
    // Counts the lines instead of asking whether one exists, so that naming the arguments twice
    // fails too.
    int named = 0;
    for (const std::string& line : TPlatformTestEnv::Log())
        named += line.find("\"--bogus\" \"x\"") != std::string::npos;
    EXPECT_EQ(named, 1);
}

TEST_F(GameEntryTest, AMissingMainLoopIsLoggedAndInitGoesOn) {
    // Without any class the start must still succeed, so this covers two shortcomings at once: no
    // main loop script and no window classes.
    wiring.classes = false;
    TPlatformTestEnv::Log().clear();
    EXPECT_TRUE(InitGame("lanternworks"));
    wiring.GiveCursorAway();
    EXPECT_FALSE(IsMainLoopStarted());
    EXPECT_TRUE(TPlatformTestEnv::Logged("scripts/mainloop.lua"));
    EXPECT_EQ(Text(GameState::Instance().GetStartScreen()), "");
    EXPECT_TRUE(TPlatformTestEnv::Logged("Window class BasicWindow is not built"));
}

// A user folder past the system's path limit (or no home) leaves "user:"
// unset: the start tells the player that nothing is kept, and the game's
// saves that fail then add nothing to it.
TEST_F(GameEntryTest, WithoutAUserFolderThePlayerIsToldAtTheStart) {
    const auto* data = static_cast<KS50::TPlatformData*>(platform->GetPlatformData());
    // Without a folder first: the names a save resolves are kept.
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a user folder" : "none");
        KS50::SetRootDirectories(folder ? data->GetUserDataDir() : "", data->GetCommonDataDir(),
                                 data->GetDesktopDir());
        // ShutdownGame at the end of the previous pass took the wiring out of the hooks, so each
        // pass installs it again before the start.
        wiring.Install();
        ASSERT_TRUE(InitGame("lanternworks"));
        wiring.GiveCursorAway();
        // Without a folder the start queues one notice. The failed save below must leave the count
        // at 1, and with a folder it stays 0 throughout.
        EXPECT_EQ(PendingPlayerNotices(), folder ? 0u : 1u);
        GameState::Instance().AddScore(5, 0);
        // The save's result follows the folder: false in the first pass, true in the second.
        EXPECT_EQ(SaveCurrentProgress(), folder);
        EXPECT_EQ(PendingPlayerNotices(), folder ? 0u : 1u);
        ShutdownGame();
    }
    KS50::SetRootDirectories(data->GetUserDataDir(), data->GetCommonDataDir(), data->GetDesktopDir());
}

// The main menu asks for the first profile.
TEST_F(GameEntryTest, TheSampleMainLoopMakesNoProfile) {
    Put("scripts/mainloop.lua",
        game_test::ReadFixture(KS50_TEST_DIR "/../../data/assets/scripts/mainloop.lua"));
    ASSERT_TRUE(InitGame("lanternworks"));
    wiring.GiveCursorAway();
    // Runs a turn of the window manager, so that a profile dialog or a new user from the sample
    // script would have had its chance to appear.
    windowManager->Update();
    ASSERT_TRUE(IsMainLoopStarted());
    EXPECT_EQ(Settings::Instance()->GetNumUsers(), 0);
}

// The new player's dialog on a disk that takes no more writes: the click on
// OK makes nobody, closes the dialog and leaves the notice for the menu.
TEST_F(GameEntryTest, ThePlayersOkOnAPlayerThatCannotBeStoredClosesTheDialogAndMakesNobody) {
    TFullDisk disk;
    StartWithTheNameBox();
    DisplayDialog(nullptr, "new_profile_dialog", "scripts/new_profile_special.lua", str(), str());
    KS50::TModalWindow* dialog = windowManager->GetTopModalWindow();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(Text(dialog->GetName()), "new_profile_dialog");
    // The disk fills up only now, because the scripts had to be written and the dialog opened
    // first.
    disk.Fill(true);
    // The name goes in as character events through the window manager, the way typing arrives, and
    // not by setting the field's text.
    for (const char c : std::string("Ada")) {
        KS50::TEvent typed = KS50::MakeTEvent(KS50::kEventCharacter, c, KS50::TPoint(0, 0), 0);
        windowManager->HandleEvent(&typed);
    }
    // A click on OK, where the dialog draws it.
    TWindow* ok = dialog->FindChildWindow("ok", -1);
    ASSERT_TRUE(ok);
    const KS50::TRect drawn = ok->GetScreenRect();
    // The middle of the button as drawn: a left edge of 100 and a right edge of 180 give x = 140.
    // Taking it from the screen rectangle keeps the click on target if the layout changes.
    const KS50::TPoint centre((drawn.left + drawn.right) / 2, (drawn.top + drawn.bottom) / 2);
    // A click is the whole sequence of move, press and release at one point.
    for (const uint32_t kind : {KS50::kEventMouseMove, KS50::kEventMouseDown, KS50::kEventMouseUp}) {
        KS50::TEvent click = KS50::MakeTEvent(kind, 0, centre, 0);
        windowManager->HandleEvent(&click);
    }
    // Gives the dialog two frames to act on the click and close.
    for (int frame = 0; frame < 2; ++frame) windowManager->Update();
    KS50::TModalWindow* top = windowManager->GetTopModalWindow();
    // Having no modal window at all is fine too. Only the dialog still being on top is a failure.
    EXPECT_FALSE(top && Text(top->GetName()) == "new_profile_dialog");
    EXPECT_EQ(settings->GetNumUsers(), 0);
    EXPECT_EQ(PendingPlayerNotices(), 1u);
    // Writing works again before the clean-up, and the windows go before the settings they may
    // use.
    disk.Fill(false);
    windowManager->DestroyAll();
    Settings::Destroy();
}

// The stand-in game window has no HUD layer to find: the exit's save keeps
// no HUD time while this lives.
class NoHud {
public:
    // SetHudFinder returns the finder it replaces. Keeping that one and putting it back in the
    // destructor restores it even when an ASSERT leaves the test early.
    NoHud() : previous(SetHudFinder(HudFinder())) {}
    ~NoHud() { SetHudFinder(previous); }

private:
    HudFinder previous;
};

// One system event in one situation of the game, and what follows.
struct EventRow {
    // Describes the row and also becomes the test's name, so no two rows may have the same text.
    const char* what;
    uint32_t kind;
    // Its meaning depends on kind: for an activation 0 is focus lost and 1 is focus back, for a
    // close request it is 0 or the flag that the session ends.
    uint32_t param;
    bool gameWindow;
    bool menuWindow;
    bool cutScene;
    bool dialogueLayer;
    bool reallyExitOpen;
    bool earlyQuit;
    // The clock stack's state before the event. In the rows 1 is play, 2 is a menu window being up
    // and 3 is the application being inactive.
    int runningState;
    // What results.
    int state;
    const char* events;
    // What the scripts noted in gOpened, each name followed by a space. Empty means that no dialog
    // may open.
    const char* dialog;
    bool quit;
    bool cutSceneOn;
};

class GameEntryEvents : public GameEntryTest, public ::testing::WithParamInterface<EventRow> {};

TEST_P(GameEntryEvents, FollowTheRules) {
    const EventRow& row = GetParam();
    display.current.fullScreen = true;
    WaitForMessages();
    if (row.gameWindow) {
        // The order of pushes matters: the game screen lies lowest, the menu over it, and
        // really_exit goes on last so that it is the top modal window.
        KS50::TModalWindow* screen = PushModal("game screen");
        // TestGameWindow is not derived from GameWindow, hence the reinterpret_cast. The pointer
        // may be used only as a plain window.
        SetGameWindow(reinterpret_cast<GameWindow*>(AddChild<TestGameWindow>(screen, "game")));
    }
    // The pause window sits inside a frame and not directly under the modal window, so finding it
    // takes a search through more than one level.
    if (row.menuWindow) AddChild<TestBasicWindow>(AddChild<TWindow>(PushModal("menu"), "frame"), "pause");
    if (row.reallyExitOpen) PushModal("really_exit");
    wiring.cutScene = row.cutScene;
    wiring.layer = row.dialogueLayer ? 10 : 1;
    SetEarlyQuit(row.earlyQuit);
    GetClockStack()->SetRunningState(row.runningState);

    // Subscribes after the situation is set up, so the log holds only what the event itself sets
    // off.
    EntryEventLog log;
    SubscriberList& exitEvent = GetCloseAnimatedWindowsEvent();
    Subscribe(exitEvent, new SimpleHandler<EntryEventLog>(&log, &EntryEventLog::Exit));
    Subscribe(settings->GetFullScreenActivationEvent(),
              new SimpleHandler<EntryEventLog>(&log, &EntryEventLog::FullScreen));
    Subscribe(settings->GetPausedEvent(), new SimpleHandler<EntryEventLog>(&log, &EntryEventLog::Paused));
    Subscribe(settings->GetResumedEvent(), new SimpleHandler<EntryEventLog>(&log, &EntryEventLog::Resumed));

    KS50::TEvent event = KS50::MakeTEvent(row.kind, row.param, KS50::TPoint(0, 0), 0);
    EXPECT_EQ(HandleSystemEvent(&event), 1);
    // A handler is found by its object and method, not by its address, so a newly made equal one
    // removes the first. The exit's event outlives this test while the log is a local, so the
    // handler must not stay behind.
    Unsubscribe(exitEvent, new SimpleHandler<EntryEventLog>(&log, &EntryEventLog::Exit));

    // For "close under the pause window exits" the state starts at 2 with a game and a menu
    // window: the clock must be back at 1, the log must read "resumed exit ", and neither a dialog
    // nor a quit may follow.
    EXPECT_EQ(GetClockStack()->GetRunningState(), row.state);
    EXPECT_EQ(log.seen, row.events);
    // The global is nil until a script opens something, and the "or" turns that into an empty
    // string to compare with.
    EXPECT_EQ(Eval("gOpened or ''"), row.dialog);
    EXPECT_EQ(QuitRequested(), row.quit);
    EXPECT_EQ(wiring.calls,
              row.cutSceneOn ? std::vector<std::string>{"cut-scene on"} : std::vector<std::string>{});
}

constexpr uint32_t kClose = KS50::kEventCloseRequest;
constexpr uint32_t kActivate = KS50::kEventActivate;
constexpr uint32_t kSession = KS50::kCloseSessionEnds;

// what, kind, param | game window, menu window, cut-scene, dialogue layer, really_exit, early quit, state
//   | state, events, dialog, quit, cut-scene on
const EventRow kEventRows[] = {
    {"focus lost in a scene", kActivate, 0, true, false, false, false, false, false, 1,  //
     3, "fullscreen paused ", "pause ", false, false},
    {"focus back under the pause window", kActivate, 1, true, true, false, false, false, false, 3,  //
     2, "fullscreen ", "", false, false},
    {"focus back in play", kActivate, 1, true, false, false, false, false, false, 3,  //
     1, "fullscreen resumed ", "", false, false},
    {"focus lost in a cut-scene", kActivate, 0, true, false, true, false, false, false, 1,  //
     3, "fullscreen paused ", "", false, false},
    {"focus lost in a dialogue", kActivate, 0, true, false, false, true, false, false, 1,  //
     3, "fullscreen paused ", "", false, false},
    {"focus lost in a menu", kActivate, 0, true, true, false, false, false, false, 2,  //
     3, "fullscreen paused ", "", false, false},
    {"focus lost without a game window", kActivate, 0, false, false, false, false, false, false, 1,  //
     3, "fullscreen paused ", "", false, false},
    {"focus lost while asked to exit", kActivate, 0, true, false, false, false, true, false, 1,  //
     1, "fullscreen ", "", false, false},
    {"focus back after the exit began", kActivate, 1, true, false, false, false, false, true, 3,  //
     3, "fullscreen ", "", false, false},
    {"close in play asks", kClose, 0, true, false, false, false, false, false, 1,  //
     1, "", "really_exit ", false, false},
    {"close under the pause window exits", kClose, 0, true, true, false, false, false, false, 2,  //
     1, "resumed exit ", "", false, false},
    {"close while inactive exits", kClose, 0, true, false, false, false, false, false, 3,  //
     1, "resumed exit ", "", false, false},
    {"a second close only passes on", kClose, 0, true, false, false, false, true, false, 1,  //
     1, "", "", false, false},
    {"close without a game window quits", kClose, 0, false, false, false, false, false, false, 1,  //
     1, "", "", true, false},
    {"close in a cut-scene sends it on first", kClose, 0, true, false, true, false, false, false, 1,  //
     1, "", "really_exit ", false, true},
    {"close after the exit began", kClose, 0, true, false, false, false, false, true, 1,  //
     1, "", "", false, false},
    {"session end in play exits unasked", kClose, kSession, true, false, false, false, false, false, 1,  //
     1, "exit ", "", false, false},
    {"session end under the pause window", kClose, kSession, true, true, false, false, false, false, 2,  //
     1, "resumed exit ", "", false, false},
    {"session end while inactive", kClose, kSession, true, false, false, false, false, false, 3,  //
     1, "resumed exit ", "", false, false},
    {"session end under the question", kClose, kSession, true, false, false, false, true, false, 1,  //
     1, "exit ", "", false, false},
    {"session end in a cut-scene", kClose, kSession, true, false, true, false, false, false, 1,  //
     1, "exit ", "", false, false},
    {"session end without a game window", kClose, kSession, false, false, false, false, false, false, 1,  //
     1, "", "", true, false},
    {"session end after the exit began", kClose, kSession, true, false, false, false, false, true, 3,  //
     3, "", "", false, false},
};

INSTANTIATE_TEST_SUITE_P(Table, GameEntryEvents, ::testing::ValuesIn(kEventRows),
                         [](const ::testing::TestParamInfo<EventRow>& info) {
                             std::string name;
                             // gtest accepts only letters, digits and underscores in these names,
                             // so "focus lost in a cut-scene" becomes "focus_lost_in_a_cut_scene".
                             // Two texts that differ only in punctuation would collide.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(*c) ? *c : '_';
                             return name;
                         });

// The host ends the application after this close request: the game saves
// what its exit would have, without a game window nothing.
TEST_F(GameEntryTest, AnExitThatRanOutOfTimeSavesTheProgressNow) {
    NoHud noHud;
    GameState::Create(0);
    const str saved = GetGameStateFileName(0, str());
    for (const bool gameWindow : {false, true}) {
        SCOPED_TRACE(gameWindow);
        // A file left by an earlier save would pass for a new one, so each pass starts without it.
        std::filesystem::remove(DiskPath(saved));
        // The first pass ends with the flag set, and a close request after the exit began does
        // nothing, so it is cleared for the second.
        SetEarlyQuit(false);
        if (gameWindow) {
            KS50::TModalWindow* screen = PushModal("game screen");
            SetGameWindow(reinterpret_cast<GameWindow*>(AddChild<TestGameWindow>(screen, "game")));
        }
        KS50::TEvent event = KS50::MakeTEvent(kClose, KS50::kCloseNow, KS50::TPoint(0, 0), 0);
        HandleSystemEvent(&event);
        EXPECT_TRUE(EarlyQuit());
        // The save file must exist exactly when there was a game window: not in the first pass,
        // but in the second.
        EXPECT_EQ(std::filesystem::exists(DiskPath(saved)), gameWindow);
        // The host ends the application itself here, so the game must not ask for a quit of its
        // own.
        EXPECT_FALSE(QuitRequested());
    }
}

// The exit's save, made or under way (on a slow disk it takes seconds), is
// not made again by the end the host forces after it.
TEST_F(GameEntryTest, AnExitThatRanOutOfTimeDoesNotSaveAgainWhatTheExitSaved) {
    NoHud noHud;
    GameState::Create(0);
    const str saved = GetGameStateFileName(0, str());
    KS50::TModalWindow* screen = PushModal("game screen");
    SetGameWindow(reinterpret_cast<GameWindow*>(AddChild<TestGameWindow>(screen, "game")));
    ASSERT_TRUE(SaveProgressForExit());
    ASSERT_TRUE(std::filesystem::exists(DiskPath(saved)));
    // With the file removed after the first save, a second save would give itself away by bringing
    // it back.
    std::filesystem::remove(DiskPath(saved));
    KS50::TEvent event = KS50::MakeTEvent(kClose, KS50::kCloseNow, KS50::TPoint(0, 0), 0);
    HandleSystemEvent(&event);
    EXPECT_TRUE(EarlyQuit());
    EXPECT_FALSE(std::filesystem::exists(DiskPath(saved)));
}

// The first start's name box is a plain dialog that nothing else closes: the
// exit closes it, so the game window under it fades out and ends the game.
// The other dialogs close themselves on the exit's event.
TEST_F(GameEntryTest, TheExitClosesTheNewProfileDialog) {
    StartWithTheNameBox();
    // Pushed before the dialog, so that the game screen is what remains on top once the exit has
    // closed it.
    PushModal("game screen");
    DisplayDialog(nullptr, "new_profile_dialog", "scripts/new_profile_special.lua", str(), str());
    ASSERT_EQ(Text(windowManager->GetTopModalWindow()->GetName()), "new_profile_dialog");
    BeginExit();
    ASSERT_TRUE(windowManager->GetTopModalWindow());
    EXPECT_EQ(Text(windowManager->GetTopModalWindow()->GetName()), "game screen");

    // The other half of the rule: BeginExit closes the profile dialog by itself but leaves another
    // modal window alone, here the exit question.
    PushModal("really_exit");
    BeginExit();
    EXPECT_EQ(Text(windowManager->GetTopModalWindow()->GetName()), "really_exit");
    windowManager->DestroyAll();
    Settings::Destroy();
}

TEST_F(GameEntryTest, AFullScreenToggleIsStored) {
    // Runs false first and then true, so the second pass must overwrite a stored value.
    for (const bool fullScreen : {false, true}) {
        display.current.fullScreen = fullScreen;
        KS50::TEvent event = KS50::MakeTEvent(KS50::kEventFullScreen, 1, KS50::TPoint(0, 0), 0);
        HandleSystemEvent(&event);
        // The default of -1 is neither 0 nor 1, so a setting that was never stored fails in both
        // passes.
        EXPECT_EQ(settings->GetUserInt("fullscreen", -1, -1), fullScreen ? 1 : 0);
    }
}

TEST_F(GameEntryTest, TheConsoleSeesEachEventFirstAndKeepsWhatItTakes) {
    KS50::TPlatform::SetConfig("cheatmode", "1");
    KS50::TModalWindow* top = PushModal("top");
    top->SetSize(1024, 768);
    InputWindow* input = AddChild<InputWindow>(top, "input");
    // The click at (5, 5) falls inside this 100 by 100 area, and the focus set next brings the
    // keys here.
    input->SetSize(100, 100);
    windowManager->SetFocus(input);

    KS50::TEvent key = KS50::MakeTEvent(KS50::kEventKeyDown, 'A', KS50::TPoint(0, 0), 0);
    KS50::TEvent click = KS50::MakeTEvent(KS50::kEventMouseDown, 0, KS50::TPoint(5, 5), 0);
    KS50::TEvent console = KS50::MakeTEvent(KS50::kEventKeyDown, KS50::kKeyF1 + 3, KS50::TPoint(0, 0), 0);
    // Traced: the key and the click reach the window, kKeyF1 + 3 opens the console and is kept,
    // the second click is kept by the open console, and the last key passes through again. That
    // leaves three entries out of five events.
    for (KS50::TEvent* event : {&key, &click, &console, &click, &key}) HandleSystemEvent(event);
    // The console opened on its key and keeps the clicks while it is open.
    EXPECT_EQ(input->seen, (std::vector<std::string>{"key 65", "click", "key 65"}));
}

TEST_F(GameEntryTest, AMenuWindowIsTheFirstGameWindowClassBelowTheTopModalWindow) {
    EXPECT_FALSE(IsMenuWindowOpen()) << "no top modal window";

    KS50::TModalWindow* top = PushModal("menu");
    // Added first, so it comes last among the children. The search must get past the empty "first"
    // and then go down through "frame" to reach "pause".
    TWindow* second = AddChild<TWindow>(top, "second");
    AddChild<TWindow>(top, "first");
    EXPECT_FALSE(IsMenuWindowOpen()) << "no game window class below";
    ASSERT_EQ(top->GetChildren().back(), second);
    AddChild<TestBasicWindow>(AddChild<TWindow>(second, "frame"), "pause");
    EXPECT_TRUE(IsMenuWindowOpen());
    // The search compares windows with the classes the wiring names, so without them nothing can
    // match, even with the same windows open.
    wiring.classes = false;
    EXPECT_FALSE(IsMenuWindowOpen()) << "without the classes";
    wiring.classes = true;

    // The order of children is now "game" and then "later", so the search meets the game window
    // before the pause window nested under "later" and must answer no.
    KS50::TModalWindow* play = PushModal("play");
    TWindow* later = AddChild<TWindow>(play, "later");
    AddChild<TestGameWindow>(play, "game");
    AddChild<TestBasicWindow>(later, "pause");
    EXPECT_FALSE(IsMenuWindowOpen()) << "the game window comes first";
}

TEST_F(GameEntryTest, BeginExitSetsTheFlagTakesTheCursorAwayAndFiresOnce) {
    TWindow* cursor = wiring.GetGameCursor();
    // No GiveCursorAway here: BeginExit takes the cursor out of the root windows again, so the
    // wiring still owns it and deletes it.
    windowManager->AddRootWindow(cursor);

    struct Closer {
        void Close() {
            ++closes;
            // Removes itself from the list while that list is being fired, which the firing has to
            // withstand.
            if (leave)
                Unsubscribe(GetCloseAnimatedWindowsEvent(), new SimpleHandler<Closer>(this, &Closer::Close));
        }
        int closes = 0;
        bool leave = false;
    };
    Closer stays;
    Closer leaves;
    leaves.leave = true;
    // Subscribed ahead of "stays", so its removal shifts the list before the other handler has
    // been reached. A loop that lost its place would leave stays.closes at 0.
    Subscribe(GetCloseAnimatedWindowsEvent(), new SimpleHandler<Closer>(&leaves, &Closer::Close));
    Subscribe(GetCloseAnimatedWindowsEvent(), new SimpleHandler<Closer>(&stays, &Closer::Close));

    BeginExit();
    EXPECT_TRUE(EarlyQuit());
    EXPECT_FALSE(IsRootWindow(cursor));
    EXPECT_EQ(stays.closes, 1);
    EXPECT_EQ(leaves.closes, 1);
    Unsubscribe(GetCloseAnimatedWindowsEvent(), new SimpleHandler<Closer>(&stays, &Closer::Close));
    // Empty only if the handler that left during the call was really removed as well.
    EXPECT_TRUE(GetCloseAnimatedWindowsEvent().empty());
}

TEST_F(GameEntryTest, ShutdownDestroysTheWindowsWhileTheGameStillStands) {
    ASSERT_TRUE(InitGame("lanternworks"));
    wiring.GiveCursorAway();
    // Sets a state that differs from the 0 of a fresh clock stack, so the window's report shows
    // whether it still saw the old one. kMusicOnly appears there as 2.
    GetClockStack()->SetRunningState(ClockStack::kMusicOnly);
    // An empty pointer is enough, since only the presence of the name in the cache is checked.
    TextureCache::Insert("picture", boost::shared_ptr<KS50::TTexture>());
    PushModal("game screen")->AddChild(new WatchWindow(watched), false);

    ShutdownGame();
    // Written by the window's destructor inside ShutdownGame, so it proves the order: windows
    // first, then the game state and the clock stack.
    EXPECT_EQ(watched, "game state, running state 2");
    EXPECT_FALSE(Settings::Instance());
    EXPECT_FALSE(GameState::Exists());
    EXPECT_FALSE(SurfaceFactory::Exists());
    EXPECT_EQ(GetClockStack()->GetRunningState(), 0) << "a fresh clock stack";
    EXPECT_FALSE(TextureCache::Contains("picture"));
    // Compares addresses. The cast selects the base part of the wiring that the getter would refer
    // to, since the bases of one object can lie at different addresses.
    EXPECT_NE(&GetGameHooks(), static_cast<GameHooks*>(&wiring));
    EXPECT_NE(&GetEntryHooks(), static_cast<EntryHooks*>(&wiring));
    EXPECT_TRUE(windowManager->GetModalStack().empty());
}

}  // namespace
