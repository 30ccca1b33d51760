-- Asked by the HUD's skip button: Yes skips the mini-game on top, No goes back.

local parts = dofile("scripts/window/dialog_parts.lua")
local Label, Words = parts.Label, parts.Words

MakeDialog{
  name = gDialogTable.name,
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 230 },
  Words("caption", 402, 236, 220, 36, "dialog@ttl@sure"),
  Words("question", 352, 290, 320, 140, "dialog@ttl@really_skip"),
  Button{ name = "yes", x = 352, y = 444, w = 120, h = 40, close = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(1) SkipCurrentTopMinigame() end,
          Label("dialog@btn@yes") },
  Button{ name = "no", x = 552, y = 444, w = 120, h = 40, close = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(0) end,
          Label("dialog@btn@no") },
}
