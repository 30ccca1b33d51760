-- The game is paused (focus lost, or Escape): one button goes back to it.
MakeDialog{
  name = gDialogTable.name,
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 264 },
  Text{ name = "caption", x = 332, y = 290, w = 360, h = 40, label = "dialog@ttl@paused",
        font = { "default", 20, { 1, 1, 1, 1 } } },
  Button{ name = "resume", x = 452, y = 444, w = 120, h = 40, close = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(0) end,
          Text{ name = "label", w = 120, h = 40, label = "dialog@btn@resume", flags = kHAlignCenter + kVAlignCenter } },
}
