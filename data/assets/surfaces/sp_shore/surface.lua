-- The sample scrolling puzzle: the shore's sky and strips, twenty-four
-- objects riding on layers of their own, and the door in the middle whose
-- click starts the run. "DoorFadeOut" fades the door away before the
-- intro; "ReadyGo" counts in and shows "go" after two seconds.
local textures = {
    { image = "shore_sky.png", width = 1024, height = 768 },
    { image = "shore_far.png", width = 1024, height = 200 },
    { image = "shore_near.png", width = 1024, height = 160 },
    { image = "shore_front.png", width = 1024, height = 80 },
    { image = "sp_door.png", width = 120, height = 200 },
}
local items = {
    { name = "sp_pr_sky", image = { image = "shore_sky.png", x = 0, y = 0 } },
    { name = "sp_pr_far", image = { image = "shore_far.png", x = 0, y = 100 } },
    { name = "sp_pr_near", image = { image = "shore_near.png", x = 0, y = 460 } },
}
local background_layers = {
    { set = "sp_pr_far", own_speed = 0.05 },
    { set = "sp_pr_near", own_speed = 0.1 },
}
-- Two rows of twelve, spread over the strip's width; each row drifts at
-- its own speed.
for index = 1, 24 do
    local picture = "sp_object" .. index .. ".png"
    local set = "sp_pr_object" .. index
    local column = (index - 1) % 12
    local row = index > 12 and 1 or 0
    table.insert(textures, { image = picture, width = 48, height = 48 })
    table.insert(items, { name = set, selectable = true,
                          image = { image = picture, x = 20 + column * 84, y = 330 + row * 110 } })
    table.insert(background_layers, { set = set, own_speed = 0.02 + 0.01 * row, tiled = false,
                                      random_offset = false, texture_size_source = "sp_pr_far" })
end
table.insert(items, { name = "sp_pr_door", selectable = true, image = { image = "sp_door.png", x = 452, y = 300 } })
table.insert(items, { name = "sp_pr_front", image = { image = "shore_front.png", x = 0, y = 688 } })

return {
    surface_items = { Textures = textures, Items = items },
    surface_items_animations = {
        { name = "sp_pr_door", animation_name = "DoorFadeOut", type = "transparency", paused = true,
          one_shot = true, animation_duration = 600, { time = 0, x = 1 }, { time = 600, x = 0 } },
        { name = "sp_pr_door", animation_name = "ReadyGo", type = "scale", paused = true, one_shot = true,
          animation_duration = 2200, { time = 0, x = 1, y = 1 },
          { time = 2000, x = 1, y = 1, action_run = { "ShowGoParticle()" } }, { time = 2200, x = 1, y = 1 } },
    },
    paralax_maps = {
        vertical_movement = 0,
        background_layers = background_layers,
        foreground_layers = { { set = "sp_pr_front", own_speed = 0.2 } },
    },
    scrolling_settings = {
        scene_timer = 30000,
        placing_item = "sp_shore_placing",
        -- The chapter's end: once the chapter has risen, the game is complete
        -- and the main menu follows.
        lua_on_end = [[print("sp_shore ended") DelayedLuaCall("SetGameCompleted(true) PrecacheAndSwitchTo('menu')", 500)]],
    },
}
