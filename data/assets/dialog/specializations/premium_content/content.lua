-- The bonus content: a panel with the heading, the puzzles' column on the
-- left and the jewel boards' on the right, each with ten entries (a text, its
-- hover twin "_mo", a measured region and a lock), the strategy guide's
-- frame and the close button. Every lock has an unlock animation
-- "bonuslock<bonus index>" (puzzles even, boards odd).
local prefix = "premium_content_"
local function picture(name, file, x, y)
    return { name = prefix .. name, image = { image = file, x = x, y = y } }
end
local function text(name, label, x, y, width, height)
    return { name = prefix .. name, text = { text = label, x = x, y = y, width = width, height = height } }
end

local textures = {
    { image = "panel.png", width = 720, height = 560 },
    { image = "frames.png", width = 680, height = 400 },
    { image = "lock.png", width = 20, height = 20 },
    { image = "close.png", width = 160, height = 50 },
    { image = "closecl.png", width = 160, height = 50 },
    { image = "closemo.png", width = 160, height = 50 },
    { image = "guideframe.png", width = 300, height = 50 },
    { image = "region_title.png", width = 400, height = 40 },
    { image = "region_column.png", width = 300, height = 30 },
    { image = "region_entry.png", width = 260, height = 30 },
    { image = "region_guide.png", width = 300, height = 50 },
}
local items = {
    picture("pr_panel", "panel.png", 0, 0),
    -- The whole of the frames takes a click, not only their lines.
    { name = prefix .. "pr_frames", image = { image = "frames.png", x = 20, y = 70, alpha_treshold = 0 } },
    picture("rg_title", "region_title.png", 160, 16),
    picture("rg_puzzles", "region_column.png", 40, 76),
    picture("rg_jewelboards", "region_column.png", 384, 76),
    picture("pr_strategyguideframe", "guideframe.png", 40, 490),
    picture("rg_strategyguide", "region_guide.png", 40, 490),
    picture("pr_close", "close.png", 520, 490),
    picture("pr_closecl", "closecl.png", 520, 490),
    picture("pr_closemo", "closemo.png", 520, 490),
}
local texts = {
    text("txt_heading", "premium_content@ttl@heading", 160, 16, 400, 40),
    text("txt_puzzles", "premium_content@ttl@puzzles", 40, 76, 300, 30),
    text("txt_jewelboards", "premium_content@ttl@jewelboards", 384, 76, 300, 30),
    text("txt_strategy_guide", "premium_content@btn@strategy_guide", 40, 490, 300, 50),
    text("txt_close", "premium_content@btn@close", 520, 490, 160, 50),
}
local animations = {
    { name = prefix .. "pr_closemo", animation_name = "pclose_button_anim", type = "transparency",
      animation_duration = 200, paused = true, { time = 0, x = 1 }, { time = 200, x = 0.8 } },
    { name = prefix .. "pr_strategyguideframe", animation_name = "pstrategy_button_anim", type = "transparency",
      animation_duration = 200, paused = true, { time = 0, x = 1 }, { time = 200, x = 0.8 } },
}
for i = 1, 10 do
    local y = 110 + (i - 1) * 34
    for _, column in ipairs({ { "puzzle", 30, 0 }, { "board", 374, 1 } }) do
        local kind, x, odd = column[1], column[2], column[3]
        table.insert(items, picture("rg_" .. kind .. "text" .. i, "region_entry.png", x + 30, y))
        table.insert(items, picture("pr_" .. kind .. "lock" .. i, "lock.png", x, y + 5))
        table.insert(texts, text("txt_" .. kind .. "text" .. i, "", x + 30, y, 260, 30))
        table.insert(texts, text("txt_" .. kind .. "text" .. i .. "_mo", "", x + 30, y, 260, 30))
        -- The lock of a newly unlocked entry fades away.
        table.insert(animations, { name = prefix .. "pr_" .. kind .. "lock" .. i,
            animation_name = "bonuslock" .. (2 * (i - 1) + odd), type = "transparency", animation_duration = 600,
            one_shot = true, paused = true, { time = 0, x = 1 }, { time = 600, x = 0 } })
    end
end

return {
    content_items = { Textures = textures, Items = items },
    content_items_animations = animations,
    content_texts = { Items = texts },
}
