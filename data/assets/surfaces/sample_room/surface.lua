-- The sample room, a hidden-object screen: a background, the objects to find
-- (the key in two pieces), a jewel-board shard and the door to the hall.
return {
    surface_items = {
        Textures = {
            { image = "room_background.png", width = 1024, height = 768 },
            { image = "room_chest.png", width = 160, height = 120 },
            { image = "room_vase.png", width = 80, height = 140 },
            { image = "room_key.png", width = 96, height = 40 },
            { image = "room_clock.png", width = 100, height = 100 },
            { image = "room_gem.png", width = 48, height = 48 },
            { image = "room_door.png", width = 120, height = 220 },
        },
        Items = {
            { name = "room_pr_background", image = { image = "room_background.png", x = 0, y = 0 } },
            { name = "room_pr_chest", selectable = true, image = { image = "room_chest.png", x = 200, y = 480 } },
            { name = "room_pr_vase", selectable = true, image = { image = "room_vase.png", x = 720, y = 420 } },
            { name = "room_pr_key", selectable = true, image = { image = "room_key.png", x = 480, y = 600 } },
            { name = "room_pr_clock", selectable = true, image = { image = "room_clock.png", x = 460, y = 120 } },
            { name = "room_pr_key_2", selectable = true, image = { image = "room_key.png", x = 820, y = 180 } },
            { name = "room_pr_gem", selectable = true, image = { image = "room_gem.png", x = 620, y = 300 } },
            { name = "room_pr_door", selectable = true, image = { image = "room_door.png", x = 880, y = 260 } },
            -- The room's jewel-board shard, left of the chest.
            { name = "room_pr_jbshard", reference = { manager = "auxilary", set = "aux_pr_jbshard", x = 120, y = 560 } },
        },
    },
    activity_stack = {
        { item = "room_pr_chest", activityType = 3, hitTest = 0 },
        { item = "room_pr_vase", activityType = 3, hitTest = 0 },
    },
}
