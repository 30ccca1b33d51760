-- The game is paused (focus lost, or Escape): the pause screen over the game.
MakeDialog{
  name = gDialogTable.name,
  PauseWindow{
    name = "pause_window", x = 0, y = 0, w = 1024, h = 768,
    surface_list = { Surfaces = { "pause" }, ActiveSurface = 1 },
  },
}
