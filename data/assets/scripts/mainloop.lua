-- The sample game's main loop: the game window opens at once on the main
-- menu, which asks for a player profile when there is none; then the game
-- waits for messages.
return function()
  DoMainWindow("scripts/window/game_window.lua")
  while true do
    WaitForMessage()
  end
end
