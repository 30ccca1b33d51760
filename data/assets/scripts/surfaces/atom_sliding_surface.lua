-- The kind script of the atom puzzle: its table, with the board and the
-- finishing pattern under "board_table", is the one the surface's own
-- folder defines.
surface = dofile(GetSurfaceRoot() .. "surface.lua")
