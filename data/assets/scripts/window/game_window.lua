-- The window the game is played in: the hall, the HUD strip and the close-up,
-- with the hall as the active layer.
MakeDialog{
  name = "game",
  GameWindow{
    name = "game_window", x = 0, y = 0, w = 1024, h = 768,
    surface_list = { Surfaces = { "sample_hall", "hud", "sample_zoom" }, ActiveSurface = 1 },
  },
}
