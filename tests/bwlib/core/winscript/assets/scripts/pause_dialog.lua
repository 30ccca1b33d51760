-- Waits at its top level before building the dialog.
gPaused = 1
Pause(100)
gPaused = 0
ReadFile("scripts/test_dialog.lua")
