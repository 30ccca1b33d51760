-- The layout of the yes/no dialogs, shared by their folders: a panel, the
-- question's region (only measured) and the Yes and No buttons with their
-- hover ("mo") and pressed ("cl") pictures, every set named after the folder.
-- The buttons' hover half-animations grow the hover picture while the pointer
-- enters and stop at the midpoint; the second half shrinks it back and
-- ends (one shot), and with it the hover picture goes. A
-- question whose answers are not yes and no names its buttons' texts.
--   dofile("scripts/dialogue_contents/yes_no_layout.lua")(prefix, question, yes_animation, no_animation,
--                                                         yes_text, no_text)
return function(prefix, question, yes_animation, no_animation, yes_text, no_text)
    local function picture(name, file, x, y)
        return { name = prefix .. "_" .. name, image = { image = file, x = x, y = y } }
    end
    local function texture(file, width, height)
        return { image = file, width = width, height = height }
    end
    local function hover(button, animation)
        return { name = prefix .. "_pr_" .. button .. "buttonmo", animation_name = animation, type = "scale",
                 paused = true, one_shot = true, animation_duration = 300,
                 { time = 0, x = 1, y = 1 },
                 { time = 150, x = 1.1, y = 1.1, action_pause = { animation } },
                 { time = 300, x = 1, y = 1 } }
    end
    local items = { picture("pr_panel", "panel.png", 0, 0), picture("rg_text", "region.png", 20, 20) }
    local textures = { texture("panel.png", 400, 220), texture("region.png", 360, 100) }
    for _, button in ipairs({ { "yes", 40 }, { "no", 220 } }) do
        for _, suffix in ipairs({ "", "mo", "cl" }) do
            local file = button[1] .. "button" .. suffix .. ".png"
            table.insert(textures, texture(file, 140, 50))
            table.insert(items, picture("pr_" .. button[1] .. "button" .. suffix, file, button[2], 150))
        end
    end
    local layout = {
        content_items = { Textures = textures, Items = items },
        content_texts = {
            Items = {
                { name = "txtContent", text = { text = question, x = 20, y = 20, width = 360, height = 100 } },
                { name = "txtYes", text = { text = yes_text or "dialog@btn@yes", x = 40, y = 150, width = 140, height = 50 } },
                { name = "txtNo", text = { text = no_text or "dialog@btn@no", x = 220, y = 150, width = 140, height = 50 } },
            },
        },
    }
    if yes_animation then
        layout.content_items_animations = { hover("yes", yes_animation), hover("no", no_animation) }
    end
    return layout
end
