#pragma once

namespace KS50 {
class TScript;
}

namespace lantern_works {

// The Lua state the game's configuration scripts and script functions live
// in: the window manager's script; null without one.
KS50::TScript* GetGameScript();

}  // namespace lantern_works
