-- The text window: a caption and a text, as wide as the window.
return dofile("scripts/dialogue_contents/text_window_layout.lua")("textual", 500, 20, 460)
