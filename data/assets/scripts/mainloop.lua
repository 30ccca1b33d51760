-- The sample game's main loop: a player profile to start with, then the
-- game window, then the game waits for messages.
return function()
  if GetNumUsers() == 0 then
    NewProfileDialogCancel()
  end
  DoMainWindow("scripts/window/game_window.lua")
  while true do
    WaitForMessage()
  end
end
