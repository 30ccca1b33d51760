#pragma once

struct lua_State;

namespace KS50 {

// Keeps one Lua value alive in the registry, under the handle's own address,
// for as long as the handle lives, whatever happens to the Lua stack.
//
// A handle keeps the root state of the VM it was made on, never a
// coroutine's: a handle may outlive the coroutine that made it. Every handle
// must be deleted before its VM is closed.
class TLuaObjectWrapper {
public:
    // Takes the value on top of L's stack (popped).
    explicit TLuaObjectWrapper(lua_State* L);
    // A second registry entry for the other handle's value.
    TLuaObjectWrapper(const TLuaObjectWrapper& other);
    TLuaObjectWrapper& operator=(const TLuaObjectWrapper&) = delete;
    virtual ~TLuaObjectWrapper();

    // Pushes the value onto target, which must be a thread of the same VM
    // (the registry is shared by all of them).
    void Push(lua_State* target) const;
    // lua_objlen of the value: table border, string length, userdata size; 0
    // for other types.
    unsigned GetLength() const;
    // Pushes value[key] (metamethods apply) onto the root state: true with the
    // field on top, false with the stack as it was when the field is nil.
    bool PushField(double index) const;
    bool PushField(const char* name) const;

    // The root state the handle works on.
    lua_State* GetState() const { return mState; }

protected:
    lua_State* mState;
};

// A handle on a function; scripts push it and call it through RunFunction.
class TLuaFunction : public TLuaObjectWrapper {
public:
    explicit TLuaFunction(lua_State* L) : TLuaObjectWrapper(L) {}
    TLuaFunction(const TLuaFunction& other) = default;
};

}  // namespace KS50
