-- The credits: six sections in two columns, each a heading over its body,
-- every text fitted into its region (only measured).
local sections = {
    { "Main", "main", "main", "credits@txt@main_head", "credits@txt@main_content" },
    { "Engieneering", "engienneering", "engieneering", "credits@txt@engineering_head",
      "credits@txt@engineering_content" },
    { "ArtTeam", "artteam", "artteam", "credits@txt@art_head", "credits@txt@art_content" },
    { "Thanks", "thanks", "thanks", "credits@txt@thanks_head", "credits@txt@thanks_content" },
    { "Music", "music", "music", "credits@txt@music_head", "credits@txt@music_content" },
    { "Images", "images", "images", "credits@txt@images_head", "credits@txt@images_content" },
}
local items = { { name = "credits_pr_panel", image = { image = "panel.png", x = 0, y = 0 } } }
local texts = {}
-- Left and right column, three rows; the first row clear of the title plate
-- that hangs from the frame into the panel.
local places = { { 20, 40 }, { 290, 40 }, { 20, 178 }, { 290, 178 }, { 20, 316 }, { 290, 316 } }
for i, section in ipairs(sections) do
    local x, y = places[i][1], places[i][2]
    table.insert(items, { name = "credits_rg_" .. section[2] .. "head", image = { image = "head.png", x = x, y = y } })
    table.insert(items,
                 { name = "credits_rg_" .. section[3] .. "content", image = { image = "body.png", x = x, y = y + 34 } })
    table.insert(texts, { name = "txt" .. section[1] .. "Head",
                          text = { text = section[4], x = x, y = y, width = 250, height = 28 } })
    table.insert(texts, { name = "txt" .. section[1] .. "Content",
                          text = { text = section[5], x = x, y = y + 34, width = 250, height = 100 } })
end
return {
    content_items = {
        Textures = {
            { image = "panel.png", width = 560, height = 460 },
            { image = "head.png", width = 250, height = 28 },
            { image = "body.png", width = 250, height = 100 },
        },
        Items = items,
    },
    content_texts = { Items = texts },
}
