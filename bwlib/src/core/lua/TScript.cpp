/*
 * Runs Lua chunks and functions for the engine and drives the coroutines they start. RunScript and
 * DoLuaString load a chunk and hand it to RunFunction, which calls it and, when its single result
 * is a function, can start that as a TLuaThread child; Step then resumes the child until it stops
 * yielding. In these three methods L is the innermost coroutine's state, where arguments and
 * results lie, and W is the state the call really runs on, which is the root state while L is
 * suspended.
 */
#include "core/lua/TScript.h"

#include <boost/shared_ptr.hpp>
#include <lua.hpp>

#include "core/files/TFile.h"
#include "core/foundation/LogLine.h"
#include "core/foundation/TFrameActivity.h"
#include "core/lua/LuaBind.h"
#include "core/lua/LuaState.h"
#include "core/lua/ScriptLibraries.h"
#include "core/lua/TLuaObjectWrapper.h"
#include "core/lua/TLuaTable.h"
#include "core/lua/TLuaThread.h"
#include "core/lua/TScriptCode.h"

namespace KS50 {

namespace {

// Calls the function under its nargs arguments with _ALERT reporting the
// error; the handler is gone again afterwards. A failed call leaves one
// value, the nil the handler gives back.
int AlertedCall(lua_State* L, int nargs, int nresults) {
    // This is the function's index. With 5 values on the stack and 2 arguments it is 3: the
    // handler goes in at 3, the function moves to 4, and removing the handler afterwards lets the
    // results start at 3.
    const int handler = lua_gettop(L) - nargs;
    lua_checkstack(L, 1);
    lua_getglobal(L, "_ALERT");
    lua_insert(L, handler);
    const int status = lua_pcall(L, nargs, nresults, handler);
    lua_remove(L, handler);
    return status;
}

void Report(lua_State* L, const str& message) {
    lua_checkstack(L, 2);
    lua_getglobal(L, "_ALERT");
    lua_pushlstring(L, message.c_str(), static_cast<size_t>(message.byteLength()));
    // There is no handler here, so a missing or failing _ALERT leaves an error value, which is
    // popped to keep the stack level.
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
}

str ErrorText(lua_State* L) {
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    if (text) return str(text, static_cast<int>(length));
    return str::sprintf("(error object is a %s value)", luaL_typename(L, -1));
}

}  // namespace

// Works from a coroutine too, because the lookup goes through a global that the coroutines share.
// Without a registered script, L itself is taken as the root.
lua_State* RootStateOf(lua_State* L) {
    TScript* script = TScript::FromState(L);
    return script ? script->GetRootState() : L;
}

TScript::TScript(lua_State* state) : mState(state), mRootState(state) {
    Unschedule();
    if (!mState) {
        mState = NewLuaState();
        mRootState = mState;
        lua_pushlightuserdata(mState, this);
        lua_setglobal(mState, "_SCRIPT");
        if (IsJitDisabled()) DisableJit(mState);
    } else {
        mRootState = RootStateOf(mState);
    }
    OpenLibraries();
    SetPackagePath(kDefaultPackagePath);
}

TScript::~TScript() {
    // The child goes first: its destructor still removes a registry entry from this VM, which must
    // be open for that.
    DeleteChild();
    // Whatever is pending goes now, even from inside a bound call: the
    // handles must not outlive the state.
    std::vector<TLuaObjectWrapper*> pending;
    pending.swap(mPendingReleases);
    for (TLuaObjectWrapper* wrapper : pending) delete wrapper;
    // TLuaThread's destructor sets mState to null, so a coroutine script skips this and only the
    // owner of the VM closes it.
    if (mState) {
        lua_gc(mState, LUA_GCCOLLECT, 0);
        lua_close(mState);
    }
}

TScript* TScript::FromState(lua_State* L) {
    if (!L) return nullptr;
    lua_checkstack(L, 1);
    lua_getglobal(L, "_SCRIPT");
    void* script = lua_type(L, -1) == LUA_TLIGHTUSERDATA ? lua_touserdata(L, -1) : nullptr;
    lua_pop(L, 1);
    return static_cast<TScript*>(script);
}

lua_State* TScript::GetState() const {
    const TScript* script = this;
    while (script->mChild) script = script->mChild;
    return script->mState;
}

lua_State* TScript::CallState() const {
    lua_State* L = GetState();
    // A coroutine that is running right now does not have the status LUA_YIELD, so calls made from
    // inside it stay on its own stack.
    return lua_status(L) == LUA_YIELD ? mRootState : L;
}

bool TScript::IsSuspended() const { return lua_status(GetState()) == LUA_YIELD; }

void TScript::DeleteChild() {
    TScript* child = mChild;
    // Cleared before the delete, so that GetState() called meanwhile answers this script's state
    // and not the dying child's.
    mChild = nullptr;
    delete child;
}

int TScript::RunFunction(int nargs, int nresults) {
    TFrameActivity::Count(TFrameActivity::kScript, 1, 0);
    TFrameActivity::TScope timed(TFrameActivity::kScript);
    lua_State* L = GetState();
    FlushPendingReleases();
    lua_State* W = CallState();
    lua_checkstack(W, nargs + 4);
    // Moves the function together with its arguments, hence nargs + 1 values.
    if (W != L) lua_xmove(L, W, nargs + 1);

    // LUA_MULTRET is -1 and passes this test as well; only calls for two or more results go
    // straight to the root state.
    if (W != L && nresults <= 1) {
        // The coroutine is suspended: the call is packaged as a closure for
        // DeferCall to run inside it when it next takes a command.
        lua_getglobal(W, "GetClosure");
        // Puts GetClosure under the function and its arguments. With two arguments, f a b
        // GetClosure becomes GetClosure f a b, a call with three arguments.
        lua_insert(W, -(nargs + 2));
        const int status = AlertedCall(W, nargs + 1, 1);
        if (status != 0) {
            // The failure value goes to L, where callers look for it, just as after a direct call.
            lua_xmove(W, L, 1);
            return status;
        }
        // The handle keeps the closure alive while DeferCall consumes the copy on L, so it can be
        // pushed again if the call was not deferred.
        TLuaFunction closure(W);
        closure.Push(L);
        if (DeferCall()) return 0;
        // DeferCall may have resumed the coroutine, and it may have ended.
        L = GetState();
        W = CallState();
        closure.Push(W);
        // The closure stands for the function and its arguments together, so it is called with
        // none.
        nargs = 0;
    }

    // The results will start where the function lies now. If that is 3 and the top is 5 after a
    // LUA_MULTRET call, there are 5 - 3 + 1 = 3 results. A failed call leaves one value whatever
    // was asked for.
    const int first = lua_gettop(W) - nargs;
    const int status = AlertedCall(W, nargs, nresults);
    const int results = status != 0 ? 1 : nresults == LUA_MULTRET ? lua_gettop(W) - first + 1 : nresults;
    if (W != L) {
        lua_checkstack(L, results);
        lua_xmove(W, L, results);
    }
    if (status != 0) {
        if (nresults > 1) {
            LogLine(
                str::sprintf("TScript::RunFunction failure. Too many return results? (%d, FAILURE CODE %d)",
                             nresults, status));
        }
        return status;
    }
    if (IsSuspended() || nresults != 1 || !lua_isfunction(L, -1)) return 0;

    // The result is a function: it runs as a coroutine.
    if (!IsScheduled()) Schedule(0, 1);
    // A child here is the coroutine running this very call (a suspended one
    // returned above); it cannot be replaced from inside itself.
    if (mChild || IsThread()) return 0;
    lua_Debug info;
    // The \">\" form of lua_getinfo pops the function it describes, so it gets a copy and the
    // original stays for the child.
    lua_pushvalue(L, -1);
    lua_getinfo(L, ">S", &info);
    const str source = mRunningFile.byteLength() > 0 ? mRunningFile : str(info.short_src);
    TLuaThread* child = new TLuaThread(mState, IsJitDisabled() ? -1 : kCoroutineCStackBytes, source);
    mChild = child;
    // Reopening the libraries reset the shared package.path.
    child->SetPackagePath(mPackagePath);
    // The function must lie on the child's own stack for lua_resume to start it. Resume(0) then
    // runs it up to its first yield, and deletes the child at once if it ends or fails before
    // that.
    lua_xmove(L, child->mState, 1);
    Resume(0);
    return 0;
}

bool TScript::RunScript(const str& fileName) {
    lua_State* L = GetState();
    const int top = lua_gettop(L);
    if (fileName.byteLength() == 0 || !FileExists(fileName)) return false;

    str errorText;
    const boost::shared_ptr<TScriptCode> code = TScriptCode::Compile(fileName, mPackagePath, &errorText);
    lua_State* W = CallState();
    const int callTop = lua_gettop(W);
    lua_checkstack(W, 2);
    if (!code) {
        Report(W,
               errorText.byteLength() > 0 ? errorText : str::sprintf("cannot compile %s", fileName.c_str()));
        return false;
    }
    if (luaL_loadbuffer(W, code->GetBytes(), static_cast<size_t>(code->GetSize()), fileName.c_str()) != 0) {
        Report(W, ErrorText(W));
        lua_settop(W, callTop);
        return false;
    }
    // RunFunction expects the function on the innermost state, so the loaded chunk is moved there.
    if (W != L) lua_xmove(W, L, 1);

    // Saved and put back around the call, so a script that runs another one gets its own name back
    // afterwards.
    const str outerFile = mRunningFile;
    mRunningFile = fileName;
    const int status = RunFunction(0, 1);
    mRunningFile = outerFile;
    // The active state differs when a coroutine started or ended during the run. L may then be
    // gone, so it is cut back only while it is still the active one.
    if (GetState() == L) lua_settop(L, top);
    if (status != 0) {
        LogLine(str::sprintf("Failed to run script %s: %d", fileName.c_str(), status));
        return false;
    }
    return true;
}

void TScript::DoLuaString(const str& code, int length, int nresults) {
    lua_State* L = GetState();
    // A negative or too large length means the whole string: 25 for a string of 10 bytes becomes
    // 10.
    if (length < 0 || length > code.byteLength()) length = code.byteLength();
    const int top = lua_gettop(L);
    lua_State* W = CallState();
    const int callTop = lua_gettop(W);
    lua_checkstack(W, 3);

    const char* stage = "parsing";
    // A parse error lies on W, where the chunk was loaded, while a failed run leaves its value on
    // L.
    lua_State* failed = W;
    if (luaL_loadbuffer(W, code.c_str(), static_cast<size_t>(length), code.c_str()) == 0) {
        if (W != L) lua_xmove(W, L, 1);
        // One result is requested even when none is wanted, because RunFunction starts a coroutine
        // only from a single returned function.
        if (RunFunction(0, nresults != 0 ? nresults : 1) == 0) {
            if (nresults == 0) lua_settop(L, top);
            return;
        }
        // _ALERT has reported it; the value left is its nil.
        stage = "running";
        failed = L;
    }
    if (lua_isstring(failed, -1)) {
        const str message = str::sprintf("Lua Error: %s\n\twhen %s", lua_tostring(failed, -1), stage);
        LogLine(str::sprintf("DoLuaString %s %s", message.c_str(), code.c_str()));
        lua_State* hookState = CallState();
        const int hookTop = lua_gettop(hookState);
        lua_checkstack(hookState, 2);
        lua_getglobal(hookState, "LuaErrorMessage");
        if (!lua_isnil(hookState, -1)) {
            lua_pushlstring(hookState, message.c_str(), static_cast<size_t>(message.byteLength()));
            AlertedCall(hookState, 1, 0);
        }
        // Removes whatever is left: the nil of a missing hook or the one value of a failed hook
        // call.
        lua_settop(hookState, hookTop);
    }
    lua_settop(W, callTop);
    lua_settop(L, top);
}

str TScript::GetGlobalString(const str& name) {
    lua_State* L = GetState();
    lua_checkstack(L, 1);
    lua_getglobal(L, name.c_str());
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // The text is read before the pop, since Lua guarantees the pointer only while the value is on
    // the stack.
    str value = text ? str(text, static_cast<int>(length)) : str();
    lua_pop(L, 1);
    return value;
}

void TScript::SetGlobalString(const str& name, const str& value) {
    lua_State* L = GetState();
    lua_checkstack(L, 1);
    lua_pushlstring(L, value.c_str(), static_cast<size_t>(value.byteLength()));
    lua_setglobal(L, name.c_str());
}

double TScript::GetGlobalNumber(const str& name) {
    lua_State* L = GetState();
    lua_checkstack(L, 1);
    lua_getglobal(L, name.c_str());
    // A missing global, or one that does not convert to a number, gives 0.
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

TLuaTable* TScript::GetGlobalTable(const str& name) {
    lua_State* L = GetState();
    lua_checkstack(L, 1);
    lua_getglobal(L, name.c_str());
    if (lua_istable(L, -1)) return new TLuaTable(L);
    lua_pop(L, 1);
    return nullptr;
}

str TScript::PopString() {
    lua_State* L = GetState();
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    str value = text ? str(text, static_cast<int>(length)) : str();
    lua_pop(L, 1);
    return value;
}

double TScript::PopNumber() {
    lua_State* L = GetState();
    const double value = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return value;
}

bool TScript::PopBool() { return PopBool(GetState()); }

bool TScript::PopBool(lua_State* L) {
    bool value = false;
    switch (lua_type(L, -1)) {
        case LUA_TNIL:
        case LUA_TNONE:
            break;
        case LUA_TBOOLEAN:
            value = lua_toboolean(L, -1) != 0;
            break;
        case LUA_TNUMBER:
            value = lua_tonumber(L, -1) != 0;
            break;
        case LUA_TSTRING: {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            LogLine(str::getFormatted("PopBool used on lua string %s", str(text, static_cast<int>(length))));
            break;
        }
        default:
            LogLine(
                str::getFormatted("PopBool used on a type that isn't a number, a boolean, or nil. (type: %d)",
                                  lua_type(L, -1)));
            break;
    }
    lua_pop(L, 1);
    return value;
}

void TScript::SetPackagePath(const str& path) {
    // Compares with this script's own record, not with Lua's package.path, so a change made by a
    // script stays when the same path is set again.
    if (path == mPackagePath) return;
    mPackagePath = path;
    SetPackagePathOf(mState, path);
    if (mChild) mChild->SetPackagePath(path);
}

void TScript::OpenLibraries() {
    OpenScriptLibraries(CallStateFor(mState));
    if (IsJitDisabled()) {
        DisableJit(mState);
        DisableJit(GetState());
    }
}

void TScript::FlushPendingReleases() {
    // Handles wait while a bound call is active; a later flush outside such calls deletes them.
    if (LuaBinding::TCallGuard::IsActive()) return;
    TScript* root = FromState(GetState());
    if (!root || root->mPendingReleases.empty()) return;
    std::vector<TLuaObjectWrapper*> pending;
    // The list is emptied before the deletes, so a handle added during them waits for the next
    // flush and does not disturb the loop.
    pending.swap(root->mPendingReleases);
    for (TLuaObjectWrapper* wrapper : pending) delete wrapper;
}

void TScript::AddPendingRelease(TLuaObjectWrapper* wrapper) { mPendingReleases.push_back(wrapper); }

int TScript::Resume(int nargs) {
    FlushPendingReleases();
    if (mChild) {
        const int status = mChild->Resume(nargs);
        // A child that yielded stays for the next resume; one that finished or failed is deleted,
        // and its last status is still returned.
        if (status != LUA_YIELD) DeleteChild();
        return status;
    }
    // A root script has no coroutine of its own to resume.
    if (!IsThread()) return 0;
    TFrameActivity::Count(TFrameActivity::kScript, 1, 0);
    TFrameActivity::TScope timed(TFrameActivity::kScript);
    const int status = lua_resume(mState, nargs);
    // 0 means the coroutine ended and LUA_YIELD that it is suspended; higher values are errors.
    if (status > LUA_YIELD) {
        lua_State* R = mRootState;
        const int top = lua_gettop(R);
        lua_checkstack(R, 2);
        // A failed coroutine's stack is not unwound, so the traceback can still walk it. The text
        // is built on the root state, and the error value stays on the coroutine until the pop
        // below.
        luaL_traceback(R, mState, ErrorText(mState).c_str(), 0);
        LogLine(str::sprintf("Lua error in coroutine of %s: %s", mSourceName.c_str(), lua_tostring(R, -1)));
        lua_settop(R, top);
        lua_pop(mState, 1);
    }
    return status;
}

bool TScript::Step() {
    // A root script without a child gets 0 from Resume and is unscheduled here too. DeleteChild
    // does nothing if Resume has already removed the child.
    if (Resume(0) != LUA_YIELD) {
        Unschedule();
        DeleteChild();
    }
    if (IsSuspended()) return true;
    Unschedule();
    DeleteChild();
    return true;
}

bool TScript::DeferCall() {
    // Pops the copy RunFunction pushed on the innermost state; on false, RunFunction calls the
    // closure itself through its handle.
    lua_pop(GetState(), 1);
    return false;
}

}  // namespace KS50
