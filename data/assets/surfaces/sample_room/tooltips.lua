-- The room's hints: a balloon at the key's piece by the floor on the first
-- press no item took, gone once that piece is found (state 3; the list's
-- line only reaches 1000, when both pieces are); it sits above the chest,
-- clear of the objects to find. A conversation entry that starts on such a
-- press and raises its own name. A status hint once the room has shown for
-- half a second: it spends its toggle, so it comes once, and ends after six
-- seconds.
return {
    {
        Publisher = 3,
        TextualValue = "guide@balloon@room_key",
        Position = { AssetName = "room_pr_key", Surface = 1, PositionOffset = { x = 60, y = -100 } },
        StartTrigger = { { { Type = 9, Name = "MouseClick" }, { Type = 11, Item = "sample_room_hint" } } },
        FinishTrigger = { { { Type = 2, LogicalName = "sample_room_key_1", LogicalState = 3 } } },
    },
    {
        Publisher = 2,
        TextualValue = "guide@talk@room",
        StartTrigger = { { { Type = 9, Name = "MouseClick" }, { Type = 12, Name = "RoomSearchStarted" } } },
    },
    {
        Publisher = 1,
        TextualValue = "guide@status@room_search",
        StartTrigger = { { { Type = 1, Surface = 1, StartTime = 500 }, { Type = 11, Item = "sample_room_status_hint" } } },
        FinishTrigger = { { { Type = 6, Duration = 6000 } } },
    },
}
