-- Opened by a click on the bonus content's entries while the game is not
-- complete: they open once the story is finished.

-- A button's word: dark on the light button face.
local function Label(label)
  return Text{ name = "label", w = 120, h = 40, label = label, flags = kHAlignCenter + kVAlignCenter,
               font = { "default", 20, { 0.16, 0.11, 0.05, 1 } } }
end

MakeDialog{
  name = gDialogTable.name,
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 230 },
  Text{ name = "caption", x = 402, y = 236, w = 220, h = 36, label = "premium_unavailablet@dtl@title",
        flags = kHAlignCenter + kVAlignCenter, font = { "default", 20, { 1, 1, 1, 1 } } },
  Text{ name = "message", x = 352, y = 290, w = 320, h = 140, label = "premium_blocked@dlc@text",
        flags = kHAlignCenter + kVAlignCenter, font = { "default", 20, { 1, 1, 1, 1 } } },
  Button{ name = "ok", x = 452, y = 444, w = 120, h = 40, close = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(1) end,
          Label("dialog@btn@ok") },
}
