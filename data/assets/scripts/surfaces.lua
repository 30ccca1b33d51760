-- Every surface of the game by name, with its definition script. Each
-- definition lies in the surface's own folder, beside its data.
Surfaces = {
    { name = "sample_hall", script = "surfaces/sample_hall/definition.lua" },
    { name = "sample_room", script = "surfaces/sample_room/definition.lua" },
    { name = "sample_zoom", script = "surfaces/sample_zoom/definition.lua" },
    { name = "sample_shore", script = "surfaces/sample_shore/definition.lua" },
    { name = "hud", script = "surfaces/hud/definition.lua" },
    { name = "dialogue", script = "surfaces/dialogue/definition.lua" },
    { name = "no_zoom", script = "surfaces/no_zoom/definition.lua" },
    { name = "menu", script = "surfaces/menu/definition.lua" },
    { name = "pause", script = "surfaces/pause/definition.lua" },
    { name = "map", script = "surfaces/map/definition.lua" },
    { name = "cutscene1", script = "surfaces/cutscene1/definition.lua" },
    { name = "pipes_sample", script = "surfaces/pipes_sample/definition.lua" },
    { name = "jigsaw_sample", script = "surfaces/jigsaw_sample/definition.lua" },
}
