-- The info window: the portrait sits left of the text, at the window's edge.
return dofile("scripts/dialogue_contents/text_window_layout.lua")("info", 436, 116, 300)
