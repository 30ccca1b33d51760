-- The map screen: its picture.
return {
    surface_items = {
        Textures = {
            { image = "map_background.png", width = 1024, height = 768 },
        },
        Items = {
            { name = "map_pr_background", image = { image = "map_background.png", x = 0, y = 0 } },
        },
    },
}
