-- The room's hints: a balloon at the key on the first press no item took,
-- gone once the key is found; it sits above the chest, clear of the objects
-- to find. A conversation entry that starts on such a press and raises its
-- own name.
return {
    {
        Publisher = 3,
        TextualValue = "guide@balloon@room_key",
        Position = { AssetName = "room_pr_key", Surface = 1, PositionOffset = { x = 60, y = -100 } },
        StartTrigger = { { { Type = 9, Name = "MouseClick" }, { Type = 11, Item = "sample_room_hint" } } },
        FinishTrigger = { { { Type = 2, LogicalName = "sample_room_key", LogicalState = 3 } } },
    },
    {
        Publisher = 2,
        TextualValue = "guide@talk@room",
        StartTrigger = { { { Type = 9, Name = "MouseClick" }, { Type = 12, Name = "RoomSearchStarted" } } },
    },
}
