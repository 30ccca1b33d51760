-- A yes/no question: a panel, the question's region (only measured) and the
-- Yes and No buttons with their hover ("mo") and pressed ("cl") pictures.
return {
    content_items = {
        Textures = {
            { image = "panel.png", width = 400, height = 220 },
            { image = "region.png", width = 360, height = 100 },
            { image = "yesbutton.png", width = 140, height = 50 },
            { image = "yesbuttonmo.png", width = 140, height = 50 },
            { image = "yesbuttoncl.png", width = 140, height = 50 },
            { image = "nobutton.png", width = 140, height = 50 },
            { image = "nobuttonmo.png", width = 140, height = 50 },
            { image = "nobuttoncl.png", width = 140, height = 50 },
        },
        Items = {
            { name = "game_reset_pr_panel", image = { image = "panel.png", x = 0, y = 0 } },
            { name = "game_reset_rg_text", image = { image = "region.png", x = 20, y = 20 } },
            { name = "game_reset_pr_yesbutton", image = { image = "yesbutton.png", x = 40, y = 150 } },
            { name = "game_reset_pr_yesbuttonmo", image = { image = "yesbuttonmo.png", x = 40, y = 150 } },
            { name = "game_reset_pr_yesbuttoncl", image = { image = "yesbuttoncl.png", x = 40, y = 150 } },
            { name = "game_reset_pr_nobutton", image = { image = "nobutton.png", x = 220, y = 150 } },
            { name = "game_reset_pr_nobuttonmo", image = { image = "nobuttonmo.png", x = 220, y = 150 } },
            { name = "game_reset_pr_nobuttoncl", image = { image = "nobuttoncl.png", x = 220, y = 150 } },
        },
    },
    content_texts = {
        Items = {
            { name = "txtContent", text = { text = "game_reset@dlc@question", x = 20, y = 20, width = 360, height = 100 } },
            { name = "txtYes", text = { text = "dialog@btn@yes", x = 40, y = 150, width = 140, height = 50 } },
            { name = "txtNo", text = { text = "dialog@btn@no", x = 220, y = 150, width = 140, height = 50 } },
        },
    },
}
