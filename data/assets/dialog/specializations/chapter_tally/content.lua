-- The chapter tally: the caption, four counted lines (labels left, values
-- right) under a bonus heading for the last two, then the chapter score.
-- The regions are only measured; the third line's place stays empty.
local function item(name, file, x, y)
    return { name = name, image = { image = file, x = x, y = y } }
end
local LEFT, RIGHT, CENTRE = 4, 6, 5
local function text(name, key, region, align)
    return { name = name, text = { text = key, x = region[1], y = region[2], width = region[3], height = region[4],
                                   align = align, color = { 0.2, 0.15, 0.1, 1 } } }
end
local caption = { 20, 20, 440, 40 }
local lines = { [1] = { 20, 80, 440, 32 }, [2] = { 20, 120, 440, 32 }, [4] = { 20, 200, 440, 32 },
                [5] = { 20, 240, 440, 32 }, [6] = { 20, 280, 440, 32 } }
local items = {
    item("chapter_tally_pr_panel", "panel.png", 0, 0),
    item("chapter_tally_rg_dimensions", "panel.png", 0, 0),
    item("chapter_tally_rg_caption", "caption.png", caption[1], caption[2]),
    item("chapter_tally_rg_textline7", "caption.png", 20, 330),
}
for index, line in pairs(lines) do
    table.insert(items, item("chapter_tally_rg_textline" .. index, "line.png", line[1], line[2]))
end
local texts = {
    text("chapter_complete", "chapter_tally@dlc@chapter_complete", caption, CENTRE),
    text("search_screen", "chapter_tally@dlc@search_screen", lines[1], LEFT),
    text("search_screen_value", "", lines[1], RIGHT),
    text("jewel_board", "chapter_tally@dlc@jewel_board", lines[2], LEFT),
    text("jewel_board_value", "", lines[2], RIGHT),
    text("bonus", "chapter_tally@dlc@bonus", lines[4], CENTRE),
    text("time_remaining", "chapter_tally@dlc@time_remaining", lines[5], LEFT),
    text("time_remaining_value", "", lines[5], RIGHT),
    text("unused_hints", "chapter_tally@dlc@unused_hints", lines[6], LEFT),
    text("unused_hints_value", "", lines[6], RIGHT),
    text("chapter_score", "", { 20, 330, 440, 40 }, CENTRE),
}
return {
    content_items = {
        Textures = {
            { image = "panel.png", width = 480, height = 390 },
            { image = "caption.png", width = 440, height = 40 },
            { image = "line.png", width = 440, height = 32 },
        },
        Items = items,
    },
    content_texts = { Items = texts },
}
