-- The book's buttons in their three faces along the bottom, the page
-- counter in its region and the label of the Home button.
local buttons = { { "prev", 40 }, { "home", 452 }, { "next", 864 } }
local textures = { { image = "guide_region.png", width = 200, height = 40 } }
local items = { { name = "strategy_guide_rg_counterregion", image = { image = "guide_region.png", x = 412, y = 640 } } }
local animations = {}
for _, button in ipairs(buttons) do
    for _, face in ipairs({ "na", "down", "mo" }) do
        local image = "guide_" .. button[1] .. face .. ".png"
        textures[#textures + 1] = { image = image, width = 120, height = 48 }
        items[#items + 1] = { name = "strategy_guide_pr_button" .. button[1] .. face,
                              image = { image = image, x = button[2], y = 700 } }
    end
    animations[#animations + 1] = {
        name = "strategy_guide_pr_button" .. button[1] .. "mo", animation_name = "strategy_guide_" .. button[1],
        type = "transparency", animation_duration = 200, paused = true, { time = 0, x = 1 }, { time = 200, x = 0.8 } }
end
return {
    surface_items = { Textures = textures, Items = items },
    surface_items_animations = animations,
    surface_texts = {
        Items = {
            { name = "txtCounter", text = { text = "", x = 0, y = 0, width = 100, height = 20 } },
            { name = "txtBack", text = { text = "strategy_guide@btn@back", x = 0, y = 0, width = 100, height = 20 } },
        },
    },
}
