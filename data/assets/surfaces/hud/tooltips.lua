-- The HUD's hints, kept for the whole game.
return {
    {
        Publisher = 3,
        TextualValue = "guide@balloon@use_inventory",
        Position = { AssetName = "hud_pr_strip", Surface = 2, PositionOffset = { x = 512, y = -53 } },
        StartTrigger = { { { Type = 9, Name = "UseInventory" } } },
        FinishTrigger = {
            { { Type = 7, Name = "UseInventory", Duration = 5000 } },
            { { Type = 9, Name = "InventoryClosed" } },
        },
    },
    {
        -- Once the bar has closed, where to point to open it again.
        Publisher = 1,
        TextualValue = "guide@status@inventory",
        StartTrigger = { { { Type = 9, Name = "InventoryClosed" }, { Type = 13, Duration = 3000 } } },
    },
    {
        -- The Hints button found what is left here waiting on another place.
        Publisher = 3,
        TextualValue = "guide@balloon@other_scenes",
        Position = { AssetName = "hud_pr_hint", Surface = 2, PositionOffset = { x = 33, y = -8 } },
        StartTrigger = { { { Type = 9, Name = "OtherScenes" } } },
        FinishTrigger = { { { Type = 7, Name = "OtherScenes", Duration = 5000 } } },
    },
}
