-- Asked when the player leaves: the question slides down from above. Yes
-- quits through the game's exit; No slides it back up and gives back the
-- cursor it replaced.

-- A button's word: dark on the light button face.
local function Label(label)
  return Text{ name = "label", w = 120, h = 40, label = label, flags = kHAlignCenter + kVAlignCenter,
               font = { "default", 20, { 0.16, 0.11, 0.05, 1 } } }
end

MakeDialog{
  name = gDialogTable.name,
  Window{
    name = "really_exit_frame", x = 0, y = 0, w = 1024, h = 768,
    ReallyExitWindow{
      name = "really_exit_window", x = 312, y = 264, w = 400, h = 240,
      Bitmap{ name = "panel", image = "dialog/panel", x = 0, y = 0 },
      Text{ name = "question", x = 20, y = 26, w = 360, h = 40, label = "dialog@ttl@really_exit",
            font = { "default", 20, { 1, 1, 1, 1 } } },
      Button{ name = "yes", x = 40, y = 180, w = 120, h = 40,
              graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
              command = function() ExitGame() end,
              Label("dialog@btn@yes") },
      Button{ name = "no", x = 240, y = 180, w = 120, h = 40,
              graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
              command = function() StartFadeout() RestoreCursor() end,
              Label("dialog@btn@no") },
    },
  },
}
