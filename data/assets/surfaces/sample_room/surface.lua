-- The sample room, a play screen: a background and two objects to click.
return {
    surface_items = {
        Textures = {
            { image = "room_background.png", width = 1024, height = 768 },
            { image = "room_chest.png", width = 160, height = 120 },
            { image = "room_vase.png", width = 80, height = 140 },
        },
        Items = {
            { name = "room_pr_background", image = { image = "room_background.png", x = 0, y = 0 } },
            { name = "room_pr_chest", selectable = true, image = { image = "room_chest.png", x = 200, y = 480 } },
            { name = "room_pr_vase", selectable = true, image = { image = "room_vase.png", x = 720, y = 420 } },
        },
    },
    activity_stack = {
        { item = "room_pr_chest", activityType = 3, hitTest = 0 },
        { item = "room_pr_vase", activityType = 3, hitTest = 0 },
    },
}
