/*
 * Reads typed values out of a table through PushField, which leaves the field on the stack only
 * when it is not nil. Each reader then converts the field and pops it, or lets a new handle take
 * it. Next walks the table with lua_next and keeps its position in a key handle between calls.
 */
#include "core/lua/TLuaTable.h"

#include <lua.hpp>

namespace KS50 {

namespace {

str ReadString(lua_State* L) {
    size_t length = 0;
    // A number is converted to text in place, but only in this stack copy; the table keeps its
    // number.
    const char* text = lua_tolstring(L, -1, &length);
    return text ? str(text, static_cast<int>(length)) : str();
}

// Reads and deletes the sub-table handle.
TVec4 ColorOf(TLuaTable* table, const TVec4& fallback) {
    if (!table) return fallback;
    TVec4 color;
    // Lua arrays count from 1, hence i + 1. With a fallback of (1, 1, 1, 1), {0.5, 0.2} gives
    // (0.5, 0.2, 1, 1).
    for (int i = 0; i < 4; ++i) color[i] = static_cast<float>(table->GetNumber(i + 1.0, fallback[i]));
    delete table;
    return color;
}

}  // namespace

str TLuaTable::GetString(const char* name, const str& fallback) const {
    if (!PushField(name)) return fallback;
    str text = ReadString(mState);
    lua_pop(mState, 1);
    return text;
}

str TLuaTable::GetString(double index, const str& fallback) const {
    if (!PushField(index)) return fallback;
    str text = ReadString(mState);
    lua_pop(mState, 1);
    return text;
}

double TLuaTable::GetNumber(const char* name, double fallback) const {
    if (!PushField(name)) return fallback;
    const double number = lua_tonumber(mState, -1);
    lua_pop(mState, 1);
    return number;
}

double TLuaTable::GetNumber(double index, double fallback) const {
    if (!PushField(index)) return fallback;
    const double number = lua_tonumber(mState, -1);
    lua_pop(mState, 1);
    return number;
}

bool TLuaTable::GetBool(const char* name, bool fallback) const {
    if (!PushField(name)) return fallback;
    const bool value = lua_toboolean(mState, -1) != 0;
    lua_pop(mState, 1);
    return value;
}

TLuaTable* TLuaTable::GetTable(const char* name) const {
    if (!PushField(name)) return nullptr;
    // The new handle takes the field off the stack, so only the other path pops it.
    if (lua_istable(mState, -1)) return new TLuaTable(mState);
    lua_pop(mState, 1);
    return nullptr;
}

TLuaTable* TLuaTable::GetTable(double index) const {
    if (!PushField(index)) return nullptr;
    if (lua_istable(mState, -1)) return new TLuaTable(mState);
    lua_pop(mState, 1);
    return nullptr;
}

TVec4 TLuaTable::GetColor(const str& name, const TVec4& fallback) const {
    return ColorOf(GetTable(name.c_str()), fallback);
}

TVec4 TLuaTable::GetColor(double index, const TVec4& fallback) const {
    return ColorOf(GetTable(index), fallback);
}

TLuaObjectWrapper* TLuaTable::Next(TLuaObjectWrapper*& key) const {
    const int top = lua_gettop(mState);
    Push(mState);
    lua_checkstack(mState, 2);
    if (key) {
        // The key must be on the stack before its handle goes, since deleting the handle clears
        // the registry entry.
        key->Push(mState);
        delete key;
        key = nullptr;
    } else {
        lua_pushnil(mState);
    }
    TLuaObjectWrapper* value = nullptr;
    if (lua_next(mState, -2)) {
        // lua_next leaves the key below the value, so the value's handle must be made first; that
        // uncovers the key for the second one.
        value = new TLuaObjectWrapper(mState);
        key = new TLuaObjectWrapper(mState);
    }
    lua_settop(mState, top);
    return value;
}

}  // namespace KS50
