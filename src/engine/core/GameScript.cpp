/*
 * Reaches the window manager's Lua script, manages globals bound to C++ objects, and quotes text
 * as Lua literals. An owner and its closures share one handle: Install puts a closure into a
 * global, CallClosure looks at the handle on each call, and Release turns it off so that copies
 * kept by scripts run their empty answer. Names are tied to the Lua state they were installed in.
 */
#include "engine/core/GameScript.h"

#include <algorithm>
#include <exception>
#include <lua.hpp>
#include <new>

#include "core/foundation/TPlatform.h"
#include "core/lua/TScript.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"

namespace lantern_works {

KS50::TScript* GetGameScript() {
    KS50::TPlatform* platform = KS50::TPlatform::GetInstance();
    KS50::TWindowManager* manager = platform ? platform->GetWindowManager() : nullptr;
    return manager ? manager->GetScript() : nullptr;
}

void ClearGameScriptGlobals(const char* const* names, size_t count) {
    KS50::TScript* script = GetGameScript();
    if (!script) return;
    lua_State* L = script->GetRootState();
    for (size_t i = 0; i < count; ++i) {
        lua_pushnil(L);
        lua_setglobal(L, names[i]);
    }
}

struct OwnedScriptGlobals::Handle {
    bool live = true;
};

namespace {

const char kClosureMeta[] = "lantern_works.OwnedScriptGlobal";

// The upvalue of an owned closure; Lua's collector destroys it.
struct OwnedClosure {
    std::shared_ptr<OwnedScriptGlobals::Handle> handle;
    ScriptFunction call;
    ScriptFunction empty;
};

// Lua frees the memory but knows nothing of C++, so the handle and the functions are destroyed by
// hand.
int CollectClosure(lua_State* L) {
    static_cast<OwnedClosure*>(lua_touserdata(L, 1))->~OwnedClosure();
    return 0;
}

int CallClosure(lua_State* L) {
    const OwnedClosure& closure = *static_cast<const OwnedClosure*>(lua_touserdata(L, lua_upvalueindex(1)));
    int results = 0;
    bool failed = false;
    try {
        if (closure.handle->live) {
            results = closure.call(L);
        } else if (closure.empty) {
            results = closure.empty(L);
        }
    } catch (const std::exception& error) {
        lua_pushstring(L, error.what());
        failed = true;
    }
    // lua_error may leave by longjmp, so it is raised only after the catch block has ended and the
    // exception is destroyed; lua_pushstring has copied the message by then.
    if (failed) return lua_error(L);
    return results;
}

// The closure's upvalue when the value at index is one of ours.
const OwnedClosure* ClosureAt(lua_State* L, int index) {
    // Comparing the function pointer first makes the cast below valid: other values, such as nil
    // or a Lua function, answer null here.
    if (lua_tocfunction(L, index) != &CallClosure) return nullptr;
    if (!lua_getupvalue(L, index, 1)) return nullptr;
    const OwnedClosure* closure = static_cast<const OwnedClosure*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return closure;
}

}  // namespace

OwnedScriptGlobals::OwnedScriptGlobals() : mHandle(std::make_shared<Handle>()) {}

OwnedScriptGlobals::~OwnedScriptGlobals() { Release(); }

lua_State* OwnedScriptGlobals::InstalledState() const {
    KS50::TScript* script = GetGameScript();
    // After the script is replaced, the old state is compared but never used.
    if (!script || !mState || script->GetRootState() != mState) return nullptr;
    return mState;
}

void OwnedScriptGlobals::Install(const char* name, ScriptFunction call, ScriptFunction empty) {
    KS50::TScript* script = GetGameScript();
    if (!script || !call) return;
    lua_State* L = script->GetRootState();
    if (mState != L) mNames.clear();
    mState = L;
    // Room for the userdata, its metatable and the collect function.
    lua_checkstack(L, 3);
    new (lua_newuserdata(L, sizeof(OwnedClosure))) OwnedClosure{mHandle, std::move(call), std::move(empty)};
    // Pushes the metatable either way but answers true only the first time; from Lua 5.2 on, __gc
    // must be in it before lua_setmetatable for the finalizer to run.
    if (luaL_newmetatable(L, kClosureMeta)) {
        lua_pushcfunction(L, &CollectClosure);
        lua_setfield(L, -2, "__gc");
    }
    lua_setmetatable(L, -2);
    lua_pushcclosure(L, &CallClosure, 1);
    lua_setglobal(L, name);
    if (std::find(mNames.begin(), mNames.end(), name) == mNames.end()) mNames.push_back(name);
}

bool OwnedScriptGlobals::Holds(const char* name) const {
    lua_State* L = InstalledState();
    if (!L) return false;
    lua_getglobal(L, name);
    const OwnedClosure* closure = ClosureAt(L, -1);
    // The closure stays reachable through the global, so the pointer outlives the pop.
    lua_pop(L, 1);
    return closure && closure->handle == mHandle;
}

void OwnedScriptGlobals::Remove(const char* name) {
    mNames.erase(std::remove(mNames.begin(), mNames.end(), name), mNames.end());
    // A true answer also proves that mState is the current state.
    if (!Holds(name)) return;
    lua_pushnil(mState);
    lua_setglobal(mState, name);
}

void OwnedScriptGlobals::RemoveAll() {
    // A copy, because Remove erases from mNames during the loop.
    const std::vector<std::string> names(mNames);
    for (const std::string& name : names) Remove(name.c_str());
    mNames.clear();
}

void OwnedScriptGlobals::Release() {
    RemoveAll();
    // Never set back: a later Install with this owner makes closures that run only their empty
    // answer.
    mHandle->live = false;
}

KS50::str QuoteLuaString(const KS50::str& text) {
    static const char kDigits[] = "0123456789";
    std::string quoted("\"");
    const char* bytes = text.c_str();
    const size_t length = static_cast<size_t>(text.byteLength());
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += static_cast<char>(c);
        } else if (c < 32 || c == 127) {
            // Three digits always, so a digit that follows is not taken in.
            quoted += '\\';
            // A newline, byte 10, becomes \010; before a 5 the text reads \0105 and still means
            // two characters.
            quoted += kDigits[c / 100];
            quoted += kDigits[c / 10 % 10];
            quoted += kDigits[c % 10];
        } else {
            quoted += static_cast<char>(c);
        }
    }
    quoted += '"';
    return KS50::str(quoted.data(), static_cast<int>(quoted.size()));
}

}  // namespace lantern_works
