-- The opening scene: its picture.
return {
    surface_items = {
        Textures = {
            { image = "cutscene_background.png", width = 1024, height = 768 },
        },
        Items = {
            { name = "cutscene1_pr_background", image = { image = "cutscene_background.png", x = 0, y = 0 } },
        },
    },
}
