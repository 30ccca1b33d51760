/*
 * Implements functions that window scripts call by global name, and binds them to Lua in
 * RegisterGameFunctions. Work outside this layer goes through GetGameHooks, Settings and
 * GameState; three process-wide flags carry the quit, fade-out and pause-window states between
 * callers. A new profile follows a fixed order: close the running game under the old profile,
 * switch, then load again. The functions that write files under a script's name check that name
 * before they touch the disk.
 */
#include "engine/core/GameFunctions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <lua.hpp>
#include <vector>

#include "core/files/SafeSave.h"
#include "core/files/TFile.h"
#include "core/files/WholeFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/LuaBind.h"
#include "core/lua/TScript.h"
#include "core/text/TTextGraphic.h"
#include "core/window/TModalWindow.h"
#include "core/window/TWindowManager.h"
#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/SaveEncoding.h"
#include "engine/core/Settings.h"

namespace lantern_works {

using KS50::str;

namespace {

bool gEarlyQuit = false;
bool gFadeoutRequested = false;
bool gPauseWindowVisible = false;

// Shared by OpenLogFile and SaveBugReport, so a report copies the very file the log goes to.
const char kLogFile[] = "user:logfile.txt";

KS50::TWindowManager* WindowManager() {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    return platform ? platform->GetWindowManager() : nullptr;
}

// Script-given names become file names in the user folder: only one plain
// part is taken, so a name picks neither a folder nor another kind of file.
bool IsPlainFileName(const str& name, const char* function) {
    const char* text = name.c_str();
    bool plain = name.byteLength() > 0 && name != "." && name != "..";
    // Stops at the first separator: "slot1" passes, "a/b" fails at its second character. The colon
    // is barred because it would bring in a prefix such as "user:".
    for (const char* p = text; plain && *p; ++p) plain = *p != '/' && *p != '\\' && *p != ':';
    if (!plain) KS50::LogLine(str::sprintf("%s: \"%s\" is not a plain file name; nothing was written", function, text).c_str());
    return plain;
}

bool FileExistsFromScript(const str& path) { return KS50::FileExists(path); }
// Empty, but bound so that a script calling set_cursor_visible finds a function and not nil.
void SetCursorVisible(bool) {}
void RefreshCursorSettings() {}

}  // namespace

bool EarlyQuit() { return gEarlyQuit; }
void SetEarlyQuit(bool quit) { gEarlyQuit = quit; }

void StartFadeout() { gFadeoutRequested = true; }
void ClearFadeoutRequest() { gFadeoutRequested = false; }
bool IsFadeoutRequested() { return gFadeoutRequested; }

void OpenPauseWindow(bool visible) {
    gPauseWindowVisible = visible;
    KS50::TWindowManager* manager = WindowManager();
    DisplayDialog(manager ? manager->GetTopModalWindow() : nullptr, "pause", "scripts/window/pause_window.lua", str(),
                  str());
}

bool IsPauseWindowVisible() { return gPauseWindowVisible; }

void UpdateMainMenuProfilesButton() { GetGameHooks().UpdateProfilesButton(); }

bool CloseCurrentGame() {
    // Nothing to save counts as saved, so NewProfileDialogOK need not tell the two apart.
    if (!GameState::Exists()) return true;
    const bool saved = SaveCurrentProgress();
    // Only after the save, which needs the state; a failed save does not keep the state alive.
    GameState::Destroy();
    return saved;
}

bool OpenLogFile() {
    // Named through the file layer, so the name resolves later on; opened by
    // the log itself, which replaces a link or a FIFO at the name.
    const str path = KS50::ResolvePath(kLogFile, false);
    if (path.byteLength() == 0) {
        KS50::LogLine(
            str::sprintf("The log file \"%s\" cannot be opened; the log goes to standard error only.",
                         kLogFile)
                .c_str());
        return false;
    }
    return KS50::SetLogFile(path.c_str());
}

// std::ceil is overloaded, so its bare name has no single address to bind.
float Ceil(float value) { return std::ceil(value); }

void MoveToFront(const str& name) {
    KS50::TWindowManager* manager = WindowManager();
    KS50::TModalWindow* top = manager ? manager->GetTopModalWindow() : nullptr;
    if (!top) return;
    if (KS50::TWindow* window = top->FindChildWindow(name, -1)) window->SetZOrder(1);
}

unsigned GetRequesterTextHeight(const str& text, int width, int height, unsigned flags, const str& font, int size) {
    KS50::TTextGraphic graphic(text, width, height, flags, font, size, kWhite);
    KS50::TRect bounds;
    graphic.GetTextBounds(bounds, 1.0f);
    // Widened to 64 bits so the difference cannot overflow, and held at zero because -3 as an
    // unsigned would read 4294967293.
    return static_cast<unsigned>(std::max<int64_t>(0, static_cast<int64_t>(bounds.bottom) - bounds.top));
}

// Replaces the default profile only when the close saved, there was a current user and at most two
// profiles exist, the new one included.
int NewProfileDialogOK(const str& nameGiven) {
    if (nameGiven.byteLength() == 0) return 1;
    // Lowered before the check, so "Player" and "player" count as one name.
    const str name = LowerCaseName(nameGiven);
    Settings* settings = Settings::Instance();
    if (!settings) return 1;
    if (settings->IsUserNameTaken(name)) return 2;
    // Read before CreateNewUser, while it still names the profile in use until now.
    const int previous = settings->GetCurrentUser();
    // A default profile is judged by her saves, whole only when the close wrote them.
    const bool saved = CloseCurrentGame();
    if (!settings->CreateNewUser(name)) {
        // The player was told; the profile before goes on where it was.
        LoadCurrentProgress();
        UpdateMainMenuProfilesButton();
        return 3;
    }
    // CloseCurrentGame left no game state, so one is loaded for the new profile.
    LoadCurrentProgress();
    settings->Commit();
    // The first real profile replaces the default one, unless she holds
    // something a player would lose: then she stays beside it.
    if (saved && previous >= 0 && settings->GetNumUsers() <= 2 && settings->IsReplaceableDefault(previous))
        settings->DeleteUser(previous);
    UpdateMainMenuProfilesButton();
    return 0;
}

void NewProfileDialogCancel() {
    Settings* settings = Settings::Instance();
    // Cancelling with no profile stored would leave nobody to play as, so a default one is made;
    // otherwise the profiles stay as they are.
    if (settings && settings->GetNumUsers() == 0) settings->CreateNewUser(Settings::kDefaultUserName);
    // The menu names who plays now.
    UpdateMainMenuProfilesButton();
}

void NewProfileDialogOKStartGame() {
    GameState::Destroy();
    GameState::Create(0);
    UpdateMainMenuProfilesButton();
    // Last, so listeners find the new game state in place.
    if (Settings* settings = Settings::Instance()) FireSimpleEvent(settings->GetProfileChangedEvent());
}

void PlayActionSound(const str& name, float volume) {
    // Written as a negation so that NaN is refused too; volume <= 0 would let it through.
    if (name.byteLength() == 0 || !(volume > 0.0f)) return;
    GameHooks& hooks = GetGameHooks();
    // Actions replayed while a saved state is restored stay silent.
    if (!hooks.HasLogicalSequence() || hooks.IsRestoringState()) return;
    PlaySoundFromDatabase(name, false, volume, 0, 100);
}

bool SaveBugReport(const str& name) {
    if (!IsPlainFileName(name, "SaveBugReport")) return false;
    // The report would empty the log it copies.
    if (name.compare("logfile", str::kIgnoreCase) == 0) {
        KS50::LogLine("SaveBugReport: the report may not be named after the log file; nothing was written");
        return false;
    }
    // The log is read whole before the report is written; if it cannot be read, no report is made.
    std::vector<uint8_t> bytes;
    if (KS50::ReadWholeFile(kLogFile, bytes) != KS50::TWholeFile::kRead) return false;
    return KS50::SaveFileSafely(str("user:") + name + ".txt", bytes.data(), bytes.size());
}

bool SaveGame(const str& name) {
    if (!IsPlainFileName(name, "SaveGame")) return false;
    // For "slot1" this is "user:saves/slot1#", which both file-name functions below receive.
    const str folder = str::sprintf("user:saves/%s#", name.c_str());
    GameHooks& hooks = GetGameHooks();
    if (hooks.HasLogicalSequence()) hooks.SaveLogicalStateTo(GetLogicalStateFileName(0, folder));
    return GameState::Instance().SaveToFile(GetGameStateFileName(0, folder));
}

void SkipCurrentTopMinigame() { GetGameHooks().SkipActiveMinigame(); }

void RegisterGameFunctions() {
    KS50::TScript* script = GetGameScript();
    if (!script) return;
    lua_State* L = script->GetRootState();
    // Scripts depend on these names, and BindFunction sees only the C++ signature, so changing a
    // parameter changes what scripts must pass.
    KS50::BindFunction(L, "EarlyQuit", &EarlyQuit);
    KS50::BindFunction(L, "StartFadeout", &StartFadeout);
    KS50::BindFunction(L, "ceil", &Ceil);
    KS50::BindFunction(L, "move_to_front", &MoveToFront);
    KS50::BindFunction(L, "set_cursor_visible", &SetCursorVisible);
    KS50::BindFunction(L, "refresh_cursor_settings", &RefreshCursorSettings);
    KS50::BindFunction(L, "GetRequesterTextHeight", &GetRequesterTextHeight);
    // Measured exactly as the one above.
    KS50::BindFunction(L, "GetRequesterLocalizedTextHeight", &GetRequesterTextHeight);
    KS50::BindFunction(L, "NewProfileDialogOK", &NewProfileDialogOK);
    KS50::BindFunction(L, "NewProfileDialogCancel", &NewProfileDialogCancel);
    KS50::BindFunction(L, "NewProfileDialogOKStartGame", &NewProfileDialogOKStartGame);
    // The name as the game keeps it, for the scripts' messages about it.
    KS50::BindFunction(L, "LowerCaseName", &LowerCaseName);
    KS50::BindFunction(L, "FileExists", &FileExistsFromScript);
    KS50::BindFunction(L, "PlayActionSound", &PlayActionSound);
    KS50::BindFunction(L, "SaveBugReport", &SaveBugReport);
    KS50::BindFunction(L, "SaveGame", &SaveGame);
    KS50::BindFunction(L, "SkipCurrentTopMinigame", &SkipCurrentTopMinigame);
}

}  // namespace lantern_works
