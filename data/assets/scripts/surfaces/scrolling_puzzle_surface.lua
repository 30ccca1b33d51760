-- The kind script of every scrolling puzzle: its table, with the layers,
-- the animations and the "scrolling_settings", is the one the surface's
-- own folder defines.
surface = dofile(GetSurfaceRoot() .. "surface.lua")
