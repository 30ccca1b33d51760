// The game state's functions in the window script.

#include <lua.hpp>

#include "core/foundation/TGameState.h"
#include "core/lua/LuaBind.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"

namespace KS50 {

namespace {

// Each call finds the store anew: it may have been destroyed and made again.
str GetStateForLua(const str& key) {
    TGameState* state = TGameState::GetInstance();
    // Without a store a script reads an empty string, just as for a key never set.
    return state ? state->GetState(key) : str();
}

void SetStateForLua(const str& key, const str& value) {
    // The key passes through unchanged, so "++name" counts up from a script too; without a store
    // the write is dropped.
    if (TGameState* state = TGameState::GetInstance()) state->SetState(key, value);
}

bool QueryMuteGameForLua() {
    TGameState* state = TGameState::GetInstance();
    return state && state->QueryMuteGame();
}

bool QueryRestartModeForLua() {
    TGameState* state = TGameState::GetInstance();
    return state && state->QueryRestartMode();
}

bool QueryJumpToMenuForLua() {
    TGameState* state = TGameState::GetInstance();
    return state && state->QueryJumpToMenu();
}

}  // namespace

// Runs inside the TGameState constructor, before GetInstance has kept the new pointer. Calling
// GetInstance from here would find null and start constructing another store.
void TGameState::BindScriptFunctions() {
    TWindowManager* manager = TWindowManager::GetInstance();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    // The store works without its script functions; binding is tried again only when a new store
    // is constructed.
    if (!script) return;
    lua_State* L = script->GetRootState();
    BindFunction(L, "GetState", &GetStateForLua);
    BindFunction(L, "_SetState", &SetStateForLua);
    BindFunction(L, "QueryMuteGame", &QueryMuteGameForLua);
    BindFunction(L, "QueryRestartMode", &QueryRestartModeForLua);
    BindFunction(L, "QueryJumpToMenu", &QueryJumpToMenuForLua);
}

}  // namespace KS50
