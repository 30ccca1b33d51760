-- The score table: the four column headers (regions, only measured, that
-- give each column its left edge and size), the two row backgrounds and the
-- rule under the last row (disabled: the dialog draws their pictures itself).
-- The headings lie clear of the title plate that hangs from the frame into
-- the panel; the rows follow them.
local function item(name, file, x, y)
    return { name = name, image = { image = file, x = x, y = y } }
end
local columns = {
    { "index", "Rank", "score@col@rank", 20, 60 },
    { "name", "Name", "score@col@name", 90, 200 },
    { "score", "Score", "score@col@score", 300, 120 },
    { "level", "Level", "score@col@level", 430, 70 },
}
local items = { item("score_pr_panel", "panel.png", 0, 0) }
local textures = {
    { image = "panel.png", width = 520, height = 380 },
    { image = "linebg.png", width = 480, height = 30 },
    { image = "linebgalt.png", width = 480, height = 30 },
    { image = "linebottom.png", width = 480, height = 4 },
}
local texts = {}
for _, column in ipairs(columns) do
    local file = "title" .. column[1] .. ".png"
    table.insert(textures, { image = file, width = column[5], height = 30 })
    table.insert(items, item("score_rg_title" .. column[1], file, column[4], 42))
    table.insert(texts, { name = "txtScoreCol" .. column[2],
                          text = { text = column[3], x = column[4], y = 42, width = column[5], height = 30 } })
end
table.insert(items, item("score_pr_linebg", "linebg.png", 20, 72))
table.insert(items, item("score_pr_linebgalt", "linebgalt.png", 20, 102))
table.insert(items, item("score_pr_linebottom", "linebottom.png", 20, 372))
return {
    content_items = { Textures = textures, Items = items },
    content_texts = { Items = texts },
}
