#pragma once
// Native functions bound to Lua: a C closure whose upvalue holds the object
// and the member function (or a plain function), and a dispatcher that
// converts the arguments, calls, and pushes the result.
//
//   BindFunction(L, "SetVolume", mixer, &TMixer::SetVolume);   // typed
//   BindRawFunction(L, "Pairs", this, &TMine::Pairs);          // int (lua_State*)
//
// Arguments: numbers become int, unsigned, float or double; booleans; strings
// become str (a number gives its text); tables become TLuaTable handles;
// message userdata become TMessage pointers. A missing argument arrives as
// "", 0, false or null. A table handle lives until the root script's next
// flush. Results: void, numbers, bool, str, const char* and TMessage* (pushed
// as a message userdata, null as nil). A raw function gets the lua_State and
// answers how many results it pushed.
//
// A std::exception a bound function throws becomes a Lua error with its text
// (LuaJIT would only say "C++ exception").

#include <cstdint>
#include <exception>
#include <lua.hpp>
#include <new>
#include <type_traits>
#include <utility>

#include "core/foundation/TMessage.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"

namespace KS50 {

namespace LuaBinding {

// Counts the bound calls in progress on this thread. Pending handles are not
// released while one runs, so a binding that runs Lua again keeps its table
// arguments.
class TCallGuard {
public:
    TCallGuard();
    ~TCallGuard();
    TCallGuard(const TCallGuard&) = delete;
    TCallGuard& operator=(const TCallGuard&) = delete;
    static bool IsActive();
};

// Doubles to integers without undefined conversions: NaN gives 0, values
// out of range saturate.
int64_t ToInteger(double value);

// A table argument; owns its handle only when no script takes it.
class TTableArg {
public:
    TTableArg(TLuaTable* table, bool owned) : mTable(table), mOwned(owned) {}
    ~TTableArg() {
        if (mOwned) delete mTable;
    }
    TTableArg(const TTableArg&) = delete;
    TTableArg& operator=(const TTableArg&) = delete;
    operator TLuaTable*() const { return mTable; }

private:
    TLuaTable* mTable;
    bool mOwned;
};

template <class T, class Enable = void>
struct TArg;

template <>
struct TArg<bool> {
    static bool Read(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
};

template <class T>
struct TArg<T, std::enable_if_t<std::is_integral<T>::value && !std::is_same<T, bool>::value>> {
    static T Read(lua_State* L, int index) { return static_cast<T>(ToInteger(lua_tonumber(L, index))); }
};

template <class T>
struct TArg<T, std::enable_if_t<std::is_floating_point<T>::value>> {
    static T Read(lua_State* L, int index) { return static_cast<T>(lua_tonumber(L, index)); }
};

template <>
struct TArg<str> {
    static str Read(lua_State* L, int index);
};

template <>
struct TArg<TLuaTable*> {
    static TTableArg Read(lua_State* L, int index);
};

template <>
struct TArg<TMessage*> {
    static TMessage* Read(lua_State* L, int index) { return TMessage::ReadFromLua(L, index); }
};

template <class R, class Enable = void>
struct TResult;

template <>
struct TResult<bool> {
    static int Push(lua_State* L, bool value) {
        lua_pushboolean(L, value);
        return 1;
    }
};

template <class R>
struct TResult<R, std::enable_if_t<std::is_arithmetic<R>::value && !std::is_same<R, bool>::value>> {
    static int Push(lua_State* L, R value) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
};

template <>
struct TResult<str> {
    static int Push(lua_State* L, const str& value) {
        lua_pushlstring(L, value.c_str(), static_cast<size_t>(value.byteLength()));
        return 1;
    }
};

template <>
struct TResult<const char*> {
    static int Push(lua_State* L, const char* value) {
        if (value) {
            lua_pushstring(L, value);
        } else {
            lua_pushnil(L);
        }
        return 1;
    }
};

template <>
struct TResult<TMessage*> {
    static int Push(lua_State* L, TMessage* message) {
        if (message) {
            TMessage::PushToLua(L, message);
        } else {
            lua_pushnil(L);
        }
        return 1;
    }
};

template <class R, class... A, class Call, size_t... I>
int CallWith(lua_State* L, const Call& call, std::index_sequence<I...>) {
    if constexpr (std::is_void<R>::value) {
        call(TArg<std::decay_t<A>>::Read(L, static_cast<int>(I) + 1)...);
        return 0;
    } else {
        return TResult<std::decay_t<R>>::Push(
            L, call(TArg<std::decay_t<A>>::Read(L, static_cast<int>(I) + 1)...));
    }
}

template <class C, class F, class R, class... A>
struct TBoundMember {
    C* object;
    F function;
    int Call(lua_State* L) const {
        return CallWith<R, A...>(
            L, [this](auto&&... args) -> R { return (object->*function)(args...); },
            std::index_sequence_for<A...>{});
    }
};

template <class R, class... A>
struct TBoundFree {
    R (*function)(A...);
    int Call(lua_State* L) const {
        return CallWith<R, A...>(
            L, [this](auto&&... args) -> R { return function(args...); }, std::index_sequence_for<A...>{});
    }
};

template <class C>
struct TBoundRawMember {
    C* object;
    int (C::*function)(lua_State*);
    int Call(lua_State* L) const { return (object->*function)(L); }
};

struct TBoundRaw {
    lua_CFunction function;
    int Call(lua_State* L) const { return function(L); }
};

template <class Bound>
int Dispatch(lua_State* L) {
    const Bound& bound = *static_cast<const Bound*>(lua_touserdata(L, lua_upvalueindex(1)));
    int results = 0;
    bool failed = false;
    {
        TCallGuard guard;
        try {
            results = bound.Call(L);
        } catch (const std::exception& error) {
            lua_pushstring(L, error.what());
            failed = true;
        }
    }
    if (failed) return lua_error(L);
    return results;
}

template <class Bound>
void PushBound(lua_State* L, const Bound& bound) {
    static_assert(std::is_trivially_copyable<Bound>::value && std::is_trivially_destructible<Bound>::value,
                  "the closure's upvalue is plain bytes");
    lua_checkstack(L, 2);
    new (lua_newuserdata(L, sizeof(Bound))) Bound(bound);
    lua_pushcclosure(L, &Dispatch<Bound>, 1);
}

}  // namespace LuaBinding

// Pushes a closure over the object and the member function.
template <class C, class R, class... A>
void PushBoundFunction(lua_State* L, C* object, R (C::*function)(A...)) {
    LuaBinding::PushBound(L, LuaBinding::TBoundMember<C, R (C::*)(A...), R, A...>{object, function});
}

template <class C, class R, class... A>
void PushBoundFunction(lua_State* L, const C* object, R (C::*function)(A...) const) {
    LuaBinding::PushBound(L,
                          LuaBinding::TBoundMember<const C, R (C::*)(A...) const, R, A...>{object, function});
}

template <class R, class... A>
void PushBoundFunction(lua_State* L, R (*function)(A...)) {
    LuaBinding::PushBound(L, LuaBinding::TBoundFree<R, A...>{function});
}

template <class C>
void PushRawFunction(lua_State* L, C* object, int (C::*function)(lua_State*)) {
    LuaBinding::PushBound(L, LuaBinding::TBoundRawMember<C>{object, function});
}

inline void PushRawFunction(lua_State* L, lua_CFunction function) {
    LuaBinding::PushBound(L, LuaBinding::TBoundRaw{function});
}

// The same, stored in the global name (shared by the root state and its coroutines).
template <class... Args>
void BindFunction(lua_State* L, const char* name, Args... args) {
    PushBoundFunction(L, args...);
    lua_setglobal(L, name);
}

template <class... Args>
void BindRawFunction(lua_State* L, const char* name, Args... args) {
    PushRawFunction(L, args...);
    lua_setglobal(L, name);
}

}  // namespace KS50
