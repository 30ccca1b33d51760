#pragma once
// The value of a Lua expression as tostring gives it, or the error text when
// it fails.

#include <lua.hpp>
#include <string>

namespace game_test {

inline std::string EvalLua(lua_State* L, const std::string& expression) {
    // Either way one string is left: the value or the error.
    luaL_dostring(L, ("return tostring(" + expression + ")").c_str());
    const char* text = lua_tostring(L, -1);
    const std::string value = text ? text : "";
    lua_pop(L, 1);
    return value;
}

}  // namespace game_test
