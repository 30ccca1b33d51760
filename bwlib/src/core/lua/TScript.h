#pragma once

#include <vector>

#include "core/foundation/str.h"
#include "core/window/TAnimTask.h"

struct lua_State;

namespace KS50 {

class TLuaObjectWrapper;
class TLuaTable;

// The engine's Lua host: a Lua state with the libraries scripts may use and
// the engine's globals, running files, strings and functions with the
// engine's error reporting. A script file whose chunk returns a function has
// it run as a coroutine (a TLuaThread child) that the script's timed task
// resumes at every pass until it ends.
//
// A coroutine is left suspended almost always: whatever the host loads or
// calls while GetState() is suspended runs on the root state and its results
// are moved back, since a failed call on a suspended coroutine's stack would
// keep it from ever resuming.
class TScript : public TAnimTask {
public:
    // Null opens a new state of its own (the normal case); a given state is
    // used as is.
    explicit TScript(lua_State* state = nullptr);
    ~TScript() override;
    TScript(const TScript&) = delete;
    TScript& operator=(const TScript&) = delete;

    // The root script of the VM that L belongs to ("_SCRIPT"), or null.
    static TScript* FromState(lua_State* L);

    // The state of the innermost active coroutine; the script's own when it
    // has no child. Operations below work on it unless they say otherwise.
    lua_State* GetState() const;
    // The main state of the VM, whatever coroutine runs.
    lua_State* GetRootState() const { return mRootState; }

    // Calls the function lying under its nargs arguments, reporting errors
    // through _ALERT: 0 on success, else the Lua status. A single function
    // result starts as a coroutine. Called while a coroutine is suspended, a
    // call for at most one result is handed to DeferCall as a closure.
    int RunFunction(int nargs, int nresults);
    // Compiles (once) and runs a script file; false when it is missing or
    // fails.
    bool RunScript(const str& fileName);
    // Compiles and runs a string (length -1: all of it). With nresults 0 one
    // result is asked for and dropped; otherwise the results stay on the
    // stack. Errors are logged, and go to the script's LuaErrorMessage when
    // it defines one; nothing is left on the stack after a failure.
    void DoLuaString(const str& code, int length = -1, int nresults = 0);

    str GetGlobalString(const str& name);
    void SetGlobalString(const str& name, const str& value);
    double GetGlobalNumber(const str& name);
    // A new handle (the caller's) when the global is a table, else null.
    TLuaTable* GetGlobalTable(const str& name);
    str PopString();
    double PopNumber();
    // Pops the top value: nil is false, a boolean itself, a number true
    // unless 0; a string or any other type is logged and false.
    bool PopBool();
    static bool PopBool(lua_State* L);
    bool IsSuspended() const;

    void SetPackagePath(const str& path);
    const str& GetPackagePath() const { return mPackagePath; }
    void OpenLibraries();
    // Deletes the root script's pending handles, unless a bound native call
    // is still running (it may use them).
    void FlushPendingReleases();
    void AddPendingRelease(TLuaObjectWrapper* wrapper);

    // The task's step: resumes the coroutine; a coroutine that ended or
    // failed is deleted and the task unscheduled. Always true: the script
    // stays on its task list.
    bool Step() override;
    // Takes the closure on top of the stack; true when it was deferred into
    // the coroutine. The base pops it and answers false.
    virtual bool DeferCall();
    // Resumes the innermost coroutine with nargs values from the stack. A
    // script that is not a coroutine and has no child does nothing.
    virtual int Resume(int nargs);
    virtual bool IsThread() const { return false; }

    static const int kCoroutineCStackBytes = 50000;

protected:
    // Where a load or protected call for GetState() runs.
    lua_State* CallState() const;
    void DeleteChild();

    lua_State* mState;
    TScript* mChild = nullptr;
    std::vector<TLuaObjectWrapper*> mPendingReleases;
    str mPackagePath;
    lua_State* mRootState;
    // What a failing coroutine is reported as: the file RunScript started
    // it from, else its function's chunk name.
    str mSourceName;

private:
    // The file RunScript is running, while it runs.
    str mRunningFile;
};

}  // namespace KS50
