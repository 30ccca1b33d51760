#pragma once

#include <cstring>
#include <lua.hpp>

#include "core/foundation/TMessage.h"

// What the window script installs for message userdata: "type" and "name"
// read through the message, and the message belongs to Lua.
inline int TestMessageIndex(lua_State* L) {
    KS50::TMessage* message = KS50::TMessage::ReadFromLua(L, 1);
    const char* key = lua_tostring(L, 2);
    if (!message || !key) return 0;
    if (std::strcmp(key, "type") == 0) {
        lua_pushnumber(L, message->GetType());
        return 1;
    }
    if (std::strcmp(key, "name") == 0) {
        lua_pushstring(L, message->GetName().c_str());
        return 1;
    }
    return 0;
}

inline int TestMessageGc(lua_State* L) {
    delete KS50::TMessage::ReadFromLua(L, 1);
    return 0;
}

inline void InstallMessageMetatable(lua_State* L) {
    lua_newtable(L);
    lua_pushcfunction(L, &TestMessageIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &TestMessageGc);
    lua_setfield(L, -2, "__gc");
    lua_setfield(L, LUA_REGISTRYINDEX, "bwMessageMetatable");
}
