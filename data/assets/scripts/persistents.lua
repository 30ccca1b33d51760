-- What the game keeps loaded for its whole run: item managers any screen can
-- clone sets from (by "reference"), and the game cursor's pictures, classes
-- and secondary cursors.
PersistentAssets = {
    -- The location's blocks of logical items.
    global_lua_table = dofile("scripts/locations.lua"),

    ManagerMap = {
        -- Spelled so: the HUD asks for it by this name.
        {
            name = "auxilary",
            directory = "cursors/",
            items = {
                Textures = {
                    { image = "look.png", width = 16, height = 16 },
                },
                Items = {
                    { name = "aux_pr_eye", image = { image = "look.png", x = 0, y = 0 } },
                },
            },
        },
    },

    cursor_items_directory = "cursors/",
    cursor_items = {
        Textures = {
            { image = "arrow.png", width = 32, height = 32 },
            { image = "hand.png", width = 32, height = 32 },
            { image = "look.png", width = 16, height = 16 },
        },
        Items = {
            { name = "cursors_pr_default", image = { image = "arrow.png", x = 0, y = 0 } },
            { name = "cursors_pr_hand", image = { image = "hand.png", x = 0, y = 0 } },
            { name = "cursors_pr_look", image = { image = "look.png", x = 0, y = 0 } },
        },
    },
    cursor_items_texts = {
        Items = {
            { name = "cursors_pr_tooltip", text = { text = "", x = 0, y = 0, width = 240, height = 40 } },
        },
    },
    -- The hand grows in once when it is selected.
    cursor_items_animations = {
        { name = "cursors_pr_hand", type = "scale", animation_duration = 200, one_shot = true,
          { time = 0, x = 0.6, y = 0.6 }, { time = 200, x = 1, y = 1 } },
    },

    cursors = {
        {
            family_name = "default",
            { class_name = "default", set_name = "cursors_pr_default", hotspot = { x = 0, y = 0 } },
            {
                class_name = "hand", set_name = "cursors_pr_hand", hotspot = { x = 16, y = 0 },
                { secondary_name = "look", set_name = "cursors_pr_look", offset = { x = 24, y = 24 } },
            },
        },
    },
}
