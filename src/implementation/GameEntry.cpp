#include "implementation/GameEntry.h"

#include <chrono>
#include <memory>
#include <string>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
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
#include "engine/core/ScoreTable.h"
#include "engine/core/Settings.h"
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
#include "implementation/surfaces/MainMenuSurface.h"

// Build settings: KS50_GAME_IDENTIFIER and KS50_ENCRYPTION_KEY (bwlib/CMakeLists.txt).
#if !defined(LW_GAME_IDENTIFIER) || !defined(LW_ENCRYPTION_KEY)
#error "LW_GAME_IDENTIFIER and LW_ENCRYPTION_KEY are set by the build"
#endif

namespace lantern_works {

using KS50::str;

namespace {

const char kMainLoop[] = "scripts/mainloop.lua";

// The dialogue layer of the game window's container.
constexpr int kDialogueLayer = 10;

GameWindow* gGameWindow = nullptr;
BasicWindow* gPauseWindow = nullptr;
bool gMainLoopStarted = false;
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

void OnCloseRequest() {
    EntryHooks& hooks = GetEntryHooks();
    if (hooks.IsCutSceneShown()) hooks.SendCutSceneOn();
    if (IsReallyExitOpen()) return;
    if (!gGameWindow) {
        KS50::TWindowManager* manager = WindowManager();
        if (manager && manager->GetScript()) {
            manager->GetScript()->DoLuaString("PostMessage( CreateNamedMessage( kQuitNow, \"Quit\" ) )");
        }
        return;
    }
    const int state = GetClockStack()->GetRunningState();
    if (state == ClockStack::kAllPaused || state == ClockStack::kMusicOnly) {
        SetRunningState(ClockStack::kAllRunning);
        FireSettingsEvent(&Settings::GetResumedEvent);
        BeginExit();
        return;
    }
    if (!EarlyQuit()) {
        DisplayDialog(TopModalWindow(), "really_exit", "scripts/window/really_exit_window.lua", str(), str());
    }
}

}  // namespace

void PreInitSettings() {
    KS50::TPlatform::SetConfig("publisher", "Application Support");
    KS50::TPlatform::SetConfig("gamename", LW_GAME_IDENTIFIER);
    KS50::TPlatform::SetConfig("softwaretextureculling", "1");
    KS50::TPlatform::SetConfig("encryptionkey", LW_ENCRYPTION_KEY);
    KS50::TPlatform::SetConfig("usemacstorepaths", "1");
}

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
    const str option = GetStartupOption(str(commandLine ? commandLine : ""));
    KS50::TPlatform::SetConfig("windowtitle", Localize("global@nll@window_title"));
    Settings::Create();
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
            OnCloseRequest();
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
    KS50::TWindow* cursor = GetEntryHooks().GetGameCursor();
    if (manager && cursor) manager->RemoveRootWindow(cursor);
    FireSimpleEvent(GetCloseAnimatedWindowsEvent());
}

GameWindow* GetGameWindow() { return gGameWindow; }
void SetGameWindow(GameWindow* window) { gGameWindow = window; }
BasicWindow* GetPauseWindow() { return gPauseWindow; }
void SetPauseWindow(BasicWindow* window) { gPauseWindow = window; }

SubscriberList& GetCloseAnimatedWindowsEvent() {
    static SubscriberList event;
    return event;
}

}  // namespace lantern_works
