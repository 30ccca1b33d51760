-- The sample location: one block holding the area of every sample screen.
-- An area is the item of a screen (3500) or of a zoom-in (3501 to 3508); the
-- items on the screen become its sub-items through "items".
--
-- The room is a hidden-object search: four objects to find, each a line of
-- the HUD's collect list (1001) whose one instance lies in the room (1).
-- The timekeeper holds the room's one round.
local room_objects = { "chest", "vase", "key", "clock" }

local items = {
    { item = "menu", states = { { state = 3500 } } },
    { item = "sample_hall", items = { "sample_hall_to_shore" }, states = { { state = 3500 } } },
    -- Each visit counts once half a second of play has passed there.
    { item = "sample_room", items = {}, states = { { state = 3500 } },
      lua_callback_on_enter = [[DelayedLuaCall("sample_room_visits = (sample_room_visits or 0) + 1", 500)]] },
    { item = "sample_zoom", items = { "sample_zoom_puzzle" }, states = { { state = 3501 } } },
    -- The close-up's mini-game: its Skip button shows while it is open; a
    -- skip (5001) plays a tone and says so.
    { item = "sample_zoom_puzzle", skipable = true, states = { { state = 4000 },
      { state = 5001, on_set_state_callback = [[PlayActionSound("minigame_skipped", 1) print("sample_zoom_puzzle skipped")]] } } },
    -- The shore scrolls: its shells and floats ride on its layers.
    { item = "sample_shore", items = { "sample_shore_to_hall" }, states = { { state = 3500, paralax = true } } },
    -- The doors between the hall and the shore.
    { item = "sample_hall_to_shore", states = { { state = 3000, sets = { { asset = "hall_pr_door_shore", screen = "sample_hall" } } } } },
    { item = "sample_shore_to_hall", states = { { state = 3000, sets = { { asset = "shore_pr_door_hall", screen = "sample_shore" } } } } },
    -- Where a finished search and a run-out chapter lead.
    { item = "map", states = { { state = 3500 } } },
    -- The opening scene goes on to the map after two seconds.
    { item = "cutscene1", states = { { state = 3500 } },
      lua_callback_on_enter = [[DelayedLuaCall("PrecacheAndSwitchTo('map')", 2000)]] },
    { item = "sample_room_timekeeper", items = { "sample_room" }, states = { { state = 4001 }, { state = 5000 } } },
    -- The puzzles: their screens, and the toggles a solved pipes board sets.
    { item = "pipes_sample", states = { { state = 3500 } } },
    { item = "jigsaw_sample", states = { { state = 3500 } } },
    { item = "pipes_sample_toggle", states = { { state = 4001 }, { state = 5000 } } },
    { item = "pipes_sample_minigame", states = { { state = 4001 }, { state = 5000 } } },
}

local function item_named(name)
    for _, item in ipairs(items) do
        if item.item == name then return item end
    end
end

-- The shore's six shells to pick and its two floats to click.
local shore = item_named("sample_shore")
for index = 1, 6 do
    local name = "sample_shore_shell" .. index
    table.insert(items, { item = name, states = { { state = 1, sets = { { asset = "shore_pr_shell" .. index, screen = "sample_shore" } } } } })
    table.insert(shore.items, name)
end
for _, float in ipairs({ "buoy", "boat" }) do
    local name = "sample_shore_" .. float
    table.insert(items, { item = name, states = { { state = 2000, sets = { { asset = "shore_pr_" .. float, screen = "sample_shore" } } } } })
    table.insert(shore.items, name)
end

for _, object in ipairs(room_objects) do
    local name = "sample_room_" .. object
    local instance = { state = 1, sets = { { asset = "room_pr_" .. object, screen = "sample_room" } } }
    if object == "clock" then
        -- The clock hums while it hangs on the wall.
        instance.looped_sound = "sample_hum"
        instance.sound_volume = 0.6
    end
    table.insert(items, { item = name, items = { name .. "_1" }, states = { { state = 1001 } } })
    table.insert(items, { item = name .. "_1", interesting = object == "key", states = { instance } })
    table.insert(items[3].items, name)
    table.insert(items[3].items, name .. "_1")
end

return {
    {
        LogicalItems = items,
        SceneConnections = {
            { from = "sample_hall_to_shore", to = "sample_shore" },
            { from = "sample_shore_to_hall", to = "sample_hall" },
        },
        -- Looped sounds by screen: the hum is loud in the room, faint in the
        -- hall next door and silent elsewhere.
        SoundDistances = {
            { sound_name = "sample_hum",
              areas = { { area_name = "sample_room", sound_volume = 1.0 },
                        { area_name = "sample_hall", sound_volume = 0.3 } } },
        },
    },
}
