-- The room's hints: a balloon at the key once asked for ("RoomKeyHint"), gone
-- once the key is found; a conversation entry that starts on a press no item
-- took and raises its own name. (A balloon on every stray press would sit over
-- the objects the player is after.)
return {
    {
        Publisher = 3,
        TextualValue = "guide@balloon@room_key",
        Position = { AssetName = "room_pr_key", Surface = 1, PositionOffset = { x = 20, y = 0 } },
        StartTrigger = { { { Type = 9, Name = "RoomKeyHint" } } },
        FinishTrigger = { { { Type = 2, LogicalName = "sample_room_key", LogicalState = 3 } } },
    },
    {
        Publisher = 2,
        TextualValue = "guide@talk@room",
        StartTrigger = { { { Type = 9, Name = "MouseClick" }, { Type = 12, Name = "RoomSearchStarted" } } },
    },
}
