-- Sample visual items: the shape of a screen's "surface_items". Textures are
-- found in this folder; items name them in any letter case.
sample_items = {
    Textures = {
        { image = "opaque.png", width = 128, height = 96 },
        { image = "graded.png", width = 128, height = 32 },
        { image = "mask.png", width = 96, height = 96 },
    },
    Items = {
        -- The whole opaque picture, its top-left corner at (100, 100).
        { name = "panel", image = { image = "opaque.png", x = 100, y = 100 } },
        -- A square of it through the round mask: the background shows where
        -- the mask is opaque.
        {
            name = "porthole",
            image = { image = "Opaque.png", x = 400, y = 100, source_rectangle = { width = 96, height = 96 } },
            mask = { image = "mask.png", x = 400, y = 100 },
        },
        -- Stretched to 512 pixels and clipped to the first 300.
        {
            name = "strip",
            image = { image = "opaque.png", x = 100, y = 400, scale_x = 4 },
            clipping_rectangle = { x = 100, y = 380, width = 300, height = 140 },
        },
        -- Graded alpha, hit only where it is at least a little opaque.
        {
            name = "fade_pr_",
            selectable = true,
            image = { image = "graded.png", x = 100, y = 640, scale_y = 2, blend = "normal" },
        },
    },
}
