#include "implementation/GameEntry.h"

#include <chrono>
#include <memory>
#include <string>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TBundleInfo.h"
#include "core/foundation/TEvent.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TScript.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TLuaConsole.h"
#include "core/winscript/TWindowScript.h"
#include "engine/core/Common.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/SaveNotices.h"
#include "engine/core/ScoreTable.h"
#include "engine/core/Settings.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/TextureCache.h"
#include "implementation/CheckBox.h"
#include "implementation/ChildWindowFinder.h"
#include "implementation/EntryHooks.h"
#include "implementation/GameWindow.h"
#include "implementation/GameWiring.h"
#include "implementation/PersistentAssets.h"
#include "implementation/Slider.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/dialogs/PlayerNotices.h"
#include "implementation/surfaces/MainMenuSurface.h"
#include "implementation/surfaces/hud/HudLink.h"

// Build settings: KS50_GAME_IDENTIFIER and KS50_ENCRYPTION_KEY (bwlib/CMakeLists.txt).
#if !defined(LW_GAME_IDENTIFIER) || !defined(LW_ENCRYPTION_KEY)
#error "LW_GAME_IDENTIFIER and LW_ENCRYPTION_KEY are set by the build"
#endif

namespace lantern_works {

using KS50::str;

namespace {

const char kMainLoop[] = "scripts/mainloop.lua";

// The name box of a new profile: a plain dialog, which no window closes on the
// exit. Left over the game window it would stop the window's timers, and with
// them the fade that ends the game.
const char kNewProfileDialog[] = "new_profile_dialog";

// The dialogue layer of the game window's container.
constexpr int kDialogueLayer = 10;

// The player's folder is "<data home>/<kPublisher>/<LW_GAME_IDENTIFIER>/user".
const char kPublisher[] = "Application Support";

// The string table's stand-in for a label it does not have.
const char kMissingText[] = "#####";

const char kUsage[] =
    "Usage: %s [--cheat=CODE] [--stringtest] [cheat_SCREEN]\n"
    "\n"
    "  cheat_SCREEN     start on the screen SCREEN (for instance cheat_sample_hall), with the\n"
    "                   developer keys on; only the last argument counts\n"
    "  --cheat=CODE     this machine's cheat code, which turns the debug Lua console on\n"
    "  --stringtest     show the string table's texts as x's, so texts not taken from it stand out\n"
    "  --help, -h       print this text and end\n"
    "\n"
    "Other arguments are named in the log and otherwise left alone.\n"
    "\n"
    "Environment:\n"
    "  KS50_RESOURCES   the folder whose \"assets\" folder holds the game's data (by default the\n"
    "                   program's own folder)\n"
    "  XDG_DATA_HOME    the player's folder (profiles, saves, options, scores, logfile.txt)\n"
    "                   is made in $XDG_DATA_HOME/%s/%s/\n"
    "                   (by default $HOME/.local/share/...)\n"
    "  HOME             the home folder, for the defaults above and below\n"
    "  XDG_CONFIG_HOME  read for the desktop folder of other engine games; this game keeps\n"
    "                   nothing there\n"
    "SDL, OpenGL and OpenAL read their own as well (SDL_VIDEODRIVER, ALSOFT_DRIVERS, ...).\n"
    "\n"
    "A start that finds another copy of the game running on the same player's folder says so\n"
    "and ends with status 3.\n";

str gUnknownArguments;

GameWindow* gGameWindow = nullptr;
BasicWindow* gPauseWindow = nullptr;
bool gMainLoopStarted = false;
// Set as the exit's save begins: made or under way, it is not made again.
bool gExitSaveBegun = false;
std::unique_ptr<KS50::TLuaConsole> gConsole;

KS50::TWindowManager* WindowManager() { return KS50::TWindowManager::GetInstance(); }

// Taken as the program is loaded, before main: the cold start's clock.
const std::chrono::steady_clock::time_point gProcessStart = std::chrono::steady_clock::now();
bool gMenuFrameLogged = false;

// The cold start in the log: the first frame that draws the main menu.
void LogFirstMenuFrame() {
    if (gMenuFrameLogged || !gGameWindow) return;
    if (!gGameWindow->GetContainer().GetSurface<MainMenuSurface>(ContainerSurfaceType::kScene, true)) return;
    gMenuFrameLogged = true;
    const auto elapsed = std::chrono::steady_clock::now() - gProcessStart;
    KS50::LogLine(str::sprintf("First menu frame %lld ms after start",
                               static_cast<long long>(
                                   std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count())));
}

KS50::TModalWindow* TopModalWindow() {
    KS50::TWindowManager* manager = WindowManager();
    return manager ? manager->GetTopModalWindow() : nullptr;
}

KS50::TLuaConsole& Console() {
    if (!gConsole) gConsole.reset(new KS50::TLuaConsole());
    return *gConsole;
}

bool IsReallyExitOpen() {
    KS50::TModalWindow* top = TopModalWindow();
    return top && top->FindChildWindow("really_exit", -1);
}

void FireSettingsEvent(SubscriberList& (Settings::*event)()) {
    if (Settings* settings = Settings::Instance()) FireSimpleEvent((settings->*event)());
}

void SetRunningState(int state) { GetClockStack()->SetRunningState(state); }

void RegisterWindowClasses() {
    KS50::TWindowManager* manager = WindowManager();
    EntryHooks& hooks = GetEntryHooks();
    for (const char* name : kGameWindowClasses) {
        const KS50::TClassIdFn creator = hooks.GetWindowClass(name);
        if (!creator) {
            DebugTrace(str::sprintf("Window class %s is not built; scripts cannot make it", name), __FILE__,
                       0);
            continue;
        }
        if (manager) manager->RegisterWindowType(name, creator);
    }
}

void OnActivation(bool active) {
    Settings* settings = Settings::Instance();
    if (settings && settings->IsFullScreen()) FireSimpleEvent(settings->GetFullScreenActivationEvent());
    if (IsReallyExitOpen() || EarlyQuit()) return;
    if (active) {
        // The pointer may have moved while another program had the focus.
        for (BasicWindow* window : {static_cast<BasicWindow*>(gGameWindow), gPauseWindow})
            if (window) window->LookForPointerSoon();
        if (IsMenuWindowOpen()) {
            SetRunningState(ClockStack::kMusicOnly);
        } else {
            SetRunningState(ClockStack::kAllRunning);
            FireSettingsEvent(&Settings::GetResumedEvent);
        }
        return;
    }
    EntryHooks& hooks = GetEntryHooks();
    if (!IsMenuWindowOpen() && gGameWindow && !hooks.IsCutSceneShown() &&
        hooks.GetActiveLayerType() != kDialogueLayer) {
        OpenPauseWindow(false);
    }
    FireSettingsEvent(&Settings::GetPausedEvent);
    SetRunningState(ClockStack::kAllPaused);
}

// The window script ends the application on it.
void PostQuitMessage() {
    KS50::TWindowManager* manager = WindowManager();
    if (manager && manager->GetScript()) {
        manager->GetScript()->DoLuaString("PostMessage( CreateNamedMessage( kQuitNow, \"Quit\" ) )");
    }
}

// The exit without its question: paused game clocks run again, so that its
// fades end.
void ExitWithClocksRunning() {
    if (GetClockStack()->GetRunningState() != ClockStack::kAllRunning) {
        SetRunningState(ClockStack::kAllRunning);
        FireSettingsEvent(&Settings::GetResumedEvent);
    }
    BeginExit();
}

void OnCloseRequest() {
    EntryHooks& hooks = GetEntryHooks();
    if (hooks.IsCutSceneShown()) hooks.SendCutSceneOn();
    if (IsReallyExitOpen()) return;
    if (!gGameWindow) {
        PostQuitMessage();
        return;
    }
    const int state = GetClockStack()->GetRunningState();
    if (state == ClockStack::kAllPaused || state == ClockStack::kMusicOnly) {
        ExitWithClocksRunning();
        return;
    }
    if (!EarlyQuit()) {
        DisplayDialog(TopModalWindow(), "really_exit", "scripts/window/really_exit_window.lua", str(), str());
    }
}

// The session ends (a quit signal): the exit the really-exit window's Yes
// begins, whatever is open.
void OnSessionEnd() {
    if (EarlyQuit()) return;
    if (!gGameWindow) {
        PostQuitMessage();
        return;
    }
    ExitWithClocksRunning();
}

// That exit did not end in time and the application ends after this: the
// save the game window's exit makes, unless it has made it already (on a slow
// disk that save alone takes seconds); the teardown commits the preferences.
void OnEndNow() {
    SetEarlyQuit(true);
    if (gGameWindow && !gExitSaveBegun) SaveProgressForExit();
}

}  // namespace

void PreInitSettings() {
    KS50::TPlatform::SetConfig("publisher", kPublisher);
    KS50::TPlatform::SetConfig("gamename", LW_GAME_IDENTIFIER);
    KS50::TPlatform::SetConfig("softwaretextureculling", "1");
    KS50::TPlatform::SetConfig("encryptionkey", LW_ENCRYPTION_KEY);
    KS50::TPlatform::SetConfig("usemacstorepaths", "1");
}

ProgramArguments ReadProgramArguments(int argc, const char* const* argv) {
    ProgramArguments arguments;
    for (int i = 1; i < argc && argv; ++i) {
        const std::string argument = argv[i] ? argv[i] : "";
        if (argument == "--help" || argument == "-h") {
            arguments.usage = true;
            continue;
        }
        // The engine finds these anywhere in an argument; the start-up option is the last word.
        const bool known = argument.find("--cheat") != std::string::npos ||
                           argument.find("--stringtest") != std::string::npos ||
                           (i == argc - 1 && argument.compare(0, 6, "cheat_") == 0);
        if (known) continue;
        if (arguments.unknown.byteLength() > 0) arguments.unknown += str(" ");
        arguments.unknown += str("\"") + str(argument.c_str()) + str("\"");
    }
    return arguments;
}

str GetUsage() { return str::sprintf(kUsage, KS50::GetBundleName().c_str(), kPublisher, LW_GAME_IDENTIFIER); }

void SetUnknownArguments(const str& unknown) { gUnknownArguments = unknown; }

str GetStartupOption(const str& commandLine) {
    const std::string line(commandLine.c_str(), static_cast<size_t>(commandLine.byteLength()));
    const size_t blank = line.rfind(' ');
    if (blank == std::string::npos || blank == 0) return str();
    const std::string word = line.substr(blank + 1);
    static const std::string kPrefix = "cheat_";
    if (word.compare(0, kPrefix.size(), kPrefix) != 0) return str();
    return str(word.substr(kPrefix.size()).c_str());
}

bool InitGame(const char* commandLine) {
    // "user:" exists from here on, and the log belongs in it.
    OpenLogFile();
    if (gUnknownArguments.byteLength() > 0) {
        KS50::LogLine(str::sprintf("The game does not know these arguments and leaves them alone: %s",
                                   gUnknownArguments.c_str())
                          .c_str());
    }
    const str option = GetStartupOption(str(commandLine ? commandLine : ""));
    str title = Localize("global@nll@window_title");
    // Without the game's strings (no data found) the stand-in would be the title.
    if (title == kMissingText) title = KS50::GetBundleName();
    KS50::TPlatform::SetConfig("windowtitle", title);
    Settings::Create();
    // A user folder past the system's path limit, or no home, leaves "user:" unset.
    if (KS50::GetUserDirectory().byteLength() == 0) {
        TellUserFolderUnusable();
    } else {
        TellLastSessionNotSaved();
    }
    Settings::Instance()->ApplyDisplaySettings();
    GameState::Create(0);
    GameState::Instance().SetStartScreen(option);
    RegisterGameFunctions();
    RegisterWindowClasses();
    KS50::TWindowManager* manager = WindowManager();
    if (KS50::TWindow* cursor = GetEntryHooks().GetGameCursor()) {
        if (manager) manager->AddRootWindow(cursor);
    }
    if (KS50::TPlatform* platform = KS50::TPlatform::GetInstance()) platform->ShowCursor(false);
    // The script host logs a main loop that fails; the game goes on without one.
    gMainLoopStarted = manager && manager->GetScript() && manager->GetScript()->RunScript(kMainLoop);
    if (!gMainLoopStarted && !KS50::FileExists(kMainLoop)) {
        KS50::LogLine(
            str::sprintf("The data hold no %s; the game starts without its main loop", kMainLoop).c_str());
    }
    InitDebugTraceFolders();
    return true;
}

int HandleSystemEvent(KS50::TEvent* event) {
    if (!event) return 1;
    switch (event->type) {
        case KS50::kEventActivate:
            OnActivation(event->param == 1);
            break;
        case KS50::kEventFullScreen:
            if (Settings* settings = Settings::Instance()) settings->StoreFullScreenState();
            break;
        case KS50::kEventCloseRequest:
            if (event->param == KS50::kCloseSessionEnds) {
                OnSessionEnd();
            } else if (event->param == KS50::kCloseNow) {
                OnEndNow();
            } else {
                OnCloseRequest();
            }
            break;
        default:
            break;
    }
    if (Console().HandleEvent(*event)) return 1;
    if (KS50::TWindowManager* manager = WindowManager()) manager->HandleEvent(event);
    return 1;
}

void DrawGame() {
    if (KS50::TWindowManager* manager = WindowManager()) manager->Draw();
    LogFirstMenuFrame();
}

void UpdateGame(float /*elapsedSeconds*/) {
    // The game times itself by window timers and its clocks.
    if (KS50::TWindowManager* manager = WindowManager()) manager->Update();
}

void ShutdownGame() {
    gExitSaveBegun = false;
    KeepUnseenSaveFailures(IsPlayerNoticePending);
    if (gConsole) gConsole->Shutdown();
    gConsole.reset();
    // The windows and their surfaces still use the singletons below; the
    // engine would delete them only after this callback.
    if (KS50::TWindowManager* manager = WindowManager()) manager->DestroyAll();
    Settings::Destroy();
    CheckBox::ReleaseImages();
    Slider::ReleaseImages();
    ScoreTable::Destroy();
    SurfaceFactory::Destroy();
    DestroyPersistentAssets();
    GameState::Destroy();
    ClockStack::Destroy();
    TextureCache::Destroy();
    RemoveGameWiring();
}

bool IsMainLoopStarted() { return gMainLoopStarted; }

bool IsMenuWindowOpen() {
    KS50::TModalWindow* top = TopModalWindow();
    EntryHooks& hooks = GetEntryHooks();
    KS50::TWindow* found = ChildWindowFinder::Find(top, hooks.GetWindowClass("BasicWindow"));
    if (!found) return false;
    const KS50::TClassIdFn gameWindow = hooks.GetWindowClass("GameWindow");
    return !(gameWindow && found->IsKindOf(gameWindow));
}

void BeginExit() {
    SetEarlyQuit(true);
    KS50::TWindowManager* manager = WindowManager();
    if (manager) {
        for (KS50::TModalWindow* modal : manager->GetModalStack()) {
            if (modal->GetName() != kNewProfileDialog) continue;
            manager->DoPopModal(kNewProfileDialog);
            break;
        }
    }
    KS50::TWindow* cursor = GetEntryHooks().GetGameCursor();
    if (manager && cursor) manager->RemoveRootWindow(cursor);
    FireSimpleEvent(GetCloseAnimatedWindowsEvent());
}

bool SaveProgressForExit() {
    gExitSaveBegun = true;
    FindHud().KeepRemainingTime();
    if (GameState::Exists() && AnimationRegistry::Exists()) AnimationRegistry::GetInstance().SaveAllStates();
    return SaveCurrentProgress();
}

GameWindow* GetGameWindow() { return gGameWindow; }
void SetGameWindow(GameWindow* window) {
    // The exit's save is the progress of the window it was made for.
    if (window != gGameWindow) gExitSaveBegun = false;
    gGameWindow = window;
}
BasicWindow* GetPauseWindow() { return gPauseWindow; }
void SetPauseWindow(BasicWindow* window) { gPauseWindow = window; }

SubscriberList& GetCloseAnimatedWindowsEvent() {
    static SubscriberList event;
    return event;
}

}  // namespace lantern_works
