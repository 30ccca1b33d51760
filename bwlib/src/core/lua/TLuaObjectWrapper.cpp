/*
 * Stores each value in the Lua registry with the handle's own address as a light userdata key,
 * which keeps the value reachable for the garbage collector until the destructor writes nil under
 * that key. The readers push the value back from the registry, work on the copy on the stack and
 * remove it again.
 */
#include "core/lua/TLuaObjectWrapper.h"

#include <lua.hpp>

#include "core/lua/LuaState.h"

namespace KS50 {

TLuaObjectWrapper::TLuaObjectWrapper(lua_State* L) : mState(RootStateOf(L)) {
    // The key goes on top and is then moved under the value, the order lua_rawset expects; that
    // call pops both.
    lua_pushlightuserdata(L, this);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::TLuaObjectWrapper(const TLuaObjectWrapper& other) : mState(other.mState) {
    lua_checkstack(mState, 2);
    lua_pushlightuserdata(mState, this);
    other.Push(mState);
    lua_rawset(mState, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper() {
    lua_checkstack(mState, 2);
    lua_pushlightuserdata(mState, this);
    lua_pushnil(mState);
    lua_rawset(mState, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push(lua_State* target) const {
    lua_checkstack(target, 1);
    lua_pushlightuserdata(target, const_cast<TLuaObjectWrapper*>(this));
    lua_rawget(target, LUA_REGISTRYINDEX);
}

unsigned TLuaObjectWrapper::GetLength() const {
    Push(mState);
    const unsigned length = static_cast<unsigned>(lua_objlen(mState, -1));
    lua_pop(mState, 1);
    return length;
}

bool TLuaObjectWrapper::PushField(double index) const {
    Push(mState);
    lua_checkstack(mState, 1);
    lua_pushnumber(mState, index);
    lua_gettable(mState, -2);
    // Takes the container from under the field, so a nil result needs just one pop.
    lua_remove(mState, -2);
    if (!lua_isnil(mState, -1)) return true;
    lua_pop(mState, 1);
    return false;
}

bool TLuaObjectWrapper::PushField(const char* name) const {
    Push(mState);
    lua_checkstack(mState, 1);
    lua_getfield(mState, -1, name);
    lua_remove(mState, -2);
    if (!lua_isnil(mState, -1)) return true;
    lua_pop(mState, 1);
    return false;
}

}  // namespace KS50
