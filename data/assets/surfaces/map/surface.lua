-- The map screen: its picture, the prototypes of a location's marker (the
-- map clones them for each marker, so they sit off to the side where they
-- are laid out relative to the marker picture), the region of each sample
-- location's marker, the chapter path in two pieces, and the door to the
-- notebook.
local function at(name, image, x, y)
    return { name = name, image = { image = image, x = x, y = y } }
end
-- A marker takes the pointer anywhere in its picture's rectangle.
local function marker(name, image, x, y)
    return { name = name, image = { image = image, x = x, y = y, alpha_treshold = 0 } }
end

return {
    surface_items = {
        Textures = {
            { image = "map_background.png", width = 1024, height = 768 },
            { image = "map_ico.png", width = 48, height = 48 },
            { image = "map_icozoom.png", width = 64, height = 64 },
            { image = "map_icobp.png", width = 16, height = 16 },
            { image = "map_icojb.png", width = 16, height = 16 },
            { image = "map_icosp.png", width = 16, height = 16 },
            { image = "map_icobpmo.png", width = 20, height = 20 },
            { image = "map_icojbmo.png", width = 20, height = 20 },
            { image = "map_icospmo.png", width = 20, height = 20 },
            { image = "map_iconuse.png", width = 20, height = 20 },
            { image = "map_iconjbshard.png", width = 20, height = 20 },
            { image = "map_point.png", width = 48, height = 48 },
            { image = "map_path1.png", width = 160, height = 70 },
            { image = "map_path2.png", width = 160, height = 70 },
            { image = "map_notebook.png", width = 80, height = 60 },
        },
        Items = {
            at("map_pr_background", "map_background.png", 0, 0),
            at("map_ef_pathchapter1", "map_path1.png", 430, 300),
            at("map_ef_pathchapter2", "map_path2.png", 560, 360),
            -- The door to the notebook.
            at("map_pr_notebook", "map_notebook.png", 920, 20),
            -- The marker pictures, both centred on (124, 124).
            marker("map_ef_ico", "map_ico.png", 100, 100),
            marker("map_ef_icozoom", "map_icozoom.png", 92, 92),
            -- A small icon shows at the marker's centre plus (marker's centre
            -- - its own centre): these sit mirrored about the marker.
            marker("map_ef_icobp", "map_icobp.png", 138, 138),
            marker("map_ef_icojb", "map_icojb.png", 116, 144),
            marker("map_ef_icosp", "map_icosp.png", 94, 138),
            marker("map_ef_icobpmo", "map_icobpmo.png", 144, 144),
            marker("map_ef_icojbmo", "map_icojbmo.png", 114, 152),
            marker("map_ef_icospmo", "map_icospmo.png", 84, 144),
            marker("map_pr_iconuse", "map_iconuse.png", 84, 84),
            marker("map_pr_iconjbshard", "map_iconjbshard.png", 144, 84),
            -- Where each location's marker stands: "map_rg_point" and the
            -- area's name without its underscores.
            at("map_rg_pointsamplehall", "map_point.png", 276, 276),
            at("map_rg_pointsampleroom", "map_point.png", 706, 441),
        },
    },
    surface_texts = {
        Items = {
            { name = "txtMapHO", text = { text = "", x = 109, y = 109, width = 30, height = 30 } },
            { name = "txtMapBP", text = { text = "", x = 0, y = 0, width = 30, height = 30 } },
            { name = "txtMapJB", text = { text = "", x = 0, y = 0, width = 30, height = 30 } },
            { name = "txtMapSP", text = { text = "", x = 0, y = 0, width = 30, height = 30 } },
        },
    },
}
