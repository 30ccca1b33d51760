-- Asked when the player leaves: the question slides down from above. Yes
-- quits through the game's exit; No slides it back up and gives back the
-- cursor it replaced.

local parts = dofile("scripts/window/dialog_parts.lua")
local Label, Words = parts.Label, parts.Words

MakeDialog{
  name = gDialogTable.name,
  Window{
    name = "really_exit_frame", x = 0, y = 0, w = 1024, h = 768,
    ReallyExitWindow{
      name = "really_exit_window", x = 312, y = 230, w = 400, h = 300,
      Bitmap{ name = "panel", image = "dialog/panel", x = 0, y = 0 },
      Words("caption", 90, 6, 220, 36, "dialog@ttl@sure"),
      Words("question", 40, 60, 320, 140, "dialog@ttl@really_exit"),
      Button{ name = "yes", x = 40, y = 214, w = 120, h = 40,
              graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
              command = function() ExitGame() end,
              Label("dialog@btn@yes") },
      Button{ name = "no", x = 240, y = 214, w = 120, h = 40,
              graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
              command = function() StartFadeout() RestoreCursor() end,
              Label("dialog@btn@no") },
    },
  },
}
