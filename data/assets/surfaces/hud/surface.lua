-- The HUD over every scene and mini-game. Its definition covers the screen,
-- so items take screen coordinates; everything but the status bar and the
-- bad-click text lies in the strip along the bottom edge. A press anywhere on
-- the strip stays in the HUD: what a button does not take, the strip and the
-- panels on it do (see activity_stack), so that it never reaches the scene
-- under the strip as a press on an empty spot.

-- Texture sizes (tools/make_game_samples.py draws them).
local sizes = {
    ["hud_strip.png"] = { 1024, 85 }, ["inventorybcg.png"] = { 688, 110 },
    ["inventoryrim.png"] = { 688, 4 }, ["caseslot.png"] = { 60, 60 }, ["hocontainer.png"] = { 360, 75 },
    ["middletxt.png"] = { 360, 75 }, ["scorebcg.png"] = { 120, 28 }, ["gem.png"] = { 24, 24 },
    ["timebcg.png"] = { 90, 36 }, ["hintbgshade.png"] = { 66, 74 }, ["hintmask.png"] = { 66, 8 },
    ["hintbg.png"] = { 100, 40 }, ["coinslot.png"] = { 26, 26 }, ["goldcoin.png"] = { 26, 26 },
    ["statusbar.png"] = { 500, 56 }, ["tooltipdot.png"] = { 8, 8 },
}
for _, button in ipairs({ "pause", "map", "diary" }) do
    for _, state in ipairs({ "", "cl", "mo" }) do sizes[button .. state .. ".png"] = { 48, 48 } end
end
sizes["diaryopenedcl.png"] = { 48, 48 }
sizes["diaryopenedmo.png"] = { 48, 48 }
for _, state in ipairs({ "", "cl", "mo", "disabled" }) do sizes["hint" .. state .. ".png"] = { 66, 74 } end
for _, button in ipairs({ "reset", "skip" }) do
    for _, state in ipairs({ "", "cl", "mo" }) do sizes[button .. state .. ".png"] = { 44, 44 } end
end
for n = 1, 6 do
    sizes["jbbonus" .. n .. ".png"] = { 40, 36 }
    sizes["jbbonus" .. n .. "grayed.png"] = { 40, 36 }
end

