-- A message over a scripted dialog, on the scripted dialogs' framed panel:
-- the caption ("title") on the frame's plate, the message ("body") in the
-- middle, and OK, which closes it. Both come from the DisplayDialog table as
-- texts, not keys.

local parts = dofile("scripts/window/dialog_parts.lua")
local Label, Words = parts.Label, parts.Words

MakeDialog{
  name = gDialogTable.name,
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 230 },
  Words("caption", 402, 236, 220, 36, "#" .. (gDialogTable.title or "")),
  Words("message", 352, 290, 320, 140, "#" .. (gDialogTable.body or "")),
  Button{ name = "ok", x = 452, y = 444, w = 120, h = 40, close = true, default = true, cancel = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(1) end,
          Label("dialog@btn@ok") },
}
