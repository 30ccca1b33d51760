-- The bonus menu: the heading, the bonus puzzles left and the bonus boards
-- right (each entry's text, its brighter over twin and its lock), the frames
-- around both lists, the strategy guide and the close button at the bottom.
-- Every lock has an unlock animation "bonuslock<bonus index>": puzzles are
-- the even indices, boards the odd ones.
local function item(name, file, x, y)
    return { name = name, image = { image = file, x = x, y = y } }
end
-- Dark on the light panel; the over twins brighter.
local function text(name, key, x, y, width, height, color)
    return { name = name, text = { text = key, x = x, y = y, width = width, height = height,
                                   color = color or { 0.2, 0.15, 0.1, 1 } } }
end
local grow = dofile("scripts/dialogue_contents/button_hover.lua")
local items = {
    item("premium_content_pr_panel", "panel.png", 0, 0),
    -- The whole of the frames takes a click, the gap between them too.
    { name = "premium_content_pr_frames", image = { image = "frames.png", x = 40, y = 95, alpha_treshold = 0 } },
    item("premium_content_rg_title", "title.png", 20, 10),
    item("premium_content_rg_puzzles", "heading.png", 40, 60),
    item("premium_content_rg_jewelboards", "heading.png", 380, 60),
    item("premium_content_pr_strategyguideframe", "guide.png", 40, 480),
    item("premium_content_rg_strategyguide", "guide.png", 40, 480),
    item("premium_content_pr_close", "close.png", 540, 480),
    item("premium_content_pr_closemo", "closemo.png", 540, 480),
    item("premium_content_pr_closecl", "closecl.png", 540, 480),
}
local texts = {
    text("premium_content_txt_heading", "premium_content@txt@heading", 20, 10, 680, 40),
    text("premium_content_txt_puzzles", "premium_content@txt@puzzles", 40, 60, 300, 30),
    text("premium_content_txt_jewelboards", "premium_content@txt@jewelboards", 380, 60, 300, 30),
    text("premium_content_txt_strategy_guide", "premium_content@btn@strategy_guide", 40, 480, 300, 44),
    text("premium_content_txt_close", "premium_content@btn@close", 540, 480, 140, 44),
}
local animations = { grow("premium_content_pr_closemo", "pclose_button_anim"),
                     grow("premium_content_pr_strategyguideframe", "pstrategy_button_anim") }
for i = 1, 10 do
    local y = 100 + (i - 1) * 36
    for _, list in ipairs({ { "puzzle", 80, 50, 2 * (i - 1) }, { "board", 420, 390, 2 * (i - 1) + 1 } }) do
        local kind, x, lockX, index = list[1], list[2], list[3], list[4]
        local region = "premium_content_rg_" .. kind .. "text" .. i
        local lock = "premium_content_pr_" .. kind .. "lock" .. i
        table.insert(items, item(region, "entry.png", x, y))
        table.insert(items, item(lock, "lock.png", lockX, y + 3))
        table.insert(texts, text("premium_content_txt_" .. kind .. "text" .. i, "", x, y, 240, 30))
        table.insert(texts, text("premium_content_txt_" .. kind .. "text" .. i .. "_mo", "", x, y, 240, 30,
                                  { 0.7, 0.35, 0, 1 }))
        table.insert(animations,
                     { name = lock, animation_name = "bonuslock" .. index, type = "scale", paused = true,
                       animation_duration = 600,
                       { time = 0, x = 1, y = 1 }, { time = 300, x = 1.4, y = 1.4 }, { time = 600, x = 1, y = 1 } })
    end
end
return {
    content_items = {
        Textures = {
            { image = "panel.png", width = 720, height = 540 },
            { image = "frames.png", width = 640, height = 370 },
            { image = "title.png", width = 680, height = 40 },
            { image = "heading.png", width = 300, height = 30 },
            { image = "entry.png", width = 240, height = 30 },
            { image = "lock.png", width = 24, height = 24 },
            { image = "guide.png", width = 300, height = 44 },
            { image = "close.png", width = 140, height = 44 },
            { image = "closemo.png", width = 140, height = 44 },
            { image = "closecl.png", width = 140, height = 44 },
        },
        Items = items,
    },
    content_texts = { Items = texts },
    content_items_animations = animations,
}
