#pragma once

// The engine host's HUD (--hud=NAME): over a grey fill, the sample HUD
// ("surfaces/hud/") and dialogue surface ("surfaces/dialogue/", without its
// border) in a game window's container, over a known game state (score
// 12345, 7 jewels, 2 hints, 2 coins, 1 shard, 3 specials, 95 seconds on the
// chapter's countdown). NAME picks the HUD mode: "scene" (1), "board" (2)
// or "info" (1, with the info window of the location "island_museum_0"
// open). The fades and the HUD's own animation are run to their end before
// the first frame. Logs "hud <name> <mode>", and for the info window "hud
// window <left> <top> <right> <bottom>" with the dialogue surface's rectangle
// and "hud portrait <x> <y>" with the portrait's centre on the screen.
namespace hud_demo {

void Build(const char* name);
void Update();
void Draw();
void Release();

}  // namespace hud_demo
