-- The sample hall: a background, a lamp that reacts to the pointer, a jewel-board shard
-- cloned from the persistent assets, a title, the lamp's glow as a looping animation and a low hum;
-- the doors back to the room, on to the map and down to the shore, a cabinet to look into, a lever
-- on the floor, a vase and a painting; signs that lead to the puzzles and the board.
local hall = {
    surface_items = {
        Textures = {
            { image = "hall_background.png", width = 1024, height = 768 },
            { image = "hall_lamp.png", width = 96, height = 160 },
            { image = "hall_glow.png", width = 160, height = 160 },
            { image = "hall_door.png", width = 120, height = 220 },
            { image = "hall_cabinet.png", width = 120, height = 100 },
            { image = "hall_lever.png", width = 40, height = 80 },
            { image = "hall_vase.png", width = 60, height = 100 },
            { image = "hall_vase_broken.png", width = 60, height = 100 },
            { image = "hall_painting.png", width = 140, height = 100 },
            { image = "hall_door_shore.png", width = 80, height = 120 },
        },
        Items = {
            { name = "hall_pr_background", image = { image = "hall_background.png", x = 0, y = 0 } },
            { name = "hall_pr_glow", image = { image = "hall_glow.png", x = 432, y = 180 } },
            { name = "hall_pr_lamp", selectable = true, image = { image = "hall_lamp.png", x = 464, y = 200 } },
            { name = "hall_pr_door_room", selectable = true, image = { image = "hall_door.png", x = 40, y = 260 } },
            { name = "hall_pr_door_map", selectable = true, image = { image = "hall_door.png", x = 860, y = 260 } },
            { name = "hall_pr_cabinet", selectable = true, image = { image = "hall_cabinet.png", x = 650, y = 400 } },
            { name = "hall_pr_lever", selectable = true, image = { image = "hall_lever.png", x = 230, y = 560 } },
            { name = "hall_pr_vase", selectable = true, image = { image = "hall_vase.png", x = 600, y = 540 } },
            { name = "hall_pr_vase_broken", selectable = true, image = { image = "hall_vase_broken.png", x = 600, y = 540 } },
            { name = "hall_pr_painting", selectable = true, image = { image = "hall_painting.png", x = 200, y = 120 } },
            -- The way to the shore.
            { name = "hall_pr_door_shore", selectable = true, image = { image = "hall_door_shore.png", x = 40, y = 560 } },
            -- The hall's jewel-board shard by the door to the map: a copy of a set the persistent
            -- assets keep.
            { name = "hall_pr_jbshard", reference = { manager = "auxilary", set = "aux_pr_jbshard", x = 900, y = 500 } },
        },
    },
    -- The glow breathes: a second and a half dimmer and back, over and over.
    surface_items_animations = {
        { name = "hall_pr_glow", type = "transparency", animation_duration = 1500,
          { time = 0, x = 1 }, { time = 750, x = 0.3 }, { time = 1500, x = 1 } },
    },
    surface_texts = {
        Items = {
            { name = "hall_txt_title", text = { text = "sample_hall@ttl@title", x = 312, y = 40, width = 400, height = 60 } },
        },
    },
    sound = {
        { name = "hall_hum", looped = true, variants = { { sound_file = "sounds/tone.ogg" } } },
    },
    -- The lamp reports the pointer over it (1) and presses on it (2).
    activity_stack = {
        { item = "hall_pr_lamp", activityType = 3, hitTest = 0 },
    },
}

-- The signs, in two rows right of the lamp (the shelf's opens the pick screen).
local signs = { "pipes", "jigsaw", "board", "tokens", "atoms", "pairs", "lock", "shelf" }
for index, sign in ipairs(signs) do
    local picture = "hall_sign_" .. sign .. ".png"
    table.insert(hall.surface_items.Textures, { image = picture, width = 64, height = 40 })
    table.insert(hall.surface_items.Items, { name = "hall_pr_sign_" .. sign, selectable = true,
        image = { image = picture, x = 600 + ((index - 1) % 4) * 70, y = index > 4 and 160 or 110 } })
end

-- The hall's own round: a candle, a book and a coin to find.
for _, object in ipairs({ { "candle", 40, 70, 800, 560 }, { "book", 60, 40, 500, 620 }, { "coin", 32, 32, 380, 130 } }) do
    local picture = "hall_" .. object[1] .. ".png"
    table.insert(hall.surface_items.Textures, { image = picture, width = object[2], height = object[3] })
    table.insert(hall.surface_items.Items, { name = "hall_pr_" .. object[1], selectable = true,
        image = { image = picture, x = object[4], y = object[5] } })
end

return hall
