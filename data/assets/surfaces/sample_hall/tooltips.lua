-- The hall's hint: a balloon at the lamp once the hall has shown for a
-- second, gone eight seconds after the guide was loaded. The time keeps
-- passing, so the start also spends the hint's toggle: it shows once.
return {
    {
        Publisher = 3,
        TextualValue = "guide@balloon@hall_lamp",
        Position = { AssetName = "hall_pr_lamp", Surface = 1, PositionOffset = { x = 2, y = -10 } },
        StartTrigger = { { { Type = 1, Surface = 1, StartTime = 1000 }, { Type = 11, Item = "sample_hall_hint" } } },
        FinishTrigger = { { { Type = 6, Duration = 8000 } } },
    },
}
