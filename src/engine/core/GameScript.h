#pragma once

#include <cstddef>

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

}  // namespace lantern_works
