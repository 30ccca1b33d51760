-- Opens a dialog of its own at its top level, then becomes one.
gInner = DoModal("scripts/test_dialog.lua")
ReadFile("scripts/test_dialog.lua")
