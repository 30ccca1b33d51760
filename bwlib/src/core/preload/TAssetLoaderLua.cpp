// The batch loader's Lua side: its private script, the six functions bound to
// the loader and the support chunk that descriptions are written in.

#include <lua.hpp>

#include "assetloadersupport_bc.h"
#include "core/preload/TAssetLoader.h"
#include "core/foundation/LogLine.h"
#include "core/lua/LuaBind.h"
#include "core/lua/LuaState.h"
#include "core/lua/TScript.h"

namespace KS50 {

namespace {

void BindLoader(lua_State* L, TAssetLoader* loader) {
    BindFunction(L, "_AddFiles", loader, &TAssetLoader::AddFiles);
    BindFunction(L, "SetFlags", loader, &TAssetLoader::SetFlags);
    BindFunction(L, "Start", loader, &TAssetLoader::Start);
    BindFunction(L, "GetNextFile", loader, &TAssetLoader::GetNextFile);
    BindFunction(L, "_StartAtlas", loader, &TAssetLoader::StartAtlas);
    BindFunction(L, "_EndAtlas", loader, &TAssetLoader::EndAtlas);
}

// Without it a description can still call the bound functions itself.
void RunSupportChunk(TScript& script) {
    lua_State* L = script.GetState();
    if (LoadEmbeddedChunk(L, luaJIT_BC_assetloadersupport, luaJIT_BC_assetloadersupport_SIZE,
                          "=assetloadersupport.lua") != 0) {
        LogLine(str::sprintf("TAssetLoader: the support chunk does not load: %s", lua_tostring(L, -1)));
        lua_pop(L, 1);
        return;
    }
    const int top = lua_gettop(L) - 1;
    script.RunFunction(0, 0);
    lua_settop(L, top);
}

}  // namespace

bool TAssetLoader::RunScript(const str& fileName, const str& tableName) {
    // Its state lives only while the description runs.
    TScript script;
    BindLoader(script.GetState(), this);
    RunSupportChunk(script);
    if (!script.RunScript(fileName)) {
        LogLine(str::sprintf("TAssetLoader: the loader script %s did not run", fileName.c_str()));
        return false;
    }
    if (tableName.byteLength() == 0) return true;

    lua_State* L = script.GetState();
    lua_checkstack(L, 2);
    lua_getglobal(L, tableName.c_str());
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        LogLine(str::sprintf("TAssetLoader: %s in %s is not a table", tableName.c_str(), fileName.c_str()));
        return false;
    }
    lua_getglobal(L, "Load");
    lua_insert(L, -2);
    // Errors go to _ALERT and end the description; what it collected stays.
    script.RunFunction(1, 0);
    return true;
}

}  // namespace KS50
