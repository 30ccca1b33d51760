#pragma once

// The engine host's widget dialog (--widgets): a modal window built in code
// from Lua style tables, holding a push button, a radio group, a text with a
// link to the push button, a text entry and a slider. It logs
//   widgets ready
//   at <widget> <x> <y>                 (screen point to click, for each widget and the link)
//   message <kind> <name> [details]     (every message the dialog receives)
// Call Build in the game's init, once the display mode is set, and Release in
// its shutdown.
namespace widget_dialog {

void Build();
void Release();

}  // namespace widget_dialog
