-- The fire jewel: one set of six frames on one strip, two of shine and four
-- of its explosion.
local items = {}
for frame = 0, 5 do
    items[#items + 1] = {
        name = "fire",
        index = frame,
        image = { image = "fire.png", x = 0, y = 0, source_rectangle = { x = 52 * frame, y = 0, width = 52, height = 52 } },
    }
end
return { Textures = { { image = "fire.png", width = 312, height = 52 } }, Items = items }
