-- The close-up's frame, 620 x 420, drawn over it (items sit relative to the
-- frame's corner).
return {
    surface_items = {
        Textures = {
            { image = "zoom_frame.png", width = 620, height = 420 },
        },
        Items = {
            { name = "zoom_pr_frame", image = { image = "zoom_frame.png", x = 0, y = 0 } },
        },
    },
}
