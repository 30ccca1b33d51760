/*
 * Derives a content's name from its root folder and runs its Lua configuration script.
 * ReadConfiguration publishes the folder getter as a global, runs the script and takes over the
 * table that the script left in a second global.
 */
#include "implementation/dialogs/DialogueContent.h"

#include <lua.hpp>
#include <string>

#include "core/lua/LuaBind.h"
#include "core/lua/TScript.h"
#include "engine/core/Common.h"
#include "engine/core/GameScript.h"

namespace lantern_works {

namespace {

const char kRootGlobal[] = "GetContentRoot";
const char kTableGlobal[] = "content";

void SetGlobalNil(lua_State* L, const char* global) {
    lua_pushnil(L);
    lua_setglobal(L, global);
}

}  // namespace

KS50::str DialogueContent::GetContentName() const {
    std::string folder = rootFolder.c_str();
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    // For "dialog/options/" the trailing slash is already popped, and the text after the last
    // remaining slash is "options". Without a slash rfind gives npos, and npos + 1 wraps to 0, so
    // the whole string is kept.
    return KS50::str(folder.substr(folder.rfind('/') + 1).c_str());
}

std::unique_ptr<KS50::TLuaTable> DialogueContent::ReadConfiguration(const KS50::str& name) {
    if (rootFolder.byteLength() == 0) return nullptr;
    const KS50::str path = KS50::str::getFormatted("scripts/dialogue_contents/%s.lua", name);
    KS50::TScript* script = GetGameScript();
    if (!script)
        RaiseFatalError(KS50::str::getFormatted("Can not read dialogue content configuration %s", path));
    lua_State* L = script->GetRootState();
    // A script that sets no table must not hand over the previous content's.
    SetGlobalNil(L, kTableGlobal);
    KS50::BindFunction(L, kRootGlobal, static_cast<const DialogueContent*>(this),
                       &DialogueContent::GetContentRoot);
    const bool ran = script->RunScript(path);
    std::unique_ptr<KS50::TLuaTable> table(ran ? script->GetGlobalTable(kTableGlobal) : nullptr);
    // The getter was bound to this content's raw pointer, so it is removed before the result is
    // checked, whether the script succeeded or not.
    SetGlobalNil(L, kRootGlobal);
    if (!ran)
        RaiseFatalError(KS50::str::getFormatted("Can not read dialogue content configuration %s", path));
    return table;
}

}  // namespace lantern_works
