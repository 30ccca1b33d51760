// The Lua side of messages.

#include <lua.hpp>

#include "core/foundation/TMessage.h"

namespace KS50 {

namespace {

const char kMetatableKey[] = "bwMessageMetatable";

}  // namespace

void TMessage::PushToLua(lua_State* L, TMessage* message) {
    lua_checkstack(L, 2);
    *static_cast<TMessage**>(lua_newuserdata(L, sizeof(TMessage*))) = message;
    lua_getfield(L, LUA_REGISTRYINDEX, kMetatableKey);
    lua_setmetatable(L, -2);
}

TMessage* TMessage::ReadFromLua(lua_State* L, int index) {
    // Only a userdata carrying the message metatable holds a message pointer;
    // reading one from any other value would trust script data.
    if (lua_type(L, index) != LUA_TUSERDATA) return nullptr;
    lua_checkstack(L, 2);
    if (!lua_getmetatable(L, index)) return nullptr;
    lua_getfield(L, LUA_REGISTRYINDEX, kMetatableKey);
    const bool isMessage = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return isMessage ? *static_cast<TMessage**>(lua_touserdata(L, index)) : nullptr;
}

}  // namespace KS50
