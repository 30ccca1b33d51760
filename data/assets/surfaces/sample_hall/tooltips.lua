-- The hall's hint: a balloon at the lamp once the hall has shown for a
-- second, gone eight seconds after the guide was loaded.
return {
    {
        Publisher = 3,
        TextualValue = "guide@balloon@hall_lamp",
        Position = { AssetName = "hall_pr_lamp", Surface = 1, PositionOffset = { x = -60, y = -110 } },
        StartTrigger = { { { Type = 1, Surface = 1, StartTime = 1000 } } },
        FinishTrigger = { { { Type = 6, Duration = 8000 } } },
    },
}
