-- The kind script of the token puzzle: its table, with the board under
-- "board_table", is the one the surface's own folder defines.
surface = dofile(GetSurfaceRoot() .. "surface.lua")
