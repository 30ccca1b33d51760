-- A panel with a greeting and a button that closes it.
MakeDialog{
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 264 },
  Text{ name = "greeting", x = 332, y = 290, w = 360, h = 40, label = "Hello from the window script",
        font = { "default", 20, { 1, 1, 1, 1 } } },
  Button{ name = "ok", x = 452, y = 444, w = 120, h = 40, close = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function() ModalReturn(1) end,
          Text{ name = "label", w = 120, h = 40, label = "OK", flags = kHAlignCenter + kVAlignCenter } },
}
