-- Asked by the HUD's skip button: Yes skips the mini-game on top, No goes back.

-- A button's word: dark on the light button face.
local function Label(label)
  return Text{ name = "label", w = 120, h = 40, label = label, flags = kHAlignCenter + kVAlignCenter,
               font = { "default", 20, { 0.16, 0.11, 0.05, 1 } } }
end

MakeDialog{
  name = gDialogTable.name,
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 230 },
  Text{ name = "caption", x = 402, y = 236, w = 220, h = 36, label = "dialog@ttl@sure",
        flags = kHAlignCenter + kVAlignCenter, font = { "default", 20, { 1, 1, 1, 1 } } },
  Text{ name = "question", x = 352, y = 290, w = 320, h = 140, label = "dialog@ttl@really_skip",
        flags = kHAlignCenter + kVAlignCenter, font = { "default", 20, { 1, 1, 1, 1 } } },
  Button{ name = "yes", x = 352, y = 444, w = 120, h = 40, close = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(1) SkipCurrentTopMinigame() end,
          Label("dialog@btn@yes") },
  Button{ name = "no", x = 552, y = 444, w = 120, h = 40, close = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(0) end,
          Label("dialog@btn@no") },
}
