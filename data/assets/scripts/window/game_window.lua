-- The window the game is played in: the main menu, the zoom-in layer (empty
-- until a close-up is exchanged in), the HUD strip over it, so that the
-- inventory bar shows and takes its clicks over a close-up's darkening, and
-- the dialogue layer, and the guide's balloons above them all, with the menu
-- as the active layer. It is the cheat window, whose developer keys act only
-- when the game starts with a start-up option.
MakeDialog{
  name = "game",
  CheatWindow{
    name = "game_window", x = 0, y = 0, w = 1024, h = 768,
    surface_list = { Surfaces = { "menu", "no_zoom", "hud", "dialogue", "balloons" }, ActiveSurface = 1 },
  },
}
