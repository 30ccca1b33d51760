-- The scrolling puzzle's bill: the title, the description with the running
-- count, the bonus and total lines under a rule, Continue and Restart; the
-- central place Continue takes when Restart is hidden. "FinalBill" brings
-- the rule in, "AddJewels" pulses the total once the jewels are paid.
local P = "scrolling_puzzle_evaluation_"
local function item(name, file, x, y)
    return { name = name, image = { image = file, x = x, y = y } }
end
local LEFT, RIGHT, CENTRE = 4, 6, 5
local function text(name, key, x, y, width, height, align)
    return { name = name, text = { text = key, x = x, y = y, width = width, height = height, align = align,
                                   color = { 0.15, 0.2, 0.1, 1 } } }
end
local items = {
    item(P .. "pr_panel", "panel.png", 0, 0),
    item(P .. "rg_dimensions", "panel.png", 0, 0),
    item(P .. "rg_caption", "caption.png", 20, 20),
    item(P .. "rg_text", "text.png", 20, 80),
    item(P .. "rg_bonustext", "line.png", 20, 180),
    item(P .. "pr_line", "rule.png", 20, 222),
    item(P .. "rg_totaltext", "line.png", 20, 232),
    item(P .. "rg_centralbutton", "central.png", 190, 330),
}
for _, button in ipairs({ { "continue", 60 }, { "restart", 320 } }) do
    local name, x = button[1], button[2]
    table.insert(items, item(P .. "pr_" .. name .. "button", name .. ".png", x, 330))
    table.insert(items, item(P .. "pr_" .. name .. "buttonmo", name .. "mo.png", x, 330))
    table.insert(items, item(P .. "pr_" .. name .. "buttoncl", name .. "cl.png", x, 330))
end
local texts = {
    text("evaluation_title", "", 20, 20, 480, 40, CENTRE),
    text("evaluation_description", "", 20, 80, 480, 80, LEFT),
    text("evaluation_counter", "", 20, 80, 480, 80, RIGHT),
    text("evaluation_bonus", "scrolling_puzzle_evaluation@dlc@bonus", 20, 180, 480, 32, LEFT),
    text("evaluation_bonus_count", "", 20, 180, 480, 32, RIGHT),
    text("evaluation_total", "scrolling_puzzle_evaluation@dlc@total", 20, 232, 480, 32, LEFT),
    text("evaluation_total_count", "", 20, 232, 480, 32, RIGHT),
    text("evaluation_continue", "scrolling_puzzle_evaluation@btn@continue", 60, 330, 140, 44, CENTRE),
    text("evaluation_restart", "scrolling_puzzle_evaluation@btn@restart", 320, 330, 140, 44, CENTRE),
}
return {
    content_items = {
        Textures = {
            { image = "panel.png", width = 520, height = 400 },
            { image = "caption.png", width = 480, height = 40 },
            { image = "text.png", width = 480, height = 80 },
            { image = "line.png", width = 480, height = 32 },
            { image = "rule.png", width = 480, height = 4 },
            { image = "central.png", width = 140, height = 44 },
            { image = "continue.png", width = 140, height = 44 },
            { image = "continuemo.png", width = 140, height = 44 },
            { image = "continuecl.png", width = 140, height = 44 },
            { image = "restart.png", width = 140, height = 44 },
            { image = "restartmo.png", width = 140, height = 44 },
            { image = "restartcl.png", width = 140, height = 44 },
        },
        Items = items,
    },
    content_texts = { Items = texts },
    content_items_animations = {
        { name = P .. "pr_line", animation_name = "FinalBill", type = "transparency", paused = true, one_shot = true,
          animation_duration = 300, { time = 0, x = 0 }, { time = 300, x = 1 } },
    },
    content_texts_animations = {
        { name = "evaluation_total_count", animation_name = "AddJewels", type = "scale", paused = true, one_shot = true,
          animation_duration = 400, { time = 0, x = 1, y = 1 }, { time = 200, x = 1.3, y = 1.3 },
          { time = 400, x = 1, y = 1 } },
    },
}
