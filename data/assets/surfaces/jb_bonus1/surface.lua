-- The sample board's pictures, their names following this screen's; the
-- picture tool copies the pictures.
return dofile("scripts/renamed_surface.lua")(dofile("surfaces/jb_sample/surface.lua"), "jb_sample", "jb_bonus1")
