-- Opened by a click on the bonus content's entries while the game is not
-- complete: they open once the story is finished.

-- A button's word: dark on the light button face.
local function Label(label)
  return Text{ name = "label", w = 120, h = 40, label = label, flags = kHAlignCenter + kVAlignCenter,
               font = { "default", 20, { 0.16, 0.11, 0.05, 1 } } }
end

MakeDialog{
  name = gDialogTable.name,
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 264 },
  Text{ name = "message", x = 332, y = 290, w = 360, h = 120, label = "premium_blocked@dlc@text",
        font = { "default", 20, { 1, 1, 1, 1 } } },
  Button{ name = "ok", x = 452, y = 444, w = 120, h = 40, close = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(1) end,
          Label("dialog@btn@ok") },
}
