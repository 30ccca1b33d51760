-- The sample location: one block holding the area of every sample screen.
-- An area is the item of a screen (3500) or of a zoom-in (3501 to 3508); the
-- items on the screen become its sub-items through "items".
return {
    {
        LogicalItems = {
            { item = "menu", states = { { state = 3500 } } },
            { item = "sample_hall", states = { { state = 3500 } } },
            -- Each visit counts once half a second of play has passed there.
            { item = "sample_room", states = { { state = 3500 } },
              lua_callback_on_enter = [[DelayedLuaCall("sample_room_visits = (sample_room_visits or 0) + 1", 500)]] },
            { item = "sample_zoom", states = { { state = 3501 } } },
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
