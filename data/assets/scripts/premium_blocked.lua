-- Opened by a click on the bonus content's entries while the game is not
-- complete: they open once the story is finished.

local parts = dofile("scripts/window/dialog_parts.lua")
local Label, Words = parts.Label, parts.Words

MakeDialog{
  name = gDialogTable.name,
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 230 },
  Words("caption", 402, 236, 220, 36, "premium_unavailablet@dtl@title"),
  Words("message", 352, 290, 320, 140, "premium_blocked@dlc@text"),
  Button{ name = "ok", x = 452, y = 444, w = 120, h = 40, close = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(1) end,
          Label("dialog@btn@ok") },
}
