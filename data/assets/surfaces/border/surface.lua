-- The frame around close-ups and dialogs. The border surface places every
-- part itself around its owner's rectangle; the positions here do not
-- matter. Its frame pieces are drawn from their pictures, not as items.
local function picture(name, file)
    return { name = name, image = { image = file, x = 0, y = 0 } }
end
return {
    surface_items = {
        Textures = {
            { image = "border_topleft.png", width = 24, height = 24 },
            { image = "border_top.png", width = 24, height = 24 },
            { image = "border_topright.png", width = 24, height = 24 },
            { image = "border_right.png", width = 24, height = 24 },
            { image = "border_bottomright.png", width = 24, height = 24 },
            { image = "border_bottom.png", width = 24, height = 24 },
            { image = "border_bottomleft.png", width = 24, height = 24 },
            { image = "border_left.png", width = 24, height = 24 },
            { image = "border_buttonclose.png", width = 96, height = 32 },
            { image = "border_buttonclosecl.png", width = 96, height = 32 },
            { image = "border_buttonclosehover.png", width = 96, height = 32 },
            { image = "border_header.png", width = 220, height = 36 },
            { image = "border_skippanel.png", width = 140, height = 100 },
            { image = "border_statuspanel.png", width = 200, height = 100 },
        },
        Items = {
            picture("border_pr_bordertopleft", "border_topleft.png"),
            picture("border_pr_bordertop", "border_top.png"),
            picture("border_pr_bordertopright", "border_topright.png"),
            picture("border_pr_borderright", "border_right.png"),
            picture("border_pr_borderbottomright", "border_bottomright.png"),
            picture("border_pr_borderbottom", "border_bottom.png"),
            picture("border_pr_borderbottomleft", "border_bottomleft.png"),
            picture("border_pr_borderleft", "border_left.png"),
            picture("border_pr_statuspanel", "border_statuspanel.png"),
            picture("border_pr_skippanel", "border_skippanel.png"),
            picture("border_pr_header", "border_header.png"),
            picture("border_pr_buttonclose", "border_buttonclose.png"),
            picture("border_pr_buttonclosecl", "border_buttonclosecl.png"),
            picture("border_pr_buttonclosehover", "border_buttonclosehover.png"),
        },
    },
    surface_texts = {
        Items = {
            { name = "txtClose", text = { text = "border@btn@close", x = 0, y = 0, width = 100, height = 20 } },
            { name = "txtSkip", text = { text = "border@btn@skip", x = 0, y = 0, width = 140, height = 100 } },
            { name = "txtSkipMo", text = { text = "border@btn@skip", x = 0, y = 0, width = 140, height = 100,
                                           color = { 1, 0.9, 0.5, 1 } } },
            { name = "txtTitle", text = { text = "", x = 0, y = 0, width = 110, height = 18 } },
        },
    },
}
