-- The pipes puzzle's board: a 10 x 7 grid of 48-pixel cells whose first
-- cell is centred on (280, 160). The flow comes in from the left of (0, 3)
-- and leaves just past the right edge, at the valve. Every template ("must"
-- in its name) is cloned for the pieces and stays hidden itself; a click
-- anywhere on a piece's cells turns it, not only on its stroke.
return {
    surface_items = {
        Textures = {
            { image = "pipes_background.png", width = 1024, height = 768 },
            { image = "pipes_valve.png", width = 96, height = 96 },
            { image = "pipes_valveregion.png", width = 96, height = 96 },
            { image = "pipe_corner1.png", width = 48, height = 48 },
            { image = "pipe_corner2.png", width = 48, height = 48 },
            { image = "pipe_corner3.png", width = 48, height = 48 },
            { image = "pipe_corner4.png", width = 48, height = 48 },
            { image = "pipe_straight1.png", width = 48, height = 48 },
            { image = "pipe_straight2.png", width = 48, height = 48 },
            { image = "pipe_straight3.png", width = 48, height = 48 },
            { image = "pipe_straight4.png", width = 48, height = 48 },
            { image = "pipe_straight5.png", width = 48, height = 48 },
            { image = "pipe_straight6.png", width = 48, height = 48 },
            { image = "pipe_bigcorner1.png", width = 96, height = 96 },
            { image = "pipe_bigcorner2.png", width = 96, height = 96 },
            { image = "pipe_scurve1.png", width = 96, height = 96 },
            { image = "pipe_scurve2.png", width = 96, height = 96 },
        },
        Items = {
            { name = "pipes_sample_pr_background", image = { image = "pipes_background.png", x = 0, y = 0 } },
            { name = "pipes_sample_cl_pipemustrcorner1", image = { image = "pipe_corner1.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrcorner2", image = { image = "pipe_corner2.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrcorner3", image = { image = "pipe_corner3.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrcorner4", image = { image = "pipe_corner4.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrstraight1", image = { image = "pipe_straight1.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrstraight2", image = { image = "pipe_straight2.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrstraight3", image = { image = "pipe_straight3.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrstraight4", image = { image = "pipe_straight4.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrstraight5", image = { image = "pipe_straight5.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrstraight6", image = { image = "pipe_straight6.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrbigcorner1", image = { image = "pipe_bigcorner1.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrbigcorner2", image = { image = "pipe_bigcorner2.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrscurve1", image = { image = "pipe_scurve1.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_cl_pipemustrscurve2", image = { image = "pipe_scurve2.png", x = 0, y = 0, alpha_treshold = 0 } },
            { name = "pipes_sample_pr_valve", image = { image = "pipes_valve.png", x = 736, y = 256 } },
            { name = "pipes_sample_rg_valveregion", image = { image = "pipes_valveregion.png", x = 736, y = 256 } },
        },
    },
    surface_items_animations = {
        -- The grid lights up when the board starts.
        { name = "pipes_sample_pr_background", animation_name = "bp_pipes_matrix", type = "transparency",
          animation_duration = 800, one_shot = true, paused = true, { time = 0, x = 0.4 }, { time = 800, x = 1 } },
        -- The valve turns a quarter when clicked.
        { name = "pipes_sample_pr_valve", animation_name = "pipes_valve_rotate", type = "rotation",
          animation_duration = 600, one_shot = true, paused = true, pivotx = 0, pivoty = 0,
          { time = 0, x = 0 }, { time = 600, x = -90 } },
    },
    pipes = {
        input_x = 0, input_y = 3, input_orientation = 3,
        output_x = 10, output_y = 3, output_orientation = 3,
        start_x = 280, start_y = 160, grid_width = 10, grid_height = 7,
        difficulty = 20,
        lua_on_end = [[print("pipes_sample solved")]],
    },
}
