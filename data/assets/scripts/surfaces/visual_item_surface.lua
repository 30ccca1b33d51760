-- The kind script of every visual-item surface: its table is the one the
-- surface's own folder defines.
surface = dofile(GetSurfaceRoot() .. "surface.lua")
