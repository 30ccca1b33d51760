// A short Lua text run against the window script and the game's functions
// with the engine up (window manager, screen, settings, game state), as a
// player-edited script would run. The text runs under pcall; a Lua error or a
// fatal error is an answer, a crash or a sanitizer report is a finding.
#include <lua.hpp>
#include <string>

#include "FuzzGame.h"
#include "FuzzInput.h"
#include "FuzzLuaBudget.h"
#include "core/files/TFile.h"
#include "core/foundation/TPlatform.h"
#include "core/lua/TScriptCode.h"
#include "core/render/TRenderer.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameState.h"
#include "engine/core/ScoreTable.h"
#include "engine/core/Settings.h"
#include "platform/TPlatformData.h"
#include "support/RecordingRendererImpl.h"
#include "support/ScreenRenderer.h"

namespace {

constexpr int kInstructionBudget = 500000;
constexpr long long kMemoryBudget = 32ll << 20;

const char kLocations[] = "game_locations = { { 'harbour', 'lighthouse' }, { 'attic' } }";

// What a script could reach outside the game: files and libraries by name.
const char kPrelude[] = "package = nil require = nil module = nil dofile = nil loadfile = nil";

const char kRunner[] = "local f = loadstring(fuzz_input) if f then pcall(f) end";

void SetupOnce() {
    fuzz::SetupScriptedEngine();
    KS50::RegisterScriptCodeCreator();
    KS50::AddMemoryFile("scripts/game_locations.lua", kLocations, sizeof(kLocations) - 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = (SetupOnce(), true);
    (void)ready;
    KS50::TWindowManager* manager = new KS50::TWindowManager();
    KS50::TPlatform* platform = new KS50::TPlatform(new KS50::TPlatformData(manager, nullptr, nullptr));
    manager->SetScreen(new KS50::TScreen());
    lua_State* L = manager->GetScript()->GetRootState();

    fuzz::RunUntilFatal([&] {
        lantern_works::Settings::Create();
        lantern_works::RegisterGameFunctions();
        lantern_works::GameState::Create(0);
        luaL_dostring(L, kPrelude);
        lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
        lua_setglobal(L, "fuzz_input");
        fuzz::TLuaBudget budget(L, kInstructionBudget, kMemoryBudget);
        luaL_dostring(L, kRunner);
        lua_settop(L, 0);
    });
    fuzz::RunUntilFatal([&] { manager->Update(); });
    fuzz::RunUntilFatal([&] {
        lantern_works::GameState::Destroy();
        lantern_works::ScoreTable::Destroy();
        lantern_works::Settings::Destroy();
        delete platform;
    });
    return 0;
}
