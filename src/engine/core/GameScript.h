#pragma once

namespace KS50 {
class TScript;
}

namespace lantern_works {

// The Lua state the game's configuration scripts and script functions live
// in: the window manager's script.
KS50::TScript* GetGameScript();
// Takes the place of the window manager's script (null gives it back);
// returns the script set before. For hosts without a window manager.
KS50::TScript* SetGameScript(KS50::TScript* script);

}  // namespace lantern_works
