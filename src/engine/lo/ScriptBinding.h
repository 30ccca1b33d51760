#pragma once
// How the scene API's Lua functions read their arguments and answer. An
// argument is read by its position, whatever the number given: a missing or
// wrongly typed one reads as "", 0 or false, extra ones are ignored, and no
// binding raises a Lua error of its own.
//
//   string    a string as it is, a number as its text, anything else ""
//   unsigned  a number limited to 0..4294967295, truncated; else 0
//   int       a number in the int range truncated; else -2147483648
//   float     a number narrowed; else 0
//   double    a number; else 0
//   bool      false for nil and false (and a missing one), else true
//
// A binding answers one value (a number, a boolean or a string) or none.

#include <cstdint>
#include <lua.hpp>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/foundation/str.h"
#include "engine/core/GameScript.h"

namespace lantern_works {

namespace script_binding {

template <class T, class Enable = void>
struct Arg;

template <>
struct Arg<KS50::str> {
    static KS50::str Read(lua_State* L, int index);
};

template <>
struct Arg<uint32_t> {
    static uint32_t Read(lua_State* L, int index);
};

template <>
struct Arg<int32_t> {
    static int32_t Read(lua_State* L, int index);
};

template <>
struct Arg<double> {
    static double Read(lua_State* L, int index);
};

template <>
struct Arg<float> {
    static float Read(lua_State* L, int index) { return static_cast<float>(Arg<double>::Read(L, index)); }
};

template <>
struct Arg<bool> {
    static bool Read(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }
};

// What a result type pushes, and its empty answer.
template <class R, class Enable = void>
struct Result;

template <>
struct Result<void> {
    static int PushEmpty(lua_State*) { return 0; }
};

template <>
struct Result<bool> {
    static int Push(lua_State* L, bool value) {
        lua_pushboolean(L, value);
        return 1;
    }
    static int PushEmpty(lua_State* L) { return Push(L, false); }
};

template <class R>
struct Result<R, std::enable_if_t<std::is_arithmetic<R>::value && !std::is_same<R, bool>::value>> {
    static int Push(lua_State* L, R value) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return 1;
    }
    static int PushEmpty(lua_State* L) { return Push(L, R()); }
};

template <>
struct Result<KS50::str> {
    static int Push(lua_State* L, const KS50::str& value) {
        lua_pushlstring(L, value.c_str(), static_cast<size_t>(value.byteLength()));
        return 1;
    }
    static int PushEmpty(lua_State* L) { return Push(L, KS50::str()); }
};

template <class R, class... A, class Call, size_t... I>
int CallWith(lua_State* L, const Call& call, std::index_sequence<I...>) {
    if constexpr (std::is_void<R>::value) {
        call(Arg<std::decay_t<A>>::Read(L, static_cast<int>(I) + 1)...);
        return 0;
    } else {
        return Result<std::decay_t<R>>::Push(L,
                                             call(Arg<std::decay_t<A>>::Read(L, static_cast<int>(I) + 1)...));
    }
}

}  // namespace script_binding

// One installed name: what it runs while its object lives, and its empty
// answer for a copy a script kept after the object went.
struct ScriptBinding {
    const char* name;
    ScriptFunction call;
    ScriptFunction empty;
};

// A member function of the object as a binding.
template <class C, class R, class... A>
ScriptBinding MakeScriptBinding(const char* name, C* object, R (C::*member)(A...)) {
    return ScriptBinding{name,
                         [object, member](lua_State* L) {
                             return script_binding::CallWith<R, A...>(
                                 L,
                                 [object, member](auto&&... args) -> R { return (object->*member)(args...); },
                                 std::index_sequence_for<A...>{});
                         },
                         &script_binding::Result<std::decay_t<R>>::PushEmpty};
}

// A function whose first parameter is the object, as a binding.
template <class C, class R, class... A>
ScriptBinding MakeScriptBinding(const char* name, C* object, R (*function)(C&, A...)) {
    return ScriptBinding{
        name,
        [object, function](lua_State* L) {
            return script_binding::CallWith<R, A...>(
                L, [object, function](auto&&... args) -> R { return function(*object, args...); },
                std::index_sequence_for<A...>{});
        },
        &script_binding::Result<std::decay_t<R>>::PushEmpty};
}

// The rows a set of families adds for one object, in order.
template <class C>
class ScriptBindingTable {
public:
    explicit ScriptBindingTable(C& object) : mObject(&object) {}

    template <class F>
    void Add(const char* name, F function) {
        mRows.push_back(MakeScriptBinding(name, mObject, function));
    }
    const std::vector<ScriptBinding>& GetRows() const { return mRows; }

private:
    C* mObject;
    std::vector<ScriptBinding> mRows;
};

}  // namespace lantern_works
