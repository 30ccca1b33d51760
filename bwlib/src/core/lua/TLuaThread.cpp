#include "core/lua/TLuaThread.h"

#include <lua.hpp>

#include "core/lua/LuaState.h"
#include "core/lua/TLuaObjectWrapper.h"

namespace KS50 {

namespace {

// The thread value stays on the parent's stack until the handle takes it.
lua_State* NewThreadOf(lua_State* parentState) {
    lua_checkstack(parentState, 1);
    return lua_newthread(parentState);
}

}  // namespace

TLuaThread::TLuaThread(lua_State* parentState, int cStackBytes, const str& sourceName)
    : TScript(NewThreadOf(parentState)), mThreadRef(new TLuaObjectWrapper(parentState)) {
    mSourceName = sourceName;
    if (cStackBytes < 0) DisableJit(GetState());
}

TLuaThread::~TLuaThread() {
    FlushPendingReleases();
    delete mThreadRef;
    // The state is the parent's thread, not ours to close.
    mState = nullptr;
}

}  // namespace KS50
