#pragma once

// The engine host's dialogs (--dialogs=NAME): over a grey fill, the sample
// dialogue surface ("surfaces/dialogue/", without its border) showing the
// yes/no question ("yesno") or the info window with a three-line text and
// the notebook portrait ("info"). Logs "dialogs <name> <left> <top> <right>
// <bottom>" with the surface's rectangle, and for the info window
// "dialogs portrait <x> <y>" with the portrait's centre on the screen.
namespace dialogs_demo {

void Build(const char* name);
void Update();
void Draw();
void Release();

}  // namespace dialogs_demo
