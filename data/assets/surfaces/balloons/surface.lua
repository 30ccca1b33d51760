-- The pieces every balloon is drawn from: its top and bottom edges, the
-- middle that repeats down the text and the arrow.
return {
    surface_items = {
        Textures = {
            { image = "balloon_top.png", width = 320, height = 24 },
            { image = "balloon_bottom.png", width = 320, height = 24 },
            { image = "balloon_middle.png", width = 320, height = 16 },
            { image = "balloon_arrow.png", width = 40, height = 40 },
        },
        Items = {
            { name = "balloons_pr_topborder", image = { image = "balloon_top.png", x = 0, y = 0 } },
            { name = "balloons_pr_bottomborder", image = { image = "balloon_bottom.png", x = 0, y = 0 } },
            { name = "balloons_pr_middlecontent", image = { image = "balloon_middle.png", x = 0, y = 0 } },
            { name = "balloons_pr_arrow", image = { image = "balloon_arrow.png", x = 0, y = 0 } },
        },
    },
}
