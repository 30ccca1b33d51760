-- The kind script of the jigsaw: its table, with the parts' neighbourhood
-- under "puzzle_parts", is the one the surface's own folder defines.
surface = dofile(GetSurfaceRoot() .. "surface.lua")
