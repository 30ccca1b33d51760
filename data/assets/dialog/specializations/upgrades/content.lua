-- The upgrades shop before every jewel board: the jewels owned at the top,
-- then one row per bonus that can be bought: its picture with the count
-- held, its name, what it does, its price and the buy button, whose
-- "disabled" picture covers it while the jewels do not reach the price.
-- The "_rg_" sets are only measured.
local function item(name, file, x, y)
    return { name = name, image = { image = file, x = x, y = y } }
end
local function text(name, key, x, y, width, height, color)
    return { name = name, text = { text = key, x = x, y = y, width = width, height = height,
                                   color = color or { 1, 0.95, 0.8, 1 } } }
end
local items = {
    item("upgrades_pr_panel", "panel.png", 0, 0),
    item("upgrades_rg_dimensions", "panel.png", 0, 0),
    item("upgrades_rg_jewels", "heading.png", 20, 15),
    item("upgrades_ef_icozoom", "jewels.png", 230, 15),
}
local texts = {
    text("txtJewelsTitle", "upgrades@dlc@jewels", 20, 15, 200, 30),
    text("txtJewels", "", 230, 15, 60, 30, { 1, 0.85, 0.3, 1 }),
}
for n = 1, 5 do
    local y = 60 + (n - 1) * 74
    local buy = "upgrades_pr_bonus" .. n .. "purchase"
    table.insert(items, item("upgrades_pr_jbbonus" .. n, "bonus" .. n .. ".png", 20, y + 7))
    table.insert(items, item("upgrades_rg_hand" .. n, "hand.png", 20, y + 45))
    table.insert(items, item("upgrades_rg_titleregion" .. n, "title.png", 90, y + 4))
    table.insert(items, item("upgrades_rg_textregion" .. n, "text.png", 90, y + 28))
    table.insert(items, item("upgrades_rg_podkladek" .. n, "cost.png", 360, y + 22))
    table.insert(items, item(buy, "buy.png", 470, y + 14))
    table.insert(items, item(buy .. "mo", "buymo.png", 470, y + 14))
    table.insert(items, item(buy .. "clicked", "buyclicked.png", 470, y + 14))
    table.insert(items, item(buy .. "disabled", "buydisabled.png", 470, y + 14))
    table.insert(texts, text("upgrades_upgrade" .. n .. "_title", "upgrades@dlc@title" .. n, 90, y + 4, 260, 24))
    table.insert(texts, text("upgrades_upgrade" .. n .. "_description", "upgrades@dlc@text" .. n, 90, y + 28,
                             260, 40, { 0.85, 0.8, 0.7, 1 }))
    table.insert(texts, text("upgrades_upgrade" .. n .. "_cost", "upgrades@dlc@cost" .. n, 360, y + 22, 100, 24,
                             { 1, 0.85, 0.3, 1 }))
    table.insert(texts, text("txtbonus" .. n .. "purchase", "upgrades@dlc@buy", 470, y + 14, 110, 40))
    table.insert(texts, text("txt_hud_jbbonus" .. n, "", 20, y + 45, 56, 18))
end
local textures = {
    { image = "panel.png", width = 600, height = 440 },
    { image = "heading.png", width = 200, height = 30 },
    { image = "jewels.png", width = 60, height = 30 },
    { image = "hand.png", width = 56, height = 18 },
    { image = "title.png", width = 260, height = 24 },
    { image = "text.png", width = 260, height = 40 },
    { image = "cost.png", width = 100, height = 24 },
    { image = "buy.png", width = 110, height = 40 },
    { image = "buymo.png", width = 110, height = 40 },
    { image = "buyclicked.png", width = 110, height = 40 },
    { image = "buydisabled.png", width = 110, height = 40 },
}
for n = 1, 5 do table.insert(textures, { image = "bonus" .. n .. ".png", width = 56, height = 56 }) end
return {
    content_items = { Textures = textures, Items = items },
    content_texts = { Items = texts },
}
