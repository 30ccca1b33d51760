-- The ruby jewel: one set of six frames on one strip, two of shine and four
-- of its explosion.
local items = {}
for frame = 0, 5 do
    items[#items + 1] = {
        name = "ruby",
        index = frame,
        image = { image = "ruby.png", x = 0, y = 0, source_rectangle = { x = 52 * frame, y = 0, width = 52, height = 52 } },
    }
end
return { Textures = { { image = "ruby.png", width = 312, height = 52 } }, Items = items }
