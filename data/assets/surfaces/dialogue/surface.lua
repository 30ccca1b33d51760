-- The dialogue layer: the picture that dims what lies behind a dialog,
-- tiled over the dialog's rectangle.
return {
    surface_items = {
        Textures = {
            { image = "dialog_dim.png", width = 16, height = 16 },
        },
        Items = {
            { name = "dialog_pr_background", image = { image = "dialog_dim.png", x = 0, y = 0 } },
        },
    },
}
