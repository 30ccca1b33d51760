-- The sample shore: a sky, the sea's strip sliding slowly behind the still
-- sand and one strip in front, six shells lying on the sand, a buoy riding
-- the sea, the beached boat, and the doors back to the hall and out to the
-- drifting shore. Layer speeds are widths of the far strip (1024 pixels) per
-- second.
local shells = {
    -- x of the picture's corner, the layer's speed and where it starts. The
    -- still ones are laid out again at each visit, which takes only those
    -- whose middle lies left of x 768.
    { x = 230, speed = 0, start = 0 },
    { x = 345, speed = 0, start = 0 },
    { x = 460, speed = 0, start = 0 },
    { x = 575, speed = 0, start = 0 },
    { x = 690, speed = 0, start = 0 },
    -- Off screen to the left: the tide brings it in slowly.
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
    { set = "shore_pr_far", own_speed = 0.02 },
    { set = "shore_pr_near", own_speed = 0 },
}
for index, shell in ipairs(shells) do
    local picture = "shore_shell" .. index .. ".png"
    local set = "shore_pr_shell" .. index
    table.insert(textures, { image = picture, width = 64, height = 64 })
    table.insert(items, { name = set, selectable = true, image = { image = picture, x = shell.x, y = 596 } })
    table.insert(background_layers, { set = set, own_speed = shell.speed, tiled = false, random_offset = false,
                                      starting_offset = shell.start, texture_size_source = "shore_pr_far" })
end
for _, float in ipairs({ { set = "shore_pr_buoy", image = "shore_buoy.png", x = 850, y = 220, speed = 0.01 },
                         { set = "shore_pr_boat", image = "shore_boat.png", x = 60, y = 540, speed = 0 } }) do
    table.insert(items, { name = float.set, selectable = true, image = { image = float.image, x = float.x, y = float.y } })
    table.insert(background_layers, { set = float.set, own_speed = float.speed, tiled = false, random_offset = false,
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
-- Plaques over the two doors name them: the pointer shows no names on this screen.
for _, plaque in ipairs({ { "sp", 816 }, { "hall", 916 } }) do
    local picture = "shore_plaque_" .. plaque[1] .. ".png"
    table.insert(textures, { image = picture, width = 88, height = 26 })
    table.insert(items, { name = "shore_pr_plaque_" .. plaque[1], image = { image = picture, x = plaque[2], y = 528 } })
end
table.insert(items, { name = "shore_pr_front", image = { image = "shore_front.png", x = 0, y = 688 } })

return {
    surface_items = { Textures = textures, Items = items },
    paralax_maps = {
        vertical_movement = 0,
        background_layers = background_layers,
        foreground_layers = { { set = "shore_pr_front", own_speed = 0.2 } },
    },
}
