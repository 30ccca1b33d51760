-- The sample shore: a sky, two strips behind the scene and one in front,
-- each sliding at its own speed, six shells and two floats riding on layers
-- of their own, and the way back to the hall. Layer speeds are widths of
-- the far strip (1024 pixels) per second.
local shells = {
    -- x of the picture's corner, the layer's speed and where it starts.
    { x = 168, speed = 0, start = 0 },
    { x = 318, speed = 0.01, start = 0 },
    { x = 468, speed = 0.012, start = 0 },
    { x = 618, speed = 0.008, start = 0 },
    { x = 718, speed = 0.01, start = 0 },
    -- Off screen to the left until a place frees.
    { x = 480, speed = 0.01, start = -0.8 },
}

local textures = {
    { image = "shore_sky.png", width = 1024, height = 768 },
    { image = "shore_far.png", width = 1024, height = 200 },
    { image = "shore_near.png", width = 1024, height = 160 },
    { image = "shore_front.png", width = 1024, height = 80 },
    { image = "shore_buoy.png", width = 48, height = 48 },
    { image = "shore_boat.png", width = 120, height = 60 },
    { image = "shore_door_hall.png", width = 80, height = 120 },
}
local items = {
    { name = "shore_pr_sky", image = { image = "shore_sky.png", x = 0, y = 0 } },
    { name = "shore_pr_far", image = { image = "shore_far.png", x = 0, y = 100 } },
    { name = "shore_pr_near", image = { image = "shore_near.png", x = 0, y = 460 } },
}
local background_layers = {
    { set = "shore_pr_far", own_speed = 0.05 },
    { set = "shore_pr_near", own_speed = 0.1 },
}
for index, shell in ipairs(shells) do
    local picture = "shore_shell" .. index .. ".png"
    local set = "shore_pr_shell" .. index
    table.insert(textures, { image = picture, width = 64, height = 64 })
    table.insert(items, { name = set, selectable = true, image = { image = picture, x = shell.x, y = 380 } })
    table.insert(background_layers, { set = set, own_speed = shell.speed, tiled = false, random_offset = false,
                                      starting_offset = shell.start, texture_size_source = "shore_pr_far" })
end
for _, float in ipairs({ { set = "shore_pr_buoy", image = "shore_buoy.png", x = 850, y = 400 },
                         { set = "shore_pr_boat", image = "shore_boat.png", x = 60, y = 540 } }) do
    table.insert(items, { name = float.set, selectable = true, image = { image = float.image, x = float.x, y = float.y } })
    table.insert(background_layers, { set = float.set, own_speed = 0.01, tiled = false, random_offset = false,
                                      texture_size_source = "shore_pr_far" })
end
-- The way back stands still.
table.insert(items, { name = "shore_pr_door_hall", selectable = true,
                      image = { image = "shore_door_hall.png", x = 920, y = 560 } })
table.insert(background_layers, { set = "shore_pr_door_hall", own_speed = 0, tiled = false, random_offset = false })
-- The way on to the scrolling puzzle stands still too.
table.insert(textures, { image = "shore_door_sp.png", width = 80, height = 120 })
table.insert(items, { name = "shore_pr_door_sp", selectable = true,
                      image = { image = "shore_door_sp.png", x = 820, y = 560 } })
table.insert(background_layers, { set = "shore_pr_door_sp", own_speed = 0, tiled = false, random_offset = false })
table.insert(items, { name = "shore_pr_front", image = { image = "shore_front.png", x = 0, y = 688 } })

return {
    surface_items = { Textures = textures, Items = items },
    paralax_maps = {
        vertical_movement = 0,
        background_layers = background_layers,
        foreground_layers = { { set = "shore_pr_front", own_speed = 0.2 } },
    },
}
