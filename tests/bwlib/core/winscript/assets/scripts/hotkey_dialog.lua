-- A button whose label names its hot key.
local key
gLabel, key = StripKeyFromLabel("&Save")
MakeDialog{
  name = "saver",
  Button{ name = "save", x = 10, y = 10, w = 100, h = 40,
          command = function() gSaved = (gSaved or 0) + 1 end },
}
RegisterHotkey(key, "save")
