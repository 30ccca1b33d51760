-- The shelf to pick from: its backdrop, two regions over the two jars, the
-- jars (the location's items show them and take their clicks), the tooltip's
-- region and the tooltip itself.
return {
    surface_items = {
        Textures = {
            { image = "pick_background.png", width = 600, height = 400 },
            { image = "pick_region.png", width = 120, height = 160 },
            { image = "pick_jar_seeds.png", width = 120, height = 160 },
            { image = "pick_jar_oil.png", width = 120, height = 160 },
            { image = "pick_tooltip_region.png", width = 400, height = 60 },
        },
        Items = {
            { name = "ho_pick_pr_background", image = { image = "pick_background.png", x = 0, y = 0 } },
            { name = "ho_pick_rg_leftjar", selectable = true, image = { image = "pick_region.png", x = 100, y = 120 } },
            { name = "ho_pick_rg_rightjar", selectable = true, image = { image = "pick_region.png", x = 380, y = 120 } },
            { name = "ho_pick_pr_seeds", selectable = true, image = { image = "pick_jar_seeds.png", x = 100, y = 120 } },
            { name = "ho_pick_pr_oil", selectable = true, image = { image = "pick_jar_oil.png", x = 380, y = 120 } },
            { name = "ho_pick_rg_itemtooltip", image = { image = "pick_tooltip_region.png", x = 100, y = 320 } },
        },
    },
    surface_texts = {
        Items = {
            { name = "txtTooltip", text = { text = "ho_pick@tip@sample_pick", x = 0, y = 0, width = 100, height = 20 } },
        },
    },
}
