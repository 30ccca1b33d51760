-- The rules book: the page title on top, clear of the dialog's title plate, the
-- picture's area (a region, only measured; the page's picture is drawn in its
-- place), its caption, the Back and Next buttons and the page counter between
-- them.
local function item(name, file, x, y)
    return { name = name, image = { image = file, x = x, y = y } }
end
local grow = dofile("scripts/dialogue_contents/button_hover.lua")
local function hover(button, animation)
    return grow("rules_pr_button" .. button .. "mo", animation)
end
local items = {
    item("rules_pr_panel", "panel.png", 0, 0),
    item("rules_rg_titlearea", "title.png", 20, 36),
    item("rules_rg_imagearea", "imagearea.png", 130, 66),
    item("rules_rg_textarea", "caption.png", 20, 292),
    item("rules_rg_counterarea", "counter.png", 200, 402),
}
local textures = {
    { image = "panel.png", width = 560, height = 460 },
    { image = "title.png", width = 520, height = 30 },
    { image = "imagearea.png", width = 300, height = 220 },
    { image = "caption.png", width = 520, height = 40 },
    { image = "counter.png", width = 160, height = 30 },
}
for _, button in ipairs({ { "prev", 20 }, { "next", 400 } }) do
    for _, suffix in ipairs({ "na", "mo", "down" }) do
        local file = button[1] .. suffix .. ".png"
        table.insert(textures, { image = file, width = 140, height = 44 })
        table.insert(items, item("rules_pr_button" .. button[1] .. suffix, file, button[2], 395))
    end
end
return {
    content_items = { Textures = textures, Items = items },
    content_texts = {
        Items = {
            { name = "txtTitle", text = { text = "", x = 20, y = 36, width = 520, height = 30 } },
            { name = "txtimageareatext", text = { text = "", x = 20, y = 292, width = 520, height = 40 } },
            { name = "txtcounter", text = { text = "", x = 200, y = 402, width = 160, height = 30 } },
            { name = "txtPrev", text = { text = "rules@btn@prev", x = 20, y = 395, width = 140, height = 44 } },
            { name = "txtNext", text = { text = "rules@btn@next", x = 400, y = 395, width = 140, height = 44 } },
        },
    },
    content_items_animations = { hover("prev", "rules_prevbutton_anim"), hover("next", "rules_nextbutton_anim") },
}
