#include "implementation/FontManager.h"

#include <lua.hpp>

#include "core/lua/TScript.h"
#include "engine/core/Common.h"

using KS50::str;

namespace lantern_works {

namespace {

FontManager* gInstance = nullptr;

}  // namespace

FontManager* FontManager::Instance() {
    if (!gInstance) gInstance = new FontManager();
    return gInstance;
}

void FontManager::Destroy() {
    delete gInstance;
    gInstance = nullptr;
}

FontManager::FontManager() : mScript(new KS50::TScript()) {
    // A missing or broken script shows in the answers, not here.
    mScript->RunScript("fonts/scripts/font.lua");
}

FontManager::~FontManager() { delete mScript; }

void FontManager::Ask(const char* function, const char* global, const str& style) {
    // On the root state: a call there never starts or resumes a coroutine,
    // whatever the script's function answers.
    lua_State* L = mScript->GetRootState();
    const int handler = lua_gettop(L) + 1;
    lua_checkstack(L, 4);
    // The host's _ALERT logs what fails.
    lua_getglobal(L, "_ALERT");
    lua_getglobal(L, function);
    lua_pushlstring(L, style.c_str(), static_cast<size_t>(style.byteLength()));
    if (lua_pcall(L, 1, 1, handler) != 0) {
        // What is left is the handler's answer, not the script's.
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_remove(L, handler);
    lua_pushvalue(L, -1);
    lua_setglobal(L, global);
}

unsigned FontManager::GetFontSize(const str& style) {
    Ask("GetFontSize", "CurrentFontSize", style);
    lua_State* L = mScript->GetRootState();
    const double size = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return SaturateToUnsigned(size);
}

str FontManager::GetFontFamily(const str& style) {
    Ask("GetFontFamily", "CurrentFontFamily", style);
    lua_State* L = mScript->GetRootState();
    size_t length = 0;
    const char* family = lua_tolstring(L, -1, &length);
    const str answer = family ? str(family, static_cast<int>(length)) : str();
    lua_pop(L, 1);
    return answer;
}

}  // namespace lantern_works
