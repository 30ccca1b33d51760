-- The sample location: one block holding the area of every sample screen.
-- An area is the item of a screen (3500) or of a zoom-in (3501 to 3508); the
-- items on the screen become its sub-items through "items".
--
-- The room is a hidden-object search: each object to find is a line of the
-- HUD's collect list (1001) whose instances lie in the room (1). The
-- timekeeper holds the room's one round.
--
-- Doors (3000) lead between the screens through "SceneConnections". The
-- room's door to the hall wants the key (1002), put together from the two
-- key pieces of the search and used up on the way through; the hall's door
-- to the map waits for the chapter's end ("Whole_chapter_toggle" in 5000).
-- The gem found in the room goes on the socket of the close-up (5).
local room_objects = { "chest", "vase", "key", "clock", "gem" }
-- Objects with more than one piece in the room.
local room_pieces = { key = 2 }

-- A door's open state on its picture, with its tooltip.
local function door(name, asset, screen, extra)
    local entry = { item = name,
        states = { { state = 3000, want_mouse_over_tooltip = name .. "_tooltip",
                     sets = { { asset = asset, screen = screen } } } } }
    for key, value in pairs(extra or {}) do entry[key] = value end
    return entry
end
-- A door to another place: the pointer on it shows the door mark beside the
-- arrow and the door's tooltip, as a door into a close-up shows its own.
local function walk(name, asset, screen, extra)
    local entry = door(name, asset, screen, extra)
    entry.states[1].want_mouse_over = "door"
    return entry
end

-- A close-up's task done: the win sound and its words (a string-table key) in
-- the HUD's status bar, on the HUD's clock since the close-up may be closing.
-- The delayed call is dropped while a saved game is replayed, so a load that
-- applies the done state again says nothing. The status bar is the game's own
-- HUD's (a HUD without one shows no words).
function SayCloseupDone(key)
    DelayedParametricLuaCall("ShowCloseupDone", key, 1, "hud")
end
function ShowCloseupDone(key)
    PlayActionSound("bp_win", 1)
    if PublishStatusText then PublishStatusText(Localize(key)) end
end

