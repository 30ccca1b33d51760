-- The similarity close-up, 600 x 400: three drawers of two places each on
-- the right, and on the left three pairs of items ("a" and its "b") and one
-- more item without a partner. The drawers are only measured; the items
-- put into them are drawn by the surface at the render layer.
return {
    surface_items = {
        Textures = {
            { image = "similarity_background.png", width = 600, height = 400 },
            { image = "drawer.png", width = 120, height = 180 },
            { image = "area.png", width = 600, height = 400 },
            { image = "renderlayer.png", width = 4, height = 4 },
            { image = "item1a.png", width = 64, height = 64 },
            { image = "item2b.png", width = 64, height = 64 },
            { image = "item3a.png", width = 64, height = 64 },
            { image = "item1b.png", width = 64, height = 64 },
            { image = "item3b.png", width = 64, height = 64 },
            { image = "item2a.png", width = 64, height = 64 },
            { image = "item4b.png", width = 64, height = 64 },
        },
        Items = {
            { name = "similarity_sample_pr_background", image = { image = "similarity_background.png", x = 0, y = 0 } },
            { name = "e1similarity_minigame_rg_area", selectable = true, image = { image = "area.png", x = 0, y = 0 } },
            { name = "similarity_sample_rg_drawer1", selectable = true, image = { image = "drawer.png", x = 222, y = 110 } },
            { name = "similarity_sample_rg_drawer2", selectable = true, image = { image = "drawer.png", x = 342, y = 110 } },
            { name = "similarity_sample_rg_drawer3", selectable = true, image = { image = "drawer.png", x = 462, y = 110 } },
            { name = "similarity_sample_pr_item1a", selectable = true, image = { image = "item1a.png", x = 40, y = 40 } },
            { name = "similarity_sample_pr_item2b", selectable = true, image = { image = "item2b.png", x = 140, y = 40 } },
            { name = "similarity_sample_pr_item3a", selectable = true, image = { image = "item3a.png", x = 40, y = 140 } },
            { name = "similarity_sample_pr_item1b", selectable = true, image = { image = "item1b.png", x = 140, y = 140 } },
            { name = "similarity_sample_pr_item3b", selectable = true, image = { image = "item3b.png", x = 40, y = 240 } },
            { name = "similarity_sample_pr_item2a", selectable = true, image = { image = "item2a.png", x = 140, y = 240 } },
            { name = "similarity_sample_pr_item4b", selectable = true, image = { image = "item4b.png", x = 90, y = 320 } },
            { name = "similarity_sample_pr_renderlayer", image = { image = "renderlayer.png", x = 0, y = 0 } },
        },
    },
}
