#pragma once

#include "core/lua/TScript.h"

namespace KS50 {

// A coroutine script: a TScript on a new thread of its parent's state,
// sharing its globals. The thread is pinned in the registry while the script
// lives.
class TLuaThread : public TScript {
public:
    // LuaJIT 2 has no per-coroutine C stacks: the thread is always a plain
    // Lua thread. cStackBytes below 0 asks for the JIT to be off ("nojit").
    TLuaThread(lua_State* parentState, int cStackBytes, const str& sourceName = str());
    ~TLuaThread() override;

    bool IsThread() const override { return true; }

private:
    TLuaObjectWrapper* mThreadRef;
};

}  // namespace KS50
