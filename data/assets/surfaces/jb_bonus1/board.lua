-- The sample board's shape, jewels and animations.
return dofile("surfaces/jb_sample/board.lua")
