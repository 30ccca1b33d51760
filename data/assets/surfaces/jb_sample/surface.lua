-- The sample jewel board's pictures: a background, a tile set for each of
-- the 7 x 6 cells (the top-left one at (330, 228), 52 pixels apart), the
-- plain tile and gold tile templates, the border shadings for the masks the
-- board's shape uses, the selection marker, the three pattern-bonus cursors,
-- the ice layer's hook and the score pop-up template.
local left, top, size = 330, 228, 52
local masks = { 4, 16, 20, 32, 36, 128, 144, 160 }

local textures = {
    { image = "jb_background.png", width = 1024, height = 768 },
    { image = "jb_tile.png", width = size, height = size },
    { image = "jb_goldtile.png", width = size, height = size },
    { image = "jb_preselect.png", width = 56, height = 56 },
    { image = "jb_bonus1.png", width = 3 * size, height = 3 * size },
    { image = "jb_bonus2.png", width = 3 * size, height = 3 * size },
    { image = "jb_bonus3.png", width = 3 * size, height = 3 * size },
    { image = "jb_clear.png", width = size, height = size },
}
local items = {
    { name = "jb_sample_pr_background", image = { image = "jb_background.png", x = 0, y = 0 } },
}
for row = 1, 6 do
    for column = 1, 7 do
        items[#items + 1] = {
            name = string.format("jb_sample_pr_blr%ds%d", row, column),
            image = { image = "jb_tile.png", x = left + (column - 1) * size, y = top + (row - 1) * size },
        }
    end
end
items[#items + 1] = { name = "jb_sample_pr_policko", image = { image = "jb_tile.png", x = 0, y = 0 } }
items[#items + 1] = { name = "jb_sample_pr_goldtile", image = { image = "jb_goldtile.png", x = 0, y = 0 } }
for _, mask in ipairs(masks) do
    local picture = string.format("jb_sh%d.png", mask)
    textures[#textures + 1] = { image = picture, width = size, height = size }
    items[#items + 1] = { name = string.format("jb_sample_ef_sh%d", mask), image = { image = picture, x = 0, y = 0 } }
end
-- Drawn after the tiles: its draw event lays the shading and the ice over
-- them.
items[#items + 1] = { name = "jb_sample_ef_overshade", image = { image = "jb_clear.png", x = 0, y = 0 } }
items[#items + 1] = { name = "jb_sample_ef_preselect", image = { image = "jb_preselect.png", x = 0, y = 0 } }
for i = 1, 3 do
    items[#items + 1] = {
        name = string.format("jb_sample_ef_bonus%d", i),
        image = { image = string.format("jb_bonus%d.png", i), x = 0, y = 0 },
    }
end
items[#items + 1] = { name = "BlockScoreGained", image = { image = "jb_clear.png", x = 0, y = 0 } }

return { surface_items = { Textures = textures, Items = items } }
