-- The game's main loop: one modal dialog, whose result it keeps.
return function()
  gResult = DoModal("scripts/test_dialog.lua")
end
