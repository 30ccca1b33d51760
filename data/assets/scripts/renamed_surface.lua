-- A surface's table under another screen's name: a deep copy in which every
-- string naming the first screen names the second instead, so that sets,
-- animations and scripts keyed on the screen's name follow it. The bonus
-- screens that replay a sample screen use it.
--   dofile("scripts/renamed_surface.lua")(table, "pipes_sample", "bp_pipes2")
local function renamed(value, from, to)
    if type(value) == "string" then
        return (value:gsub(from, to))
    end
    if type(value) ~= "table" then
        return value
    end
    local copy = {}
    for key, item in pairs(value) do
        copy[renamed(key, from, to)] = renamed(item, from, to)
    end
    return copy
end

return renamed
