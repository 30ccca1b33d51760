-- The scripted dialogs' common parts:
--   local parts = dofile("scripts/window/dialog_parts.lua")
return {
  -- A button's word: dark on the light button face.
  Label = function(label)
    return Text{ name = "label", w = 120, h = 40, label = label, flags = kHAlignCenter + kVAlignCenter,
                 font = { "default", 20, { 0.16, 0.11, 0.05, 1 } } }
  end,
  -- Words on the panel: white, centred both ways in their box.
  Words = function(name, x, y, w, h, label)
    return Text{ name = name, x = x, y = y, w = w, h = h, label = label,
                 flags = kHAlignCenter + kVAlignCenter, font = { "default", 20, { 1, 1, 1, 1 } } }
  end,
}
