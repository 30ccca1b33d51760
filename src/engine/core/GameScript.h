#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/foundation/str.h"

struct lua_State;

namespace KS50 {
class TScript;
}

namespace lantern_works {

// The Lua state the game's configuration scripts and script functions live
// in: the window manager's script; null without one.
KS50::TScript* GetGameScript();

// Sets the globals of the game script to nil, so that no closure outlives
// the object it is bound to. Nothing without a script.
void ClearGameScriptGlobals(const char* const* names, size_t count);
template <size_t N>
void ClearGameScriptGlobals(const char* const (&names)[N]) {
    ClearGameScriptGlobals(names, N);
}

// A native function of the game script: reads its arguments from the stack
// and answers how many results it pushed.
typedef std::function<int(lua_State*)> ScriptFunction;

// The globals of the game script that one object installs. Each is a closure
// that calls through a handle the owner clears when it goes: a copy a script
// kept (`local f = SomeGlobal`) then runs its empty answer instead of
// reaching a deleted object. A name is set to nil only while it still holds
// one of this owner's closures, so a value a script stored over it stays.
class OwnedScriptGlobals {
public:
    OwnedScriptGlobals();
    // Removes what is still installed and clears the handle.
    ~OwnedScriptGlobals();
    OwnedScriptGlobals(const OwnedScriptGlobals&) = delete;
    OwnedScriptGlobals& operator=(const OwnedScriptGlobals&) = delete;

    // Sets the global to a closure over call; after Release the closure runs
    // empty (none pushes nothing). Nothing without a game script.
    void Install(const char* name, ScriptFunction call, ScriptFunction empty = ScriptFunction());
    // Sets the global to nil while it holds one of this owner's closures.
    void Remove(const char* name);
    // Removes every name installed so far; the handle stays live.
    void RemoveAll();
    // Removes every name and clears the handle for good.
    void Release();
    // Whether the global holds one of this owner's closures.
    bool Holds(const char* name) const;

    // What the closures call through; opaque outside the helper.
    struct Handle;

private:
    // The game script's state while it is the one the names went into.
    lua_State* InstalledState() const;

    std::shared_ptr<Handle> mHandle;
    lua_State* mState = nullptr;
    std::vector<std::string> mNames;
};

// A Lua string literal that reads back as exactly the text: quotes,
// backslashes, control bytes and zero bytes are escaped.
KS50::str QuoteLuaString(const KS50::str& text);

}  // namespace lantern_works
