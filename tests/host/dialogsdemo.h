#pragma once

// The engine host's dialogs (--dialogs=NAME): over a grey fill, the sample
// dialogue surface ("surfaces/dialogue/", without its border) showing the
// yes/no question ("yesno") or the info window with a three-line text and
// the notebook portrait ("info"), or a menu dialog: "options", "rules",
// "score", "credits" or "bonus" (the bonus menu before the game's end). Logs "dialogs <name> <left> <top> <right>
// <bottom>" with the surface's rectangle, and for the info window
// "dialogs portrait <x> <y>" with the portrait's centre on the screen; a
// menu dialog logs "dialogs at <what> <x> <y> <red> <green> <blue>" for each
// point where the sample data shows a known colour.
namespace dialogs_demo {

void Build(const char* name);
void Update();
void Draw();
void Release();

}  // namespace dialogs_demo
