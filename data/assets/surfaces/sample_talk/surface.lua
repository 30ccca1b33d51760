-- The talk's backdrop and its two speakers, each sliding to its place.
return {
    surface_items = {
        Textures = {
            { image = "talk_background.png", width = 600, height = 400 },
            { image = "talk_keeper.png", width = 120, height = 240 },
            { image = "talk_avatar.png", width = 120, height = 240 },
        },
        Items = {
            { name = "talk_pr_background", image = { image = "talk_background.png", x = 0, y = 0 } },
            { name = "talk_pr_keeper", image = { image = "talk_keeper.png", x = 40, y = 140 } },
            { name = "talk_pr_avatar", image = { image = "talk_avatar.png", x = 440, y = 140 } },
        },
    },
    surface_items_animations = {
        -- Half way in, the keeper stops at its place.
        { name = "talk_pr_keeper", animation_name = "LeftCharacterMove", type = "position", animation_duration = 800,
          one_shot = true, paused = true, { time = 0, x = -160, y = 0 },
          { time = 400, x = 0, y = 0, action_pause = { "LeftCharacterMove" } }, { time = 800, x = -160, y = 0 } },
        { name = "talk_pr_avatar", animation_name = "AvatarMove", type = "position", animation_duration = 400,
          one_shot = true, paused = true, { time = 0, x = 160, y = 0 }, { time = 400, x = 0, y = 0 } },
    },
}
