-- The room's hints. On a press no item took, a balloon at a piece of the key
-- still lying, saying where it lies: one balloon at a time, the floor's piece
-- first. A balloon spends "sample_room_hint" and its piece's own hint; a
-- piece found spends its own hint and, while the other piece still lies,
-- gives "sample_room_hint" back (locations.lua), so that a later press names
-- only what is left and a room whose pieces are found names none. A balloon
-- goes once its piece is found (state 3), or eight seconds after it came, so
-- that it does not stay over the room while the player looks elsewhere: its
-- start raises a name of its own, which arms that time. A conversation entry
-- that starts on such a press and raises its own name. A status hint once the
-- room has shown for half a second: it spends its toggle, so it comes once,
-- and ends after six seconds.
local function piece_hint(where, asset, offset, piece)
    return {
        Publisher = 3,
        TextualValue = "guide@balloon@room_key_" .. where,
        Position = { AssetName = asset, Surface = 1, PositionOffset = offset },
        StartTrigger = { { { Type = 9, Name = "MouseClick" }, { Type = 11, Item = "sample_room_hint" },
                           { Type = 11, Item = "sample_room_hint_" .. where },
                           { Type = 12, Name = "room_key_" .. where .. "_shown" } } },
        FinishTrigger = {
            { { Type = 2, LogicalName = piece, LogicalState = 3 } },
            { { Type = 7, Name = "room_key_" .. where .. "_shown", Duration = 8000 } },
        },
    }
end

return {
    -- Above the chest, clear of the objects to find.
    piece_hint("floor", "room_pr_key", { x = 60, y = -100 }, "sample_room_key_1"),
    -- Between the clock and the gem.
    piece_hint("top", "room_pr_key_2", { x = 20, y = -14 }, "sample_room_key_2"),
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
