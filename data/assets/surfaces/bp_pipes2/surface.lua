-- The sample pipes' table, its names following this screen's; the picture
-- tool copies the pictures.
return dofile("scripts/renamed_surface.lua")(dofile("surfaces/pipes_sample/surface.lua"), "pipes_sample", "bp_pipes2")
