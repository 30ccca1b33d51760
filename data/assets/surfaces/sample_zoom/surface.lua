-- A close-up of the room's chest, 600 x 400, drawn inside the surface's
-- rectangle (items sit relative to its corner) over its backdrop.
return {
    surface_items = {
        Textures = {
            { image = "zoom_background.png", width = 600, height = 400 },
            { image = "zoom_closeup.png", width = 600, height = 400 },
        },
        Items = {
            { name = "zoom_pr_background", image = { image = "zoom_background.png", x = 0, y = 0 } },
            { name = "zoom_pr_closeup", image = { image = "zoom_closeup.png", x = 0, y = 0 } },
        },
    },
}
