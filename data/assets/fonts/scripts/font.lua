-- The font family and size of each text style. The game asks through
-- GetFontFamily(style) and GetFontSize(style); a style not listed here looks
-- like "default".
local styles = {
    default = { family = "fonts/default.mvec", size = 18 },
    -- The rows of the score table.
    score_content = { family = "fonts/default.mvec", size = 16 },
    -- The map: a location's name on its label, and the count on its marker.
    map_location = { family = "fonts/default.mvec", size = 16 },
    map_tag = { family = "fonts/default.mvec", size = 20 },
    -- The HUD's collect list and the inventory bar's tooltip and badge.
    collect_entry = { family = "fonts/default.mvec", size = 16 },
    inventory_tooltip = { family = "fonts/default.mvec", size = 15 },
    inventory_counter = { family = "fonts/default.mvec", size = 13 },
    balloon_font = { family = "fonts/default.mvec", size = 16 },
}

local function StyleOf(name)
    return styles[name] or styles.default
end

function GetFontSize(style)
    return StyleOf(style).size
end

function GetFontFamily(style)
    return StyleOf(style).family
end
