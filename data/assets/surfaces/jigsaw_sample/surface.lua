-- The jigsaw: a 480 x 320 picture cut 3 x 2 into 160-pixel parts, numbered
-- row by row; their slots lie on the board at (272, 100). The parts are drawn
-- by the two render layers, the free ones over the placed ones. The whole
-- picture, shown once solved, lies over both.
return {
    surface_items = {
        Textures = {
            { image = "jigsaw_background.png", width = 1024, height = 768 },
            { image = "platecompleted.png", width = 480, height = 320 },
            { image = "slot.png", width = 160, height = 160 },
            { image = "layer.png", width = 4, height = 4 },
            { image = "part1.png", width = 160, height = 160 },
            { image = "part2.png", width = 160, height = 160 },
            { image = "part3.png", width = 160, height = 160 },
            { image = "part4.png", width = 160, height = 160 },
            { image = "part5.png", width = 160, height = 160 },
            { image = "part6.png", width = 160, height = 160 },
        },
        Items = {
            { name = "jigsaw_sample_pr_background", image = { image = "jigsaw_background.png", x = 0, y = 0 } },
            { name = "jigsaw_sample_rg_slot1", image = { image = "slot.png", x = 272, y = 100 } },
            { name = "jigsaw_sample_rg_slot2", image = { image = "slot.png", x = 432, y = 100 } },
            { name = "jigsaw_sample_rg_slot3", image = { image = "slot.png", x = 592, y = 100 } },
            { name = "jigsaw_sample_rg_slot4", image = { image = "slot.png", x = 272, y = 260 } },
            { name = "jigsaw_sample_rg_slot5", image = { image = "slot.png", x = 432, y = 260 } },
            { name = "jigsaw_sample_rg_slot6", image = { image = "slot.png", x = 592, y = 260 } },
            { name = "jigsaw_sample_rg_placedpartsrenderlayer", image = { image = "layer.png", x = 0, y = 0 } },
            { name = "jigsaw_sample_rg_freepartsrenderlayer", image = { image = "layer.png", x = 0, y = 0 } },
            { name = "jigsaw_sample_pr_platecompleted", image = { image = "platecompleted.png", x = 272, y = 100 } },
            { name = "jigsaw_sample_pr_part1", image = { image = "part1.png", x = 272, y = 100 } },
            { name = "jigsaw_sample_pr_part2", image = { image = "part2.png", x = 432, y = 100 } },
            { name = "jigsaw_sample_pr_part3", image = { image = "part3.png", x = 592, y = 100 } },
            { name = "jigsaw_sample_pr_part4", image = { image = "part4.png", x = 272, y = 260 } },
            { name = "jigsaw_sample_pr_part5", image = { image = "part5.png", x = 432, y = 260 } },
            { name = "jigsaw_sample_pr_part6", image = { image = "part6.png", x = 592, y = 260 } },
        },
    },
    puzzle_parts = {
        -- Row m, column n set: parts m and n join (m < n).
        neighbourhood = {
            { 0, 1, 0, 1, 0, 0 },
            { 0, 0, 1, 0, 1, 0 },
            { 0, 0, 0, 0, 0, 1 },
            { 0, 0, 0, 0, 1, 0 },
            { 0, 0, 0, 0, 0, 1 },
        },
        lua_on_end = [[print("jigsaw_sample solved") SetLOState("jigsaw_sample_toggle", 5000)]],
    },
}
