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
      name = "really_exit_window", x = 312, y = 230, w = 400, h = 300,
      Bitmap{ name = "panel", image = "dialog/panel", x = 0, y = 0 },
      Text{ name = "caption", x = 90, y = 6, w = 220, h = 36, label = "dialog@ttl@sure",
            flags = kHAlignCenter + kVAlignCenter, font = { "default", 20, { 1, 1, 1, 1 } } },
      Text{ name = "question", x = 40, y = 60, w = 320, h = 140, label = "dialog@ttl@really_exit",
            flags = kHAlignCenter + kVAlignCenter, font = { "default", 20, { 1, 1, 1, 1 } } },
      Button{ name = "yes", x = 40, y = 214, w = 120, h = 40,
              graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
              command = function() ExitGame() end,
              Label("dialog@btn@yes") },
      Button{ name = "no", x = 240, y = 214, w = 120, h = 40,
              graphics = { "dialog/button", "dialog/button_down", "dialog/button_over" },
              command = function() StartFadeout() RestoreCursor() end,
              Label("dialog@btn@no") },
    },
  },
}
