-- The kind script of the surfaces that read a config of their own: its
-- table's "config" is what the surface's folder's config.lua answers.
surface = { config = dofile(GetSurfaceRoot() .. "config.lua") }
