-- The jewel board's intro: a panel, the caption, text and dimensions regions
-- (only measured) and the Yes and No buttons with their hover ("mo") and
-- pressed ("cl") pictures.
local prefix = "jewel_board_dialog"
local function picture(name, file, x, y)
    return { name = prefix .. "_" .. name, image = { image = file, x = x, y = y } }
end
local function texture(file, width, height)
    return { image = file, width = width, height = height }
end
local items = {
    picture("pr_panel", "panel.png", 0, 0),
    picture("rg_dimensions", "dimensions.png", 0, 0),
    picture("rg_caption", "caption.png", 30, 20),
    picture("rg_text", "text.png", 30, 70),
}
local textures = {
    texture("panel.png", 440, 260),
    texture("dimensions.png", 440, 260),
    texture("caption.png", 380, 40),
    texture("text.png", 380, 100),
}
for _, button in ipairs({ { "yes", 50 }, { "no", 250 } }) do
    for _, suffix in ipairs({ "", "mo", "cl" }) do
        local file = button[1] .. "button" .. suffix .. ".png"
        table.insert(textures, texture(file, 140, 50))
        table.insert(items, picture("pr_" .. button[1] .. "button" .. suffix, file, button[2], 190))
    end
end
return {
    content_items = { Textures = textures, Items = items },
    content_texts = {
        Items = {
            { name = "txt_title", text = { text = "jewel_board@dtl@title", x = 30, y = 20, width = 380, height = 40 } },
            { name = "txt_text", text = { text = "jewel_board@dlc@question", x = 30, y = 70, width = 380, height = 100 } },
            { name = "txt_yes", text = { text = "dialog@btn@yes", x = 50, y = 190, width = 140, height = 50 } },
            { name = "txt_no", text = { text = "dialog@btn@no", x = 250, y = 190, width = 140, height = 50 } },
        },
    },
}