-- Pictures: name, texture, left, top.
local pictures = {
    { "hud_pr_strip", "hud_strip.png", 0, 683 },
    -- The pointer anywhere on the place the open bar takes opens it, over the
    -- strip's boxes too: the region is the open bar's own extent (never drawn).
    { "hud_rg_advcontainer", "inventorybcg.png", 168, 658 },
    -- The middle panel: under the search's list in a scene, under the message
    -- in the other modes.
    { "hud_pr_middletxt", "middletxt.png", 375, 688 },
    { "hud_pr_scorebcg", "scorebcg.png", 180, 706 },
    { "hud_pr_gem", "gem.png", 180, 740 },
    { "hud_pr_righttimebcg", "timebcg.png", 740, 696 },
    { "hud_pr_hintbgshade", "hintbgshade.png", 950, 688 },
    { "hud_pr_hintbg", "hintbg.png", 830, 694 },
    { "hud_pr_coins1", "coinslot.png", 836, 701 },
    { "hud_pr_coins2", "coinslot.png", 866, 701 },
    { "hud_pr_coins3", "coinslot.png", 896, 701 },
    { "hud_pr_gcoin1", "goldcoin.png", 836, 701 },
    { "hud_pr_gcoin2", "goldcoin.png", 866, 701 },
    { "hud_pr_gcoin3", "goldcoin.png", 896, 701 },
    { "hud_pr_pause", "pause.png", 10, 700 },
    { "hud_pr_pausecl", "pausecl.png", 10, 700 },
    { "hud_pr_pausemo", "pausemo.png", 10, 700 },
    { "hud_pr_map", "map.png", 64, 700 },
    { "hud_pr_mapclicked", "mapcl.png", 64, 700 },
    { "hud_pr_mapmo", "mapmo.png", 64, 700 },
    { "hud_pr_diary", "diary.png", 118, 700 },
    { "hud_pr_diarycl", "diarycl.png", 118, 700 },
    { "hud_pr_diarymo", "diarymo.png", 118, 700 },
    { "hud_pr_diaryopenedcl", "diaryopenedcl.png", 118, 700 },
    { "hud_pr_diaryopenedmo", "diaryopenedmo.png", 118, 700 },
    -- The hint button is the whole hint meter, over its shade (which the
    -- gained hint's pulse shows round it), with the recharge's mask over the
    -- button's grey face.
    { "hud_pr_hint", "hint.png", 950, 688 },
    { "hud_pr_hintclicked", "hintcl.png", 950, 688 },
    { "hud_pr_hintmo", "hintmo.png", 950, 688 },
    { "hud_pr_hintdisabled", "hintdisabled.png", 950, 688 },
    { "hud_ef_hintmask", "hintmask.png", 950, 754 },
    -- A bonus puzzle's two buttons stand right of the middle panel, where the
    -- timer and the coins stand in the other modes: on the panel they would
    -- cover the puzzle's message.
    { "hud_pr_reset", "reset.png", 760, 702 },
    { "hud_pr_resetcl", "resetcl.png", 760, 702 },
    { "hud_pr_resetmo", "resetmo.png", 760, 702 },
    { "hud_pr_skip", "skip.png", 814, 702 },
    { "hud_pr_skipcl", "skipcl.png", 814, 702 },
    { "hud_pr_skipmo", "skipmo.png", 814, 702 },
    -- The status bar stands at the top, over no scene's objects: lower down
    -- it hid what the player looks for (the room's floor key, the hall's book).
    { "hud_pr_statusbar", "statusbar.png", 262, 4 },
    { "hud_pr_tooltipdot", "tooltipdot.png", -20, -20 },
    -- The collect list's grid (four columns, three rows) over the middle
    -- panel; "HoHud" brings it up. The panel itself stays: clearing the list
    -- from the HUD leaves the grid where it was.
    { "hud_rg_hocontainer", "hocontainer.png", 375, 688 },
}

-- The jewel board's bonus buttons, three by two where the coins and the hint
-- meter stand in a scene, each over its grayed twin.
local function bonus_place(n)
    return 840 + 60 * ((n - 1) % 3), n <= 3 and 688 or 728
end
for n = 1, 6 do
    local x, y = bonus_place(n)
    pictures[#pictures + 1] = { "hud_pr_jbbonus" .. n, "jbbonus" .. n .. ".png", x, y }
    pictures[#pictures + 1] = { "hud_pr_jbbonus" .. n .. "grayed", "jbbonus" .. n .. "grayed.png", x, y }
end

-- The inventory bar, below the screen while closed; "AdvHud" lifts it by 180
-- to (168, 658)-(856, 768), just where the region "hud_rg_advcontainer" lies:
-- the pointer that opened the bar is on the bar, which stays open under it. The icons stand in its upper part, centred at y 706,
-- their tooltips 42 below them, still on the screen; a tooltip keeps within
-- x 173 to 854, which the bar covers, so that no tooltip lies on the strip's
-- own words. Its background and rim are the bar's decor, under the slots. Two
-- digits: the bar takes its slots in name order.
local bar = {
    { "hud_pr_inventorybcg", "inventorybcg.png", 168, 838 },
    { "hud_pr_inventoryrim", "inventoryrim.png", 168, 838 },
}
for i = 1, 7 do
    bar[#bar + 1] = { string.format("hud_rg_caseslot%02d", i), "caseslot.png", 272 + 70 * (i - 1), 856 }
end
-- Some slots stand turned (degrees) or scaled: animations that hold one
-- value.
local slot_pose = {
    { "hud_rg_caseslot02", "rotation", { x = 9 } },
    { "hud_rg_caseslot04", "scale", { x = 1.2, y = 1.2 } },
    { "hud_rg_caseslot06", "rotation", { x = -9 } },
    { "hud_rg_caseslot06", "scale", { x = 0.9, y = 0.9 } },
}
local bar_names = {}
for _, p in ipairs(bar) do
    pictures[#pictures + 1] = p
    bar_names[#bar_names + 1] = p[1]
end
local in_bar = {}
for _, name in ipairs(bar_names) do in_bar[name] = true end

-- Texts: name, text (a key of the string table), left, top, width, height
-- and, for the message on the light middle panel, a dark colour. The status
-- bar holds two lines.
local ink = { 0.2, 0.13, 0.06, 1 }
local texts = {
    { "txt_hud_info_title", "", 385, 690, 340, 20, ink },
    { "txt_hud_info", "", 385, 712, 340, 44, ink },
    -- The score's column (180-300) and the counters' (304-372) stay clear of
    -- each other and of the list from 375 on; a heading box is a whole line high.
    { "txt_hud_score_heading", "hud@hdr@score", 180, 688, 120, 18 },
    { "txt_hud_score", "", 180, 710, 120, 20 },
    { "txt_hud_jewels", "", 206, 742, 40, 20 },
    { "txt_hud_jewels_heading", "hud@hdr@jewels", 248, 742, 52, 20 },
    { "txt_hud_jbshards_heading", "hud@hdr@shards", 304, 700, 68, 20 },
    { "txt_hud_jbshards", "", 304, 720, 68, 20 },
    { "txt_hud_spcounter_heading", "hud@hdr@found", 304, 700, 68, 20 },
    { "txt_hud_spcounter", "", 304, 720, 68, 20 },
    { "txt_hud_timer_heading", "hud@hdr@time", 740, 740, 80, 20 },
    -- What the timer's box says before any countdown has run (on the first map).
    { "txt_hud_timer", "hud@txt@timer_idle", 740, 698, 80, 26 },
    { "txt_hud_hints_heading", "hud@hdr@hints", 950, 740, 64, 16 },
    { "txt_hud_hints", "", 950, 722, 64, 18 },
    { "txt_hud_specials_title", "hud@hdr@specials", 304, 700, 68, 20 },
    { "txt_hud_specials", "", 304, 720, 68, 20 },
    { "txt_hud_inventory", "", 380, 752, 260, 14 },
    { "txt_hud_statusbar", "", 272, 8, 480, 48 },
    { "txt_BadClickText", "", 412, 300, 200, 60 },
}
-- The counts of the bonuses bought, at the buttons' lower right; the sixth
-- is the specials counter.
for n = 1, 5 do
    local x, y = bonus_place(n)
    texts[#texts + 1] = { "txt_hud_jbbonus" .. n, "", x + 22, y + 18, 18, 18 }
end

-- The pictures that take a press no button took: the strip and every panel
-- on it that is not a button's picture. A press lands on the topmost of them
-- under the pointer; a button's picture above one covers it (its "_pr_" name
-- shields what lies below), so that the button takes that press.
local takes_press = { "hud_pr_strip", "hud_pr_middletxt", "hud_pr_scorebcg", "hud_pr_gem", "hud_pr_righttimebcg",
                      "hud_pr_hintbgshade", "hud_pr_hintdisabled", "hud_pr_hintbg", "hud_pr_coins1", "hud_pr_coins2",
                      "hud_pr_coins3", "hud_pr_gcoin1", "hud_pr_gcoin2", "hud_pr_gcoin3" }
local pressed_here = {}
local activity_stack = {}
for _, name in ipairs(takes_press) do
    pressed_here[name] = true
    activity_stack[#activity_stack + 1] = { item = name, activityType = 2, hitTest = 1 }
end

local textures = {}
local seen = {}
local items = {}
local names = {}
for _, p in ipairs(pictures) do
    if not seen[p[2]] then
        seen[p[2]] = true
        textures[#textures + 1] = { image = p[2], width = sizes[p[2]][1], height = sizes[p[2]][2] }
    end
    -- The open bar's background takes the pointer too: its hover keeps the
    -- bar open, leaving it closes the bar, and a press on it stays in the bar.
    items[#items + 1] = { name = p[1], selectable = (p[1] == "hud_pr_inventorybcg" or pressed_here[p[1]]) or nil,
                          image = { image = p[2], x = p[3], y = p[4] } }
    -- The bar moves with its own animation only; the status bar, at the top
    -- with its words, stays where it is when the strip goes down.
    if not in_bar[p[1]] and p[1] ~= "hud_pr_statusbar" then names[#names + 1] = p[1] end
end
local textItems = {}
for _, t in ipairs(texts) do
    textItems[#textItems + 1] = { name = t[1], text = { text = t[2], x = t[3], y = t[4], width = t[5], height = t[6],
                                                        color = t[7] } }
    if t[1] ~= "txt_hud_statusbar" and t[1] ~= "txt_BadClickText" then names[#names + 1] = t[1] end
end

-- A timeline or a change of one property, paused at its start.
local function animation(name, target, type, duration, keys)
    local entry = { animation_name = name, name = target, type = type, animation_duration = duration,
                    one_shot = true, paused = true }
    for i, key in ipairs(keys) do entry[i] = key end
    return entry
end

local poses = {}
for i, pose in ipairs(slot_pose) do
    local first, last = { time = 0 }, { time = 100 }
    for k, v in pairs(pose[3]) do
        first[k] = v
        last[k] = v
    end
    poses[i] = animation("CaseslotPose" .. i, pose[1], pose[2], 100, { first, last })
    -- Turned about its own centre.
    poses[i].pivotx, poses[i].pivoty = 0, 0
end
local function with_poses(list)
    for _, pose in ipairs(poses) do list[#list + 1] = pose end
    return list
end

return {
    surface_items = {
        Textures = textures,
        Items = items,
    },
    surface_texts = {
        Items = textItems,
    },
    activity_stack = activity_stack,
    surface_items_animations = with_poses({
        -- Progress 0 and 1 show the HUD, 0.5 hides it below the screen; the
        -- middle key stops it there after a hide.
        animation("HudVisibility", names, "position", 1000, {
            { time = 0, x = 0, y = 0 },
            { time = 500, x = 0, y = 120, action_pause = { "HudVisibility" } },
            { time = 1000, x = 0, y = 0 },
        }),
        animation("ShowStatusbar", "hud_pr_statusbar", "transparency", 3500, {
            { time = 0, x = 0 }, { time = 300, x = 1 }, { time = 3000, x = 1 }, { time = 3500, x = 0 },
        }),
        animation("OpenDiary", "hud_pr_diary", "scale", 600, {
            { time = 0, x = 1, y = 1 }, { time = 300, x = 1.3, y = 1.3 }, { time = 600, x = 1, y = 1 },
        }),
        animation("JewelAdded", "hud_pr_gem", "scale", 300, {
            { time = 0, x = 1, y = 1 }, { time = 150, x = 1.4, y = 1.4 }, { time = 300, x = 1, y = 1 },
        }),
        animation("HintGained", "hud_pr_hintbgshade", "scale", 400, {
            { time = 0, x = 1, y = 1 }, { time = 200, x = 1.15, y = 1.15 }, { time = 400, x = 1, y = 1 },
        }),
        -- The controls rest hidden at 0, shown at 0.5 (where the "visible" key
        -- stops them) and hidden again at the end.
        animation("AdvHud", bar_names, "position", 600, {
            { time = 0, x = 0, y = 0 },
            { time = 300, x = 0, y = -180, name = "visible", action_pause = { "AdvHud" } },
            { time = 600, x = 0, y = 0, name = "hidden" },
        }),
        -- The collect list waits below until the message it takes the panel
        -- from has faded out (20 updates, and an update moves an animation by
        -- at most 30 ms), then rises; it goes down at once.
        animation("HoHud", { "hud_rg_hocontainer" }, "position", 1600, {
            { time = 0, x = 0, y = 80 },
            { time = 600, x = 0, y = 80 },
            { time = 800, x = 0, y = 0, name = "visible", action_pause = { "HoHud" } },
            { time = 950, x = 0, y = 80 },
            { time = 1600, x = 0, y = 80, name = "hidden" },
        }),
    }),
    surface_texts_animations = {
        -- The message changes half-way, while the texts are faded out.
        animation("HudChangeMessage", "txt_hud_info", "animation", 400, {
            { time = 0 }, { time = 200, action_run = { "OnSetMessage()" } }, { time = 400 },
        }),
        animation("ShowStatusbartxt", "txt_hud_statusbar", "transparency", 3500, {
            { time = 0, x = 0 }, { time = 300, x = 1 }, { time = 3000, x = 1 }, { time = 3500, x = 0 },
        }),
        animation("BadClickEffect", "txt_BadClickText", "transparency", 1500, {
            { time = 0, x = 0 }, { time = 200, x = 1 }, { time = 1200, x = 1 }, { time = 1500, x = 0 },
        }),
        animation("SpecialAdded", "txt_hud_specials", "animation", 300, { { time = 0 }, { time = 300 } }),
    },
}
