/*
 * Reads typed values for window styles out of Lua tables. The getters share one path: Lookup runs
 * LookupChain in a protected call and, on success, leaves a single value on top of the handle's
 * Lua state, which the getter converts and takes off again. A nil or failed lookup leaves nothing
 * behind, so the getter can return its fallback or null straight away. A new getter has to keep
 * that balance, or the Lua stack grows with each read.
 */
#include "core/window/TWindowStyle.h"

#include <lua.hpp>

#include "core/foundation/LogLine.h"
#include "core/foundation/SaturatedCast.h"
#include "core/lua/TLuaObjectWrapper.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"

namespace KS50 {

namespace {

// A chain of default styles whose "parent" links loop would never end.
constexpr int kMaxChainTables = 256;

// Arguments: the style value and the key. Returns the first value of the
// chain that is not nil, or nothing. Runs protected: a style table's
// __index may fail.
int LookupChain(lua_State* L) {
    lua_settop(L, 2);
    lua_pushvalue(L, 1);
    for (int tables = 0; tables < kMaxChainTables; ++tables) {
        lua_pushvalue(L, 2);
        // Slot 3 holds the table being searched. The globals branch can be taken on the first pass
        // only, because later passes return below unless slot 3 is a table.
        lua_gettable(L, lua_istable(L, 3) ? 3 : LUA_GLOBALSINDEX);
        if (!lua_isnil(L, -1)) return 1;
        lua_pop(L, 1);
        if (tables == 0) {
            lua_getglobal(L, "gCurrentDefaultStyle");
        } else {
            lua_getfield(L, 3, "parent");
        }
        lua_replace(L, 3);
        if (!lua_istable(L, 3)) return 0;
    }
    return 0;
}

}  // namespace

bool TWindowStyle::Lookup(const str& key) const {
    if (!mTable) return false;
    lua_State* L = mTable->GetState();
    lua_checkstack(L, 4);
    lua_pushcfunction(L, &LookupChain);
    mTable->Push(L);
    lua_pushlstring(L, key.c_str(), static_cast<size_t>(key.byteLength()));
    // An error raised by a failing __index ends up here as a value on the stack, so one bad key is
    // logged and then read as missing.
    if (lua_pcall(L, 2, 1, 0) != 0) {
        const char* error = lua_tostring(L, -1);
        LogLine(str::getFormatted("Lua Error: %s\n\twhen %s", str(error ? error : "(not a string)"),
                                  str("reading the window style key ") + key));
        lua_pop(L, 1);
        return false;
    }
    if (!lua_isnil(L, -1)) return true;
    lua_pop(L, 1);
    return false;
}

double TWindowStyle::GetNumber(const str& key, double fallback) const {
    if (!Lookup(key)) return fallback;
    lua_State* L = mTable->GetState();
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

int TWindowStyle::GetInt(const str& key, int fallback) const {
    return SaturatedInt32(GetNumber(key, fallback));
}

str TWindowStyle::GetString(const str& key, const str& fallback) const {
    if (!Lookup(key)) return fallback;
    lua_State* L = mTable->GetState();
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // lua_tolstring turns a number into text in this stack copy, not in the style table. The str
    // is built before the pop, after which Lua may collect the bytes.
    str value = text ? str(text, static_cast<int>(length)) : str();
    lua_pop(L, 1);
    return value;
}

bool TWindowStyle::GetBool(const str& key, bool fallback) const {
    if (!Lookup(key)) return fallback;
    return TScript::PopBool(mTable->GetState());
}

bool TWindowStyle::IsNumber(const str& key) const {
    if (!Lookup(key)) return false;
    lua_State* L = mTable->GetState();
    const bool number = lua_isnumber(L, -1) != 0;
    lua_pop(L, 1);
    return number;
}

TLuaTable* TWindowStyle::GetTable(const str& key) const { return NewHandle<TLuaTable>(key, LUA_TTABLE); }

TLuaFunction* TWindowStyle::GetFunction(const str& key) const {
    return NewHandle<TLuaFunction>(key, LUA_TFUNCTION);
}

template <class T>
T* TWindowStyle::NewHandle(const str& key, int type) const {
    if (!Lookup(key)) return nullptr;
    lua_State* L = mTable->GetState();
    if (lua_type(L, -1) == type) return new T(L);
    lua_pop(L, 1);
    return nullptr;
}

}  // namespace KS50
