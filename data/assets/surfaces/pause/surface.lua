-- The pause screen: the table (a release off it closes the pause), the
-- region of the pause window a little around it (a release outside it
-- resumes), and the four buttons (options, rules, resume, menu) with their
-- labels.
return {
    surface_items = {
        Textures = {
            { image = "pause_table.png", width = 400, height = 320 },
            { image = "pause_region.png", width = 440, height = 360 },
            { image = "pause_button.png", width = 200, height = 44 },
            { image = "pause_buttoncl.png", width = 200, height = 44 },
            { image = "pause_buttonmo.png", width = 200, height = 44 },
        },
        Items = {
            { name = "paused_window_pr_tablename", image = { image = "pause_table.png", x = 312, y = 224, alpha_treshold = 0 } },
            { name = "paused_window_rg_pausewindowdimensions", image = { image = "pause_region.png", x = 292, y = 204 } },
            { name = "paused_window_pr_options", image = { image = "pause_button.png", x = 412, y = 268 } },
            { name = "paused_window_pr_optionscl", image = { image = "pause_buttoncl.png", x = 412, y = 268 } },
            { name = "paused_window_pr_optionsmo", image = { image = "pause_buttonmo.png", x = 412, y = 268 } },
            { name = "paused_window_pr_rules", image = { image = "pause_button.png", x = 412, y = 328 } },
            { name = "paused_window_pr_rulescl", image = { image = "pause_buttoncl.png", x = 412, y = 328 } },
            { name = "paused_window_pr_rulesmo", image = { image = "pause_buttonmo.png", x = 412, y = 328 } },
            { name = "paused_window_pr_resume", image = { image = "pause_button.png", x = 412, y = 388 } },
            { name = "paused_window_pr_resumecl", image = { image = "pause_buttoncl.png", x = 412, y = 388 } },
            { name = "paused_window_pr_resumemo", image = { image = "pause_buttonmo.png", x = 412, y = 388 } },
            { name = "paused_window_pr_menu", image = { image = "pause_button.png", x = 412, y = 448 } },
            { name = "paused_window_pr_menucl", image = { image = "pause_buttoncl.png", x = 412, y = 448 } },
            { name = "paused_window_pr_menumo", image = { image = "pause_buttonmo.png", x = 412, y = 448 } },
        },
    },
    surface_items_animations = {
        { name = "paused_window_pr_optionsmo", animation_name = "poptions_button_anim", type = "transparency", animation_duration = 200, one_shot = true,
          paused = true, { time = 0, x = 1 }, { time = 200, x = 0.8 } },
        { name = "paused_window_pr_rulesmo", animation_name = "prules_button_anim", type = "transparency", animation_duration = 200, one_shot = true,
          paused = true, { time = 0, x = 1 }, { time = 200, x = 0.8 } },
        { name = "paused_window_pr_resumemo", animation_name = "presume_button_anim", type = "transparency", animation_duration = 200, one_shot = true,
          paused = true, { time = 0, x = 1 }, { time = 200, x = 0.8 } },
        { name = "paused_window_pr_menumo", animation_name = "pmenu_button_anim", type = "transparency", animation_duration = 200, one_shot = true,
          paused = true, { time = 0, x = 1 }, { time = 200, x = 0.8 } },
    },
    surface_texts = {
        Items = {
            { name = "paused_window_txt_options", text = { text = "pause@btn@options", x = 412, y = 268, width = 200, height = 44 } },
            { name = "paused_window_txt_rules", text = { text = "pause@btn@rules", x = 412, y = 328, width = 200, height = 44 } },
            { name = "paused_window_txt_resume", text = { text = "pause@btn@resume", x = 412, y = 388, width = 200, height = 44 } },
            { name = "paused_window_txt_menu", text = { text = "pause@btn@menu", x = 412, y = 448, width = 200, height = 44 } },
        },
    },
}
