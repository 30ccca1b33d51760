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
            { name = "common_exit_pr_panel", image = { image = "panel.png", x = 0, y = 0 } },
            { name = "common_exit_rg_text", image = { image = "region.png", x = 20, y = 20 } },
            { name = "common_exit_pr_yesbutton", image = { image = "yesbutton.png", x = 40, y = 150 } },
            { name = "common_exit_pr_yesbuttonmo", image = { image = "yesbuttonmo.png", x = 40, y = 150 } },
            { name = "common_exit_pr_yesbuttoncl", image = { image = "yesbuttoncl.png", x = 40, y = 150 } },
            { name = "common_exit_pr_nobutton", image = { image = "nobutton.png", x = 220, y = 150 } },
            { name = "common_exit_pr_nobuttonmo", image = { image = "nobuttonmo.png", x = 220, y = 150 } },
            { name = "common_exit_pr_nobuttoncl", image = { image = "nobuttoncl.png", x = 220, y = 150 } },
        },
    },
    -- The hover half-animations: the hover picture grows while the pointer
    -- enters and stops at the midpoint; the second half shrinks it back.
    content_items_animations = {
        { name = "common_exit_pr_yesbuttonmo", animation_name = "commonyes_button_anim", type = "scale", paused = true, animation_duration = 300,
          { time = 0, x = 1, y = 1 },
          { time = 150, x = 1.1, y = 1.1, action_pause = { "commonyes_button_anim" } },
          { time = 300, x = 1, y = 1 } },
        { name = "common_exit_pr_nobuttonmo", animation_name = "commonno_button_anim", type = "scale", paused = true, animation_duration = 300,
          { time = 0, x = 1, y = 1 },
          { time = 150, x = 1.1, y = 1.1, action_pause = { "commonno_button_anim" } },
          { time = 300, x = 1, y = 1 } },
    },
    content_texts = {
        Items = {
            { name = "txtContent", text = { text = "common_exit@dlc@question", x = 20, y = 20, width = 360, height = 100 } },
            { name = "txtYes", text = { text = "dialog@btn@yes", x = 40, y = 150, width = 140, height = 50 } },
            { name = "txtNo", text = { text = "dialog@btn@no", x = 220, y = 150, width = 140, height = 50 } },
        },
    },
}