local items = {
    { item = "menu", states = { { state = 3500 } } },
    { item = "sample_hall", states = { { state = 3500 } },
      items = { "sample_hall_to_room", "sample_hall_to_zoom", "sample_hall_to_map", "sample_hall_lever",
                "sample_hall_vase", "sample_hall_painting", "sample_hall_to_shore", "sample_hall_to_talk" } },
    -- Each visit counts once half a second of play has passed there.
    { item = "sample_room", items = { "sample_room_to_hall" }, states = { { state = 3500 } },
      lua_callback_on_enter = [[DelayedLuaCall("sample_room_visits = (sample_room_visits or 0) + 1", 500)]] },
    { item = "sample_zoom", items = { "sample_zoom_socket", "sample_zoom_puzzle" }, states = { { state = 3501 } } },
    -- Where a finished search and a run-out chapter lead; its door leads to
    -- the notebook, whose back button returns to the map.
    { item = "map", items = { "map_notebook" }, states = { { state = 3500 } } },
    { item = "map_notebook", states = { { state = 3000, sets = { { asset = "map_pr_notebook", screen = "map" } } } } },
    { item = "notebook", states = { { state = 3500 } } },
    -- The sample jewel board, a screen of its own.
    { item = "jb_sample", states = { { state = 3500 } } },
    -- The close-up's mini-game is the gem's socket: its Skip button shows
    -- while the socket waits; a skip (5001) plays a tone, says so and sets
    -- the gem for the player; the gem set (the socket in 2) solves it (5000),
    -- which hides the button.
    { item = "sample_zoom_puzzle", skipable = true, states = { { state = 4000 },
      { state = 5001, on_set_state_callback = [[PlayActionSound("minigame_skipped", 1) print("sample_zoom_puzzle skipped")
                                                 if GetLOState("sample_zoom_socket") ~= 2 then
                                                     DelaySetLOState("sample_gem", 1000, 1)
                                                     DelaySetLOState("sample_zoom_socket", 2, 1)
                                                 end]] } } },
    -- The shore scrolls: its shells and floats ride on its layers.
    { item = "sample_shore", items = { "sample_shore_to_hall" }, states = { { state = 3500, paralax = true } } },
    -- The doors between the hall and the shore, named on the pointer as the other doors are (the
    -- shore, a parallax screen, takes no pointer moves: its doors carry plaques with their names).
    walk("sample_hall_to_shore", "hall_pr_door_shore", "sample_hall"),
    walk("sample_shore_to_hall", "shore_pr_door_hall", "sample_shore"),
    -- The opening cut-scene goes on by itself to the chapter's title, which
    -- gives way to the map after five seconds.
    { item = "cutscene1", states = { { state = 3500 } } },
    { item = "sample_chapter", states = { { state = 3500 } },
      lua_callback_on_enter = [[DelayedLuaCall("PrecacheAndSwitchTo('map')", 5000)]] },
    -- The talk in the hall ("EnterZoomin(1, 'sample_talk')" on the hall) and
    -- the pick screen, each a zoom-in. The talk goes on where it was left; a
    -- line cut short there is said again.
    { item = "sample_talk", states = { { state = 3502 } }, lua_callback_on_enter = [[GiveBackCutTalkLines()]] },
    -- The shelf's two jars take clicks: the seeds only say so, the oil is
    -- taken (its jar goes) and the shelf closes once its words are read (they
    -- go with the shelf).
    { item = "sample_pick", items = { "sample_pick_seeds", "sample_pick_oil" }, states = { { state = 3503 } },
      lua_callback_on_enter = [[SetVSEnabled('ho_pick_rg_leftjar', 3, 1) SetVSEnabled('ho_pick_rg_rightjar', 3, 1)]] },
    { item = "sample_pick_seeds",
      states = { { state = 6002, sets = { { asset = "ho_pick_pr_seeds", screen = "sample_pick" } } } } },
    { item = "sample_pick_oil",
      states = { { state = 2000, sets = { { asset = "ho_pick_pr_oil", screen = "sample_pick" } },
                   callback = [[PublishStatusText(Localize('sample_pick_oil_taken')) SetLOState('sample_pick_oil', 2001) DelayCloseZoomin(3, 3000)]] },
                 { state = 2001 } } },
    { item = "strategy_guide", states = { { state = 3500 } } },
    -- The room's round done opens the notebook's first page.
    { item = "sample_room_timekeeper", items = { "sample_room" }, states = { { state = 4001 },
      { state = 5000, on_set_state_callback = [[SetNotebookSectionAvailable("1_room")]] } } },
    { item = "Whole_chapter_toggle", states = { { state = 4002 }, { state = 5000 } } },

    walk("sample_room_to_hall", "room_pr_door", "sample_room", { items = { "sample_key" } }),
    walk("sample_hall_to_room", "hall_pr_door_room", "sample_hall"),
    door("sample_hall_to_zoom", "hall_pr_cabinet", "sample_hall"),
    walk("sample_hall_to_map", "hall_pr_door_map", "sample_hall"),
    -- The lamp opens the talk in the hall; once all is told (3001) it only
    -- says so.
    door("sample_hall_to_talk", "hall_pr_lamp", "sample_hall"),

    -- The inventory: the key from the search's two key pieces (its badge
    -- reads "1/2" after the first), the gem from its one piece.
    { item = "sample_key", items = { "sample_room_key" }, states = { { state = 1002 } } },
    { item = "sample_gem", items = { "sample_room_gem" }, states = { { state = 1002 } } },
    -- The socket of the close-up takes the gem, shows it set and says so;
    -- that solves the close-up's mini-game.
    { item = "sample_zoom_socket", items = { "sample_gem" },
      states = { { state = 5, sets = { { asset = "zoom_pr_socket", screen = "sample_zoom" } } },
                 { state = 2, sets = { { asset = "zoom_pr_gem", screen = "sample_zoom" } },
                   on_set_state_callback = [[DelaySetLOState("sample_zoom_puzzle", 5000, 1) SayCloseupDone("sample_zoom_gem_set")]] } } },

    -- The hall's lever slides along the floor and snaps to one of three
    -- points; the hand and the tooltip over it say that it is dragged (a
    -- click alone leaves it where it stands).
    { item = "sample_hall_lever", horizontal_movement = true,
      path = { { x = 250, y = 600 }, { x = 350, y = 600 }, { x = 450, y = 600 } },
      states = { { state = 2501, primary_mouse_over = "hand", want_mouse_over_tooltip = "sample_hall_lever_tooltip",
                   sets = { { asset = "hall_pr_lever", screen = "sample_hall" } } },
                 { state = 2502, primary_mouse_over = "hand", want_mouse_over_tooltip = "sample_hall_lever_tooltip",
                   sets = { { asset = "hall_pr_lever", screen = "sample_hall" } } },
                 { state = 2503, primary_mouse_over = "hand", want_mouse_over_tooltip = "sample_hall_lever_tooltip",
                   sets = { { asset = "hall_pr_lever", screen = "sample_hall" } } } } },
    -- The vase rings when clicked, then falls apart.
    { item = "sample_hall_vase",
      states = { { state = 2000, sets = { { asset = "hall_pr_vase", screen = "sample_hall" } },
                   callback = [[DelayedLuaCall("SetLOState('sample_hall_vase', 2001)", 300)]] },
                 { state = 2001, sets = { { asset = "hall_pr_vase_broken", screen = "sample_hall" } } } } },
    -- The painting is only looked at: its text shows in the HUD's status bar.
    { item = "sample_hall_painting",
      states = { { state = 6002, sets = { { asset = "hall_pr_painting", screen = "sample_hall" } } } } },
    -- The puzzles: their screens, and the toggles a solved pipes board sets.
    { item = "pipes_sample", states = { { state = 3500 } } },
    { item = "jigsaw_sample", states = { { state = 3500 } } },
    { item = "pipes_sample_toggle", states = { { state = 4001 }, { state = 5000 } } },
    { item = "pipes_sample_minigame", states = { { state = 4001 }, { state = 5000 } } },
    -- The sample jewel board's end (5000 once won) and its attempts after
    -- boards without moves (4003 is the last).
    { item = "jb_sample_minigame", states = { { state = 4001 }, { state = 5000 } } },
    { item = "jb_sample_attempt", states = { { state = 4001 }, { state = 4002 }, { state = 4003 } } },
    -- The token and atom boards, the similarity and code-lock close-ups, and
    -- the items their ends set.
    { item = "tokens_sample", states = { { state = 3500 } } },
    { item = "atoms_sample", states = { { state = 3500 } } },
    { item = "similarity_sample", states = { { state = 3501 } } },
    { item = "codelock_sample", states = { { state = 3501 } } },
    { item = "tokens_sample_toggle", states = { { state = 4001 }, { state = 5000 } } },
    { item = "tokens_sample_minigame", states = { { state = 4001 }, { state = 5000 } } },
    -- The pairs sorted and the lock opened say so.
    { item = "e1chapter2end", states = { { state = 4001 },
      { state = 5000, on_set_state_callback = [[SayCloseupDone("similarity_sorted")]] } } },
    { item = "fisuspectnamevic1", states = { { state = 4001 },
      { state = 1004, on_set_state_callback = [[SayCloseupDone("codelock_opened")]] } } },
    -- The guide's hints in the hall and the room show once: their start spends
    -- these (see the screens' tooltips.lua).
    { item = "sample_hall_hint", states = { { state = 4001 }, { state = 5000 } } },
    { item = "sample_room_hint", states = { { state = 4001 }, { state = 5000 } } },
}
local function item_named(name)
    for _, item in ipairs(items) do
        if item.item == name then return item end
    end
