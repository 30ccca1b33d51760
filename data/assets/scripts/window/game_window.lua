-- The window the game is played in: the main menu, the HUD strip, the
-- zoom-in layer (empty until a close-up is exchanged in) and the dialogue
-- layer, with the menu as the active layer. It is the cheat window, whose
-- developer keys act only when the game starts with a start-up option.
MakeDialog{
  name = "game",
  CheatWindow{
    name = "game_window", x = 0, y = 0, w = 1024, h = 768,
    surface_list = { Surfaces = { "menu", "hud", "no_zoom", "dialogue" }, ActiveSurface = 1 },
  },
}
