-- The sample game's main loop: one dialog, then the game waits for messages.
return function()
  local result = DoModal("scripts/sample_dialog.lua")
  print("dialog closed " .. tostring(result))
  while true do
    WaitForMessage()
  end
end
