/*
 * Turns Lua stack values into the C++ arguments of bound functions and counts, per thread, how
 * many of those calls are nested. A table argument becomes a handle that the root script releases
 * later, or that the argument wrapper deletes after the call when no root script is found.
 */
#include "core/lua/LuaBind.h"

#include <cmath>
#include <limits>

#include "core/lua/TScript.h"

namespace KS50 {

namespace LuaBinding {

namespace {

thread_local int gCallsInProgress = 0;

}  // namespace

TCallGuard::TCallGuard() { ++gCallsInProgress; }

TCallGuard::~TCallGuard() { --gCallsInProgress; }

bool TCallGuard::IsActive() { return gCallsInProgress > 0; }

int64_t ToInteger(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is the first double past the range.
    if (value >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
    if (value <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    // In range here, the cast drops the fraction, so -2.7 gives -2.
    return static_cast<int64_t>(value);
}

str TArg<str>::Read(lua_State* L, int index) {
    size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    return text ? str(text, static_cast<int>(length)) : str();
}

TTableArg TArg<TLuaTable*>::Read(lua_State* L, int index) {
    if (!lua_istable(L, index)) return TTableArg(nullptr, false);
    lua_pushvalue(L, index);
    TLuaTable* table = new TLuaTable(L);
    if (TScript* root = TScript::FromState(L)) {
        root->AddPendingRelease(table);
        return TTableArg(table, false);
    }
    return TTableArg(table, true);
}

}  // namespace LuaBinding

}  // namespace KS50
