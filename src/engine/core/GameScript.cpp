#include "engine/core/GameScript.h"

#include <lua.hpp>

#include "core/foundation/TPlatform.h"
#include "core/lua/TScript.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"

namespace lantern_works {

KS50::TScript* GetGameScript() {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    KS50::TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
    return manager ? manager->GetScript() : nullptr;
}

void ClearGameScriptGlobals(const char* const* names, size_t count) {
    KS50::TScript* script = GetGameScript();
    if (!script) return;
    lua_State* L = script->GetRootState();
    for (size_t i = 0; i < count; ++i) {
        lua_pushnil(L);
        lua_setglobal(L, names[i]);
    }
}

}  // namespace lantern_works
