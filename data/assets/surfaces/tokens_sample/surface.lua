-- The token puzzle: a 4 x 3 board of 64-pixel cells with two gaps, its
-- first cell at (480, 200), drawn on the background (the cell sets only
-- give the centres). Three kinds of token wait in the column at x = 80,
-- 40 pixels apart; "_pr_toplevel" comes last, and the tokens taken are
-- drawn after it.
return {
    surface_items = {
        Textures = {
            { image = "tokens_background.png", width = 1024, height = 768 },
            { image = "cell.png", width = 64, height = 64 },
            { image = "shadow.png", width = 64, height = 64 },
            { image = "token1.png", width = 36, height = 36 },
            { image = "token2.png", width = 36, height = 36 },
            { image = "token3.png", width = 36, height = 36 },
            { image = "toplevel.png", width = 4, height = 4 },
        },
        Items = {
            { name = "tokens_sample_pr_background", image = { image = "tokens_background.png", x = 0, y = 0 } },
            { name = "tokens_sample_pr_blr1s1", image = { image = "cell.png", x = 480, y = 200 } },
            { name = "tokens_sample_pr_blr1s2", image = { image = "cell.png", x = 544, y = 200 } },
            { name = "tokens_sample_pr_blr1s4", image = { image = "cell.png", x = 672, y = 200 } },
            { name = "tokens_sample_pr_blr2s1", image = { image = "cell.png", x = 480, y = 264 } },
            { name = "tokens_sample_pr_blr2s2", image = { image = "cell.png", x = 544, y = 264 } },
            { name = "tokens_sample_pr_blr2s3", image = { image = "cell.png", x = 608, y = 264 } },
            { name = "tokens_sample_pr_blr2s4", image = { image = "cell.png", x = 672, y = 264 } },
            { name = "tokens_sample_pr_blr3s1", image = { image = "cell.png", x = 480, y = 328 } },
            { name = "tokens_sample_pr_blr3s3", image = { image = "cell.png", x = 608, y = 328 } },
            { name = "tokens_sample_pr_blr3s4", image = { image = "cell.png", x = 672, y = 328 } },
            { name = "tokens_sample_ef_sh1", image = { image = "shadow.png", x = 480, y = 200 } },
            { name = "tokens_sample_pr_token1", image = { image = "token1.png", x = 0, y = 0 } },
            { name = "tokens_sample_pr_token2", image = { image = "token2.png", x = 0, y = 0 } },
            { name = "tokens_sample_pr_token3", image = { image = "token3.png", x = 0, y = 0 } },
            { name = "tokens_sample_pr_toplevel", image = { image = "toplevel.png", x = 0, y = 0 } },
        },
    },
    board_table = {
        board_definition = { { 1, 1, 0, 1 }, { 1, 1, 1, 1 }, { 1, 0, 1, 1 } },
        token_start_x = 80, token_start_y = 120,
        -- A stack opens into its full shape as soon as it leaves the tray.
        left_margin = 120,
    },
}
