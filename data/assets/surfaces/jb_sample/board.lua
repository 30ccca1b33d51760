-- The sample jewel board's configuration: its shape, its jewel types, its
-- covers and time, and the animation tables of every jewel picture.
local function frames(name, kind, first, last, rate, duration)
    return { name = name, animation_name = name .. "_" .. kind, type = "animation_extended",
             default_framerate = rate, animation_duration = duration,
             { frame_start = first, frame_end = last } }
end

local animations = {}
local specials = { whitepearl = true, blackpearl = true, gold = true, time = true, fire = true, beetle = true }
for _, name in ipairs({ "ruby", "emerald", "sapphire", "topaz", "gold", "time", "fire", "blackpearl",
                        "whitepearl", "beetle", "ice", "rock" }) do
    animations[#animations + 1] = frames(name, "shine", 0, 1, 4, 500)
    animations[#animations + 1] = frames(name, "explode", 2, 5, 10, 400)
    if specials[name] then animations[#animations + 1] = frames(name, "special", 2, 5, 10, 400) end
end

return {
    jb_table = {
        -- 0 outside, 1 gap, 2 tile; 12 iced, 22 under rock, 102 a marked tile.
        -- New jewels come only from the top of a column, and none falls past
        -- a gap or a covered cell, so no tile lies below either: the gaps
        -- and the rock sit at the foot of their columns. No ice here: only
        -- fire melts it, and fire comes only while ice is left.
        board_definition = {
            { 0, 2, 2, 2, 2, 2, 0 },
            { 2, 2, 2, 2, 2, 2, 2 },
            { 2, 2, 2, 2, 2, 2, 2 },
            { 2, 2, 2, 2, 2, 2, 2 },
            { 22, 2, 2, 2, 102, 2, 22 },
            { 0, 1, 2, 2, 2, 1, 0 },
        },
        -- Specials come seldom: each one that stays takes a cell no line
        -- can use.
        weights_table = {
            { jewel_name = "ruby", jewel_weight = 1 },
            { jewel_name = "emerald", jewel_weight = 1 },
            { jewel_name = "sapphire", jewel_weight = 1 },
            { jewel_name = "topaz", jewel_weight = 1 },
            { jewel_name = "gold", jewel_weight = 0.1, special_power = 1, limit = 3 },
            { jewel_name = "time", jewel_weight = 0.1, special_power = 2, limit = 2, bonus = 3000 },
            { jewel_name = "fire", jewel_weight = 0.1, special_power = 3, limit = 1 },
            { jewel_name = "blackpearl", jewel_weight = 0.05, special_power = 4, limit = 1 },
            { jewel_name = "whitepearl", jewel_weight = 0.05, special_power = 5, limit = 1 },
            { jewel_name = "beetle", jewel_weight = 0.05, special_power = 6, limit = 1 },
        },
        obscurers_table = {
            { jewel_id = 0, jewel_name = "ice" },
            { jewel_id = 1, jewel_name = "rock" },
        },
        -- Two and a half minutes: a first round on a board with rock and a
        -- gap takes a while.
        board_time = 150000,
    },
    jewel_table_animations = animations,
}
