-- The game is paused (focus lost, or Escape): the pause screen over the game,
-- with a dialogue layer for the options, the rules and the exit question.
MakeDialog{
  name = gDialogTable.name,
  PauseWindow{
    name = "pause_window", x = 0, y = 0, w = 1024, h = 768,
    surface_list = { Surfaces = { "pause", "dialogue" }, ActiveSurface = 1 },
  },
}
