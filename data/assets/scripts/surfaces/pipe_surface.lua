-- The kind script of the pipes puzzle: its table, with the board under
-- "pipes", is the one the surface's own folder defines.
surface = dofile(GetSurfaceRoot() .. "surface.lua")
