-- A new player: a name field, OK and Cancel. OK makes the player and starts
-- a fresh game for them; an empty or taken name keeps the dialog open.
MakeDialog{
  name = gDialogTable.name,
  Bitmap{ name = "panel", image = "dialog/panel", x = 312, y = 264 },
  Text{ name = "caption", x = 332, y = 284, w = 360, h = 36, label = "new_profile@ttl@title",
        font = { "default", 20, { 1, 1, 1, 1 } } },
  TextEdit{ name = "name", x = 352, y = 340, w = 320, h = 32, font = { "default", 20, { 1, 1, 1, 1 } } },
  Button{ name = "ok", x = 352, y = 444, w = 120, h = 40, default = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function()
            if NewProfileDialogOK(GetLabel("name")) == 0 then
              NewProfileDialogOKStartGame()
              CloseWindow(0)
            end
          end,
          Text{ name = "label", w = 120, h = 40, label = "dialog@btn@ok", flags = kHAlignCenter + kVAlignCenter } },
  Button{ name = "cancel", x = 552, y = 444, w = 120, h = 40, cancel = true,
          graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
          command = function()
            NewProfileDialogCancel()
            CloseWindow(0)
          end,
          Text{ name = "label", w = 120, h = 40, label = "dialog@btn@cancel", flags = kHAlignCenter + kVAlignCenter } },
}
