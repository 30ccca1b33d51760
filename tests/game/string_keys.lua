-- Every string-table key the sample data names must be in strings.xml: the
-- game shows "#####" for a missing one. Walks the data's scripts (surfaces,
-- dialogs, scripts), the location table and the surface list, and the game's
-- own sources for the fixed keys they localize. A notebook page a place opens
-- must have the map's name of that place in the notebook's index.
--   luajit string_keys.lua ASSETS SOURCES
local assets, sources = arg[1], arg[2]
assert(assets and sources, "usage: string_keys.lua ASSETS SOURCES")

local function read(path)
    local file = assert(io.open(path, "rb"), "cannot read " .. path)
    local text = file:read("*a")
    file:close()
    return text
end

local function files_under(root, pattern)
    local list = {}
    local pipe = assert(io.popen(string.format("find %q -type f -name %q | sort", root, pattern)))
    for line in pipe:lines() do table.insert(list, line) end
    pipe:close()
    return list
end

-- The table's labels: the first cell of each row; and their texts.
local known, texts = {}, {}
for label in read(assets .. "/strings.xml"):gmatch('<Row><Cell><Data ss:Type="String">(.-)</Data>') do
    known[label] = true
end
for label, text in read(assets .. "/strings.xml"):gmatch(
        '<Row><Cell><Data ss:Type="String">(.-)</Data></Cell><Cell><Data ss:Type="String">(.-)</Data>') do
    texts[label] = text
end

local wanted, order = {}, {}
local function want(key, where)
    if not wanted[key] then
        wanted[key] = where
        table.insert(order, key)
    end
end

-- Literals the readers localize: key-shaped strings anywhere, a text item's
-- text (also through the dialog layouts' helper text(name, key, ...)),
-- tooltips, guide texts, what scripts localize, and the HUD messages scripts set by name. A literal
-- with ".." after it is only the start of a key made at run time.
local key_shape = "^[%w_]+@[%w_]+@[%w_]+$"
local fields = { "text", "want_mouse_over_tooltip", "tooltip", "TextualValue", "heading", "label" }
local function literals(source, before, quote)
    local found = {}
    for literal, after in source:gmatch(before .. quote .. "([^" .. quote .. "\n]*)" .. quote .. "()") do
        if not source:find("^%s*%.%.", after) then table.insert(found, literal) end
    end
    return found
end
for _, path in ipairs(files_under(assets, "*.lua")) do
    local source = read(path)
    local where = path:sub(#assets + 2)
    for _, quote in ipairs({ '"', "'" }) do
        for _, literal in ipairs(literals(source, "", quote)) do
            if literal:match(key_shape) then want(literal, where) end
        end
        local named = { "[^%w_]text%(%s*" .. quote .. "[^" .. quote .. "]*" .. quote .. "%s*,%s*" }
        table.insert(named, "Localize%(%s*")
        for _, field in ipairs(fields) do table.insert(named, "[^%w_]" .. field .. "%s*=%s*") end
        for _, before in ipairs(named) do
            for _, literal in ipairs(literals(source, before, quote)) do
                if literal ~= "" then want(literal, where) end
            end
        end
        for _, name in ipairs(literals(source, "SetMessage%(%s*", quote)) do want("hud@msg@" .. name, where) end
    end
end

-- The location table: what each kind of logical item shows.
local function load_table(path)
    local chunk = assert(loadfile(path))
    local env = setmetatable({}, { __index = _G })
    setfenv(chunk, env)
    return chunk(), env
end

local locations = load_table(assets .. "/scripts/locations.lua")
for _, block in ipairs(locations) do
    for _, item in ipairs(block.LogicalItems or {}) do
        local name, where = item.item, "scripts/locations.lua: " .. item.item
        for _, state in ipairs(item.states or {}) do
            local shown = state.sets and #state.sets > 0
            if state.state == 1001 then want(name, where) end                      -- a collect-list line
            if state.state == 1002 then want("global@tlp@" .. name, where) end     -- an inventory entry
            if shown and (state.state == 5 or state.state == 6002) then
                want(name .. "_placement", where)                                 -- clicked without its object
            end
            if shown and state.state == 3000 then
                want(name .. "_tooltip", where)                                   -- a door's tooltip
                if item.items and #item.items > 0 then want(name .. "_inventory", where) end
            end
        end
    end
end

-- The map names each location of the chapters it marks.
local _, chapters = load_table(assets .. "/scripts/game_locations.lua")
for _, location in ipairs(chapters.game_locations[1]) do
    want("map_node_" .. location, "scripts/game_locations.lua")
end

-- Screens by kind: a puzzle or a board says what to do in the HUD's message
-- (its own info window opens only for the names of the game's location
-- table); a scrolling puzzle names its intro and its evaluation.
local puzzles = { pipe_surface = true, puzzle_surface = true, token_surface = true,
                  atom_sliding_surface = true, jewelboard_surface = true }
local _, surfaces = load_table(assets .. "/scripts/surfaces.lua")
for _, surface in ipairs(surfaces.Surfaces) do
    local kind = read(assets .. "/" .. surface.script):match('SurfaceType%s*=%s*"([%w_]+)"')
    local where = surface.script
    if puzzles[kind] then
        want("hud@msg@" .. surface.name, where)
    elseif kind == "scrolling_puzzle_surface" then
        for _, form in ipairs({ "scrolling_puzzle_title@dlc@%s", "scrolling_puzzle_text@dlc@%s",
                                "scrolling_puzzle_%s", "scrolling_puzzle_%s_picked_object" }) do
            want(form:format(surface.name), where)
        end
    end
end

-- The fixed keys the game's code localizes.
for _, pattern in ipairs({ "*.cpp", "*.h" }) do
    for _, path in ipairs(files_under(sources, pattern)) do
        for literal in read(path):gmatch('Localize%(%s*"([^"]+)"') do
            want(literal, path:sub(#sources + 2))
        end
    end
end

local missing = 0
for _, key in ipairs(order) do
    if not known[key] then
        missing = missing + 1
        print(string.format("missing string '%s' (named by %s)", key, wanted[key]))
    end
end
print(string.format("%d keys named, %d missing", #order, missing))

-- A notebook page that a place opens ("SetNotebookSectionAvailable('<page>_<place>')")
-- is listed in the index under the name the map gives that place.
local misnamed = 0
local notebook_path = assets .. "/scripts/surfaces/notebook_surface.lua"
if io.open(notebook_path, "rb") then
    local _, notebook = load_table(notebook_path)
    local pages = notebook.surface and notebook.surface.notebook_pages or {}
    local source = read(assets .. "/scripts/locations.lua")
    for page, place in source:gmatch("SetNotebookSectionAvailable%(%s*[\"'](%d+)_([%w_]+)[\"']") do
        local heading = (pages[tonumber(page)] or {}).heading
        for _, location in ipairs(chapters.game_locations[1]) do
            local map_name = texts["map_node_" .. location]
            if (location == place or location:sub(-#place - 1) == "_" .. place) and heading and texts[heading]
                and map_name and texts[heading] ~= map_name then
                misnamed = misnamed + 1
                print(string.format("notebook page %s of '%s' is '%s' in the index, '%s' on the map",
                                    page, location, texts[heading], map_name))
            end
        end
    end
end
os.exit((missing == 0 and misnamed == 0) and 0 or 1)
