-- A close-up of the hall's cabinet, 600 x 400, drawn inside the surface's
-- rectangle (items sit relative to its corner) over its backdrop: a socket
-- for the gem, the gem set in it, and a jewel-board shard in its corner.
return {
    surface_items = {
        Textures = {
            { image = "zoom_background.png", width = 600, height = 400 },
            { image = "zoom_closeup.png", width = 600, height = 400 },
            { image = "zoom_socket.png", width = 80, height = 80 },
            { image = "zoom_gem.png", width = 80, height = 80 },
        },
        Items = {
            { name = "zoom_pr_background", image = { image = "zoom_background.png", x = 0, y = 0 } },
            { name = "zoom_pr_closeup", image = { image = "zoom_closeup.png", x = 0, y = 0 } },
            { name = "zoom_pr_socket", selectable = true, image = { image = "zoom_socket.png", x = 260, y = 160 } },
            { name = "zoom_pr_gem", selectable = true, image = { image = "zoom_gem.png", x = 260, y = 160 } },
            { name = "zoom_pr_jbshard", reference = { manager = "auxilary", set = "aux_pr_jbshard", x = 500, y = 330 } },
        },
    },
}
