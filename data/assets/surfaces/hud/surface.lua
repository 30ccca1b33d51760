-- The HUD: a strip along the bottom edge of the screen (items sit relative to
-- the rectangle its definition gives).
return {
    surface_items = {
        Textures = {
            { image = "hud_strip.png", width = 1024, height = 85 },
        },
        Items = {
            { name = "hud_pr_strip", image = { image = "hud_strip.png", x = 0, y = 0 } },
        },
    },
}
