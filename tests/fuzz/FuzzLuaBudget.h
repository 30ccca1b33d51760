#pragma once
// Lua run by a fuzz target gets a budget of instructions and memory, so that
// a text that loops or grows without end ends its run instead of the fuzzer's.
// Count hooks fire only in interpreted code: call UseInterpreter() first.

#include <lua.hpp>

#include "core/foundation/TPlatform.h"
#include "core/lua/LuaState.h"

namespace fuzz {

inline void UseInterpreter() {
    static const bool done =
        (KS50::TPlatform::SetConfig("nojit", "1"), KS50::ResetJitSettingForTests(), true);
    (void)done;
}

class TLuaBudget {
public:
    TLuaBudget(lua_State* L, int instructions, long long bytes) : mState(L), mLimit(bytes) {
        mAllocate = lua_getallocf(L, &mData);
        // From the collector's rounded count: blocks made before may take it below 0.
        mUsed = (long long)lua_gc(L, LUA_GCCOUNT, 0) * 1024;
        lua_setallocf(L, &Allocate, this);
        lua_sethook(L, &OutOfInstructions, LUA_MASKCOUNT, instructions);
    }
    // The state's own allocator again; the state may outlive the budget.
    ~TLuaBudget() {
        lua_sethook(mState, nullptr, 0, 0);
        lua_setallocf(mState, mAllocate, mData);
    }
    TLuaBudget(const TLuaBudget&) = delete;
    TLuaBudget& operator=(const TLuaBudget&) = delete;

private:
    static void* Allocate(void* ud, void* block, size_t oldSize, size_t newSize) {
        TLuaBudget* budget = static_cast<TLuaBudget*>(ud);
        const long long held = block ? (long long)oldSize : 0;
        const long long grown = (long long)newSize - held;
        if (grown > 0 && budget->mUsed + grown > budget->mLimit) return nullptr;
        void* result = budget->mAllocate(budget->mData, block, oldSize, newSize);
        if (result || newSize == 0) budget->mUsed += grown;
        return result;
    }
    static void OutOfInstructions(lua_State* L, lua_Debug*) { luaL_error(L, "instruction budget spent"); }

    lua_State* mState;
    lua_Alloc mAllocate = nullptr;
    void* mData = nullptr;
    long long mUsed = 0;
    long long mLimit;
};

}  // namespace fuzz
