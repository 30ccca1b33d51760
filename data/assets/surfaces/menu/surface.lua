-- The menu screen: its background.
return {
    surface_items = {
        Textures = {
            { image = "menu_background.png", width = 1024, height = 768 },
        },
        Items = {
            { name = "menu_pr_background", image = { image = "menu_background.png", x = 0, y = 0 } },
        },
    },
}
