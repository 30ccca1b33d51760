-- The sample location: one block holding the area of every sample screen.
-- An area is the item of a screen (3500) or of a zoom-in (3501 to 3508); the
-- items on the screen become its sub-items through "items".
return {
    {
        LogicalItems = {
            { item = "menu", states = { { state = 3500 } } },
            { item = "sample_hall", states = { { state = 3500 } } },
            { item = "sample_room", states = { { state = 3500 } } },
            { item = "sample_zoom", states = { { state = 3501 } } },
        },
    },
}
