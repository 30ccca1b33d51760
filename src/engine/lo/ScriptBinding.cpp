/*
 * Turns one Lua argument into a C++ value, with the numeric readers built on the double one.
 */
#include "engine/lo/ScriptBinding.h"

#include <cmath>

#include "engine/core/Common.h"

namespace lantern_works {
namespace script_binding {

KS50::str Arg<KS50::str>::Read(lua_State* L, int index) {
    const int type = lua_type(L, index);
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return KS50::str();
    // A copy, so the number in the argument's slot stays a number.
    lua_pushvalue(L, index);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // Built before the pop, because the text belongs to the Lua copy and may be collected once
    // that leaves the stack.
    KS50::str value(text, static_cast<int>(length));
    lua_pop(L, 1);
    return value;
}

double Arg<double>::Read(lua_State* L, int index) {
    // Tests the type itself, because lua_tonumber alone would turn the string "5" into 5; here it
    // reads as 0.
    return lua_type(L, index) == LUA_TNUMBER ? lua_tonumber(L, index) : 0.0;
}

uint32_t Arg<uint32_t>::Read(lua_State* L, int index) {
    return SaturateToUnsigned(Arg<double>::Read(L, index));
}

int32_t Arg<int32_t>::Read(lua_State* L, int index) {
    const double value = Arg<double>::Read(L, index);
    // The cast drops the fraction, so 3.9 gives 3 and -3.9 gives -3. NaN fails both comparisons
    // and takes the fallback.
    if (value >= -2147483648.0 && value <= 2147483647.0) return static_cast<int32_t>(value);
    return INT32_MIN;
}

}  // namespace script_binding
}  // namespace lantern_works
