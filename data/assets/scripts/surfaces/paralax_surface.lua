-- The kind script of every parallax surface: its table, with the layers'
-- "paralax_maps", is the one the surface's own folder defines.
surface = dofile(GetSurfaceRoot() .. "surface.lua")
