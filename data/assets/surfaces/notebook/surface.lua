-- The notebook: an open book with the heading and three texts on each page,
-- six picture regions, the chapter entries of the index, the arrows, the
-- index tab (deep on a content page, glued on the index) and the back
-- button in their three states, the index arrow, two hands, and the sheet
-- that turns over the right page ("TurnRight") or back ("TurnLeft").
local function at(name, image, x, y)
    return { name = name, image = { image = image, x = x, y = y } }
end

local items = {
    at("notebook_pr_background", "notebook_background.png", 0, 0),
    at("notebook_rg_exitregion", "notebook_region.png", 900, 10),
    at("notebook_rg_indexregion", "notebook_region.png", 440, 10),
    -- The hands hold the book from below, clear of the arrows (shown at half size about their middles).
    at("notebook_pr_handbig", "notebook_handbig.png", 120, 660),
    at("notebook_pr_handsmall", "notebook_handsmall.png", 780, 690),
    at("notebook_pr_defaultimage", "notebook_defaultimage.png", 2000, 0),
    at("notebook_rg_piccontent1", "notebook_region.png", 110, 430),
    at("notebook_rg_piccontent2", "notebook_region.png", 300, 430),
    at("notebook_rg_piccontent3", "notebook_region.png", 205, 560),
    at("notebook_rg_piccontent4", "notebook_region.png", 554, 430),
    at("notebook_rg_piccontent5", "notebook_region.png", 744, 430),
    at("notebook_rg_piccontent6", "notebook_region.png", 649, 560),
    at("notebook_pr_indexarrow", "notebook_indexarrow.png", 0, 0),
    at("notebook_ef_sheet", "notebook_sheet.png", 524, 60),
}
local buttons = {
    { "notebook_pr_naviright", "notebook_right", 900, 650 },
    { "notebook_pr_navileft", "notebook_left", 76, 650 },
    { "notebook_pr_indexdeep", "notebook_index", 480, 14 },
    { "notebook_pr_indexglued", "notebook_index", 480, 14 },
    { "notebook_pr_naviback", "notebook_back", 920, 14 },
}
local textures = {
    { image = "notebook_background.png", width = 1024, height = 768 },
    { image = "notebook_region.png", width = 160, height = 120 },
    { image = "notebook_handbig.png", width = 160, height = 160 },
    { image = "notebook_handsmall.png", width = 100, height = 100 },
    { image = "notebook_defaultimage.png", width = 160, height = 120 },
    { image = "notebook_indexarrow.png", width = 32, height = 20 },
    { image = "notebook_sheet.png", width = 420, height = 650 },
}
for _, face in ipairs({ "notebook_right", "notebook_left", "notebook_index", "notebook_back" }) do
    local width = face == "notebook_back" and 80 or (face == "notebook_index" and 64 or 48)
    local height = (face == "notebook_back" or face == "notebook_index") and 40 or 48
    for _, state in ipairs({ "", "cl", "mo" }) do
        table.insert(textures, { image = face .. state .. ".png", width = width, height = height })
    end
end
for _, button in ipairs(buttons) do
    for _, state in ipairs({ "", "cl", "mo" }) do
        table.insert(items, at(button[1] .. state, button[2] .. state .. ".png", button[3], button[4]))
    end
end

-- Dark ink on the pale pages.
local function text(name, x, y, width, height)
    return { name = name, selectable = true, text = { text = "", x = x, y = y, width = width, height = height,
                                                      color = { 0.22, 0.15, 0.08, 1 } } }
end
local texts = {
    text("notebook_txt_heading", 120, 90, 340, 40),
    text("notebook_txt_content_1", 120, 150, 340, 80),
    text("notebook_txt_content_2", 120, 240, 340, 80),
    text("notebook_txt_content_3", 120, 330, 340, 80),
    text("notebook_txt_content_4", 564, 150, 340, 80),
    text("notebook_txt_content_5", 564, 240, 340, 80),
    text("notebook_txt_content_6", 564, 330, 340, 80),
}
-- One entry on the index per page, under the heading and as wide.
for page = 1, 3 do
    table.insert(texts, text("notebook_txt_chapter" .. page, 120, 150 + 50 * (page - 1), 340, 40))
end

return {
    surface_items = { Textures = textures, Items = items },
    -- The sheet shows only while it turns.
    surface_items_animations = {
        { name = "notebook_ef_sheet", animation_name = "TurnRight", type = "transparency", animation_duration = 400,
          one_shot = true, paused = true, { time = 0, x = 0 }, { time = 200, x = 0.9 }, { time = 400, x = 0 } },
        { name = "notebook_ef_sheet", animation_name = "TurnLeft", type = "transparency", animation_duration = 400,
          one_shot = true, paused = true, { time = 0, x = 0 }, { time = 200, x = 0.9 }, { time = 400, x = 0 } },
    },
    surface_texts = { Items = texts },
}