end

-- The talk's four lines, each told once (see its tooltips.lua): a line's
-- toggle is spent as it starts, its "told" toggle once it has shown its time.
for line = 1, 4 do
    table.insert(items, { item = "sample_talk_line" .. line, states = { { state = 4001 }, { state = 5000 } } })
    table.insert(items, { item = "sample_talk_told" .. line, states = { { state = 4001 }, { state = 5000 } } })
end
-- A second after the last line is told, the talk closes by itself and the
-- lamp has nothing more to tell. The call waits unsaved: a talk opened with
-- every line told (the game ended or the talk closed in that second) ends
-- the same way.
local talk_done = [[if ZoominActive('sample_talk') then CloseZoomin(3) end SetLOState('sample_hall_to_talk', 3001)]]
items[#items].states[2].on_set_state_callback = 'DelayedLuaCall("' .. talk_done .. '", 1000)'

-- The last line started, when not told, was cut short: its toggle comes
-- back, so the talk, open again, says it before it goes on. The lines go one
-- after another, so one with a later line started was told (a save from
-- before the "told" toggles has none).
function GiveBackCutTalkLines()
    if GetLOState("sample_talk_told4") == 5000 then
        DelayedLuaCall(talk_done, 1000)
        return
    end
    for line = 1, 4 do
        local later = line < 4 and GetLOState("sample_talk_line" .. (line + 1)) == 5000
        if not later and GetLOState("sample_talk_line" .. line) == 5000
            and GetLOState("sample_talk_told" .. line) ~= 5000 then
            SetLOState("sample_talk_line" .. line, 4001)
        end
    end
end
table.insert(item_named("sample_hall_to_talk").states, { state = 3001,
    sets = { { asset = "hall_pr_lamp", screen = "sample_hall" } },
    callback = [[if PublishStatusText then PublishStatusText(Localize("sample_talk_told")) end]] })

-- The shore's six shells to pick and its two floats to click.
local shore = item_named("sample_shore")
for index = 1, 6 do
    local name = "sample_shore_shell" .. index
    table.insert(items, { item = name, states = { { state = 1, sets = { { asset = "shore_pr_shell" .. index, screen = "sample_shore" } } } } })
    table.insert(shore.items, name)
end
for _, float in ipairs({ "buoy", "boat" }) do
    local name = "sample_shore_" .. float
    table.insert(items, { item = name, states = { { state = 2000, sets = { { asset = "shore_pr_" .. float, screen = "sample_shore" } } } } })
    table.insert(shore.items, name)
end
-- The boat takes the player out to the jewel board.
item_named("sample_shore_boat").states[1].callback = [[PrecacheAndSwitchTo('jb_sample')]]

for _, object in ipairs(room_objects) do
    local name = "sample_room_" .. object
    local line = { item = name, items = {}, states = { { state = 1001 } } }
    table.insert(items, line)
    table.insert(items[3].items, name)
    for piece = 1, room_pieces[object] or 1 do
        local instance_name = name .. "_" .. piece
        local asset = "room_pr_" .. object .. (piece > 1 and "_" .. piece or "")
        local instance = { state = 1, sets = { { asset = asset, screen = "sample_room" } } }
        if object == "clock" then
            -- The clock hums while it hangs on the wall.
            instance.looped_sound = "sample_hum"
            instance.sound_volume = 0.6
        end
        table.insert(line.items, instance_name)
        table.insert(items, { item = instance_name, interesting = object == "key", states = { instance } })
        table.insert(items[3].items, instance_name)
    end
end

-- The chapter's scrolling puzzle: its twenty-four objects ride on its
-- layers; its door, which leads nowhere, starts the run and the area's
-- entry prepares it. The shore has a door to it.
local sp_items = { "sp_shore_start" }
for index = 1, 24 do
    local name = "sp_shore_object" .. index
    table.insert(items, { item = name, states = { { state = 1, sets = { { asset = "sp_pr_object" .. index, screen = "sp_shore" } } } } })
    table.insert(sp_items, name)
end
table.insert(items, { item = "sp_shore", items = sp_items, states = { { state = 3500, paralax = true } },
                      lua_callback_on_enter = [[ResetParalax()]] })
table.insert(items, { item = "sp_shore_start", states = { { state = 3000, sets = { { asset = "sp_pr_door", screen = "sp_shore" } },
                                                            callback = [[StartScrollingPuzzle()]] } } })
table.insert(items, { item = "sp_shore_startplacement", states = { { state = 4001 }, { state = 5 } } })
table.insert(items, { item = "sp_shore_placing", states = { { state = 4001 }, { state = 1004 } } })
table.insert(items, walk("sample_shore_to_sp", "shore_pr_door_sp", "sample_shore"))
table.insert(shore.items, "sample_shore_to_sp")

-- The hall's signs lead to the puzzles and the board, screens or close-ups;
-- each end marks its item done ("_toggle", "_minigame" or the close-up's own)
-- and comes back to the hall (the atom board's end goes to the map). Their
-- names are written on them: no sparkles point them out over the writing.
local hall = item_named("sample_hall")
local hall_signs = { pipes = "pipes_sample", jigsaw = "jigsaw_sample", board = "jb_sample",
                     tokens = "tokens_sample", atoms = "atoms_sample", pairs = "similarity_sample",
                     lock = "codelock_sample", shelf = "sample_pick" }
-- The board's and the close-ups' signs mark themselves as such; the others lead to places.
local hall_zooms = { board = true, pairs = true, lock = true, shelf = true }
for _, sign in ipairs({ "pipes", "jigsaw", "board", "tokens", "atoms", "pairs", "lock", "shelf" }) do
    local name = "sample_hall_to_" .. hall_signs[sign]
    local exit = hall_zooms[sign] and door or walk
    table.insert(items, exit(name, "hall_pr_sign_" .. sign, "sample_hall", { interesting = false }))
    table.insert(hall.items, name)
end
-- A way back from a puzzle leads to the area it came from only while that
-- area has a use pending (a placement in 5), else to the map: this placement,
-- with nothing to show and nothing it takes, keeps one pending in the hall, so
-- that the puzzles' and the board's ends come back here.
table.insert(items, { item = "sample_hall_way_back", states = { { state = 5 } } })
table.insert(hall.items, "sample_hall_way_back")
-- The jigsaw and the atoms have no end item of their own: their end scripts
-- set these.
table.insert(items, { item = "jigsaw_sample_toggle", states = { { state = 4001 }, { state = 5000 } } })
table.insert(items, { item = "atoms_sample_toggle", states = { { state = 4001 }, { state = 5000 } } })

-- The hall's own round: a candle, a book and a coin, each a line of the
-- collect list with its one instance.
table.insert(items, { item = "sample_hall_timekeeper", items = { "sample_hall" }, states = { { state = 4001 },
    { state = 5000, on_set_state_callback = [[SetNotebookSectionAvailable("2_hall")]] } } })
local hall_objects = { "candle", "book", "coin" }
for _, object in ipairs(hall_objects) do
    local name = "sample_hall_" .. object
    table.insert(items, { item = name, items = { name .. "_1" }, states = { { state = 1001 } } })
    table.insert(items, { item = name .. "_1", states = { { state = 1, sets = { { asset = "hall_pr_" .. object, screen = "sample_hall" } } } } })
    table.insert(hall.items, name)
    table.insert(hall.items, name .. "_1")
end

-- A round is done once every line of it is collected (1000), as its last
-- instance is picked (3): its timekeeper goes to 5000; with both rounds done
-- the chapter is ("Whole_chapter_toggle" to 5000), which opens the doors to
-- the map and to the scrolling puzzle.
local rounds = { sample_room = room_objects, sample_hall = hall_objects }
for area, objects in pairs(rounds) do
    local found = {}
    for _, object in ipairs(objects) do
        table.insert(found, string.format("GetLOState(%q) == 1000", area .. "_" .. object))
    end
    local check = string.format("if %s then SetLOState(%q, 5000) end ", table.concat(found, " and "), area .. "_timekeeper") ..
        "if GetLOState('sample_room_timekeeper') == 5000 and GetLOState('sample_hall_timekeeper') == 5000 " ..
        "and GetLOState('Whole_chapter_toggle') ~= 5000 then SetLOState('Whole_chapter_toggle', 5000) end"
    for _, object in ipairs(objects) do
        for _, instance in ipairs(item_named(area .. "_" .. object).items) do
            table.insert(item_named(instance).states, { state = 3, on_set_state_callback = check })
        end
    end
end

-- The room's key hints (see its tooltips.lua): a piece found spends its own
-- hint and, while the other piece still lies, gives the room's hint back.
for number, piece in ipairs({ "floor", "top" }) do
    table.insert(items, { item = "sample_room_hint_" .. piece, states = { { state = 4001 }, { state = 5000 } } })
    local other = 3 - number
    for _, state in ipairs(item_named("sample_room_key_" .. number).states) do
        if state.state == 3 then
            state.on_set_state_callback = state.on_set_state_callback ..
                string.format(" SetLOState('sample_room_hint_%s', 5000) if GetLOState('sample_room_key_%d') == 1 then" ..
                              " SetLOState('sample_room_hint', 4001) end", piece, other)
        end
    end
end

-- The chapter's three jewel-board shards (the HUD counts them: "Shards"): in
-- the room, in the hall and in its cabinet. A place with its shard still
-- lying is not searched through.
for number, place in ipairs({ { "sample_room", "room" }, { "sample_hall", "hall" }, { "sample_zoom", "zoom" } }) do
    local name = place[1] .. "_jbshard" .. number
    table.insert(items, { item = name, states = { { state = 1,
        sets = { { asset = place[2] .. "_pr_jbshard", screen = place[1] } } } } })
    table.insert(item_named(place[1]).items, name)
end

-- The map's toggle stands beside the chapter's.
table.insert(items, { item = "Whole_map_toggle", states = { { state = 4001 }, { state = 5000 } } })
-- The room's status hint shows once: its start spends this.
table.insert(items, { item = "sample_room_status_hint", states = { { state = 4001 }, { state = 5000 } } })

-- The bonus menu's first puzzle and board, open once the game is complete:
-- the sample pipes and board under their own names. Their ends lead back to
-- the menu, which opens the bonus menu again; they unlock nothing further.
table.insert(items, { item = "bp_pipes2", states = { { state = 3500 } } })
table.insert(items, { item = "bp_pipes2_toggle", states = { { state = 4001 }, { state = 5000 } } })
table.insert(items, { item = "bp_pipes2_minigame", states = { { state = 4001 }, { state = 5000 } } })
table.insert(items, { item = "jb_bonus1", states = { { state = 3500 } } })
table.insert(items, { item = "jb_bonus1_minigame", states = { { state = 4001 }, { state = 5000 } } })
table.insert(items, { item = "jb_bonus1_attempt", states = { { state = 4001 }, { state = 4002 }, { state = 4003 } } })

return {
    {
        LogicalItems = items,
        SceneConnections = {
            { from = "sample_room_to_hall", to = "sample_hall" },
            -- Back from the hall: the room comes in from its door.
            { from = "sample_hall_to_room", to = "sample_room", backward = true },
            { from = "sample_hall_to_zoom", to = "sample_zoom" },
            { from = "sample_hall_to_map", to = "map" },
            { from = "map_notebook", to = "notebook" },
            { from = "sample_hall_to_shore", to = "sample_shore" },
            { from = "sample_shore_to_hall", to = "sample_hall" },
            { from = "sample_hall_to_talk", to = "sample_talk" },
            { from = "sample_shore_to_sp", to = "sp_shore" },
            { from = "sample_hall_to_pipes_sample", to = "pipes_sample" },
            { from = "sample_hall_to_jigsaw_sample", to = "jigsaw_sample" },
            { from = "sample_hall_to_jb_sample", to = "jb_sample" },
            { from = "sample_hall_to_tokens_sample", to = "tokens_sample" },
            { from = "sample_hall_to_atoms_sample", to = "atoms_sample" },
            { from = "sample_hall_to_similarity_sample", to = "similarity_sample" },
            { from = "sample_hall_to_codelock_sample", to = "codelock_sample" },
            { from = "sample_hall_to_sample_pick", to = "sample_pick" },
        },
        -- Looped sounds by screen: the hum is loud in the room, faint in the
        -- hall next door and silent elsewhere.
        SoundDistances = {
            { sound_name = "sample_hum",
              areas = { { area_name = "sample_room", sound_volume = 1.0 },
                        { area_name = "sample_hall", sound_volume = 0.3 } } },
        },
    },
}
