-- The talk by the lamp: the keeper (left) and the visitor (right) take turns,
-- each line a balloon over its speaker for three and a half seconds of the
-- talk's clock. A line spends its toggle as it starts and its "told" toggle
-- once it has shown its time; a line cut short (the talk closed or left
-- while it shows) gets its toggle back when the talk opens again, so it is
-- said again there, in full: the talk, once in, goes on from that line's
-- start (see the talk's area in scripts/locations.lua).
local function line(number, speaker, text, start)
    local shown = { Type = 1, Surface = 3, StartTime = start + 3500 }
    return {
        Publisher = 3,
        TextualValue = text,
        Position = { AssetName = speaker, Surface = 3, PositionOffset = { x = 0, y = -40 } },
        StartTrigger = { { { Type = 1, Surface = 3, StartTime = start }, { Type = 11, Item = "sample_talk_line" .. number } } },
        -- The second group ends a line whose "told" toggle is already spent.
        FinishTrigger = { { shown, { Type = 11, Item = "sample_talk_told" .. number } }, { shown } },
    }
end
return {
    line(1, "talk_pr_keeper", "talk@line@keeper_1", 1000),
    line(2, "talk_pr_avatar", "talk@line@visitor_1", 5000),
    line(3, "talk_pr_keeper", "talk@line@keeper_2", 9000),
    line(4, "talk_pr_avatar", "talk@line@visitor_2", 13000),
}
