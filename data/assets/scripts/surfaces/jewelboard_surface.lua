-- The kind script of the jewel boards: the board's pictures from the
-- folder's "surface.lua", its configuration and animation tables from its
-- "board.lua".
surface = dofile(GetSurfaceRoot() .. "surface.lua")
local board = dofile(GetSurfaceRoot() .. "board.lua")
surface.jb_table = board.jb_table
surface.jewel_table_animations = board.jewel_table_animations
