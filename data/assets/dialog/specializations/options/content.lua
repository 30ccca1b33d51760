-- The options dialog: the labels left, their check boxes and sliders right
-- (the widgets stand on the "_rg_" regions, which are only measured), the
-- Credits button and the version line at the bottom.
local function item(name, file, x, y)
    return { name = name, image = { image = file, x = x, y = y } }
end
local function text(name, key, x, y, width, height)
    return { name = name, text = { text = key, x = x, y = y, width = width, height = height, align = 4 } }
end
local items = { item("options_pr_panel", "panel.png", 0, 0) }
local texts = {}
local rows = {
    { "fullscreen", "options_full", "options@lbl@full_screen", "check" },
    { "mutesounds", "options_mute", "options@lbl@mute_sounds", "check" },
    { "windowscursor", "options_wincursor", "options@lbl@cursor" },
    { "soundeffects", "options_sfx", "options@lbl@sound_effects", "slider" },
    { "musicvolume", "options_music", "options@lbl@music", "slider" },
    { "voicevolume", "options_voice", "options@lbl@voice", "slider" },
}
for i, row in ipairs(rows) do
    local y = 30 + (i - 1) * 44
    table.insert(items, item("options_rg_" .. row[1] .. "text", "label.png", 40, y))
    table.insert(texts, text(row[2], row[3], 40, y, 200, 30))
    if row[4] == "check" then
        table.insert(items, item("options_rg_" .. row[1] .. "check", "check.png", 300, y + 3))
    elseif row[4] == "slider" then
        table.insert(items, item("options_rg_" .. row[1] .. "slider", "slider.png", 250, y + 7))
    end
end
for _, suffix in ipairs({ "na", "mo", "down" }) do
    table.insert(items, item("options_pr_buttoncredits" .. suffix, "credits" .. suffix .. ".png", 40, 300))
end
table.insert(items, item("options_rg_versionregion", "version.png", 300, 307))
table.insert(texts, { name = "txtcredits", text = { text = "options@btn@credits", x = 40, y = 300, width = 140, height = 44 } })
table.insert(texts, text("txtVersionInfo", "", 300, 307, 160, 30))
return {
    content_items = {
        Textures = {
            { image = "panel.png", width = 500, height = 360 },
            { image = "label.png", width = 200, height = 30 },
            { image = "check.png", width = 24, height = 24 },
            { image = "slider.png", width = 220, height = 16 },
            { image = "creditsna.png", width = 140, height = 44 },
            { image = "creditsmo.png", width = 140, height = 44 },
            { image = "creditsdown.png", width = 140, height = 44 },
            { image = "version.png", width = 160, height = 30 },
        },
        Items = items,
    },
    content_texts = { Items = texts },
    content_items_animations = {
        dofile("scripts/dialogue_contents/button_hover.lua")("options_pr_buttoncreditsmo", "options_credits_anim"),
    },
}
