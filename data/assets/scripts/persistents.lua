-- What the game keeps loaded for its whole run: item managers any screen can
-- clone sets from (by "reference"), and the game cursor's pictures, classes
-- and secondary cursors.
PersistentAssets = {
    -- The location's blocks of logical items.
    global_lua_table = dofile("scripts/locations.lua"),

    ManagerMap = {
        -- Spelled so: the HUD asks for it by this name.
        {
            name = "auxilary",
            directory = "",
            items = {
                Textures = {
                    { image = "icons/images/aux_jbshard.png", width = 32, height = 32 },
                    { image = "icons/images/aux_bag.png", width = 64, height = 64 },
                    { image = "icons/images/aux_polaroid.png", width = 64, height = 76 },
                    { image = "icons/images/aux_holder.png", width = 48, height = 48 },
                    { image = "icons/images/aux_inventorycounter.png", width = 72, height = 29 },
                },
                Items = {
                    -- A jewel-board shard, which each place of the chapter hides a copy of.
                    { name = "aux_pr_jbshard", selectable = true,
                      image = { image = "icons/images/aux_jbshard.png", x = 0, y = 0 } },
                    -- An inventory icon of type 2 or 3 is the group's sets drawn
                    -- over their area, the item's picture in place of the holder.
                    { name = "auxilary_pr_bag", image = { image = "icons/images/aux_bag.png", x = 0, y = 0 } },
                    { name = "auxilary_rg_bagarea", image = { image = "icons/images/aux_bag.png", x = 0, y = 0 } },
                    { name = "auxilary_pr_bagholder", image = { image = "icons/images/aux_holder.png", x = 8, y = 12 } },
                    { name = "auxilary_pr_polaroid", image = { image = "icons/images/aux_polaroid.png", x = 0, y = 0 } },
                    { name = "auxilary_rg_polaroidarea",
                      image = { image = "icons/images/aux_polaroid.png", x = 0, y = 0 } },
                    { name = "auxilary_pr_polaroidholder",
                      image = { image = "icons/images/aux_holder.png", x = 8, y = 6 } },
                    -- The badge under an item's "found/total".
                    { name = "auxilary_pr_inventorycounter",
                      image = { image = "icons/images/aux_inventorycounter.png", x = 0, y = 0 } },
                },
            },
        },
    },

    cursor_items_directory = "cursors/",
    cursor_items = {
        Textures = {
            { image = "arrow.png", width = 32, height = 32 },
            { image = "hand.png", width = 32, height = 32 },
            { image = "look.png", width = 16, height = 16 },
            { image = "board.png", width = 16, height = 16 },
            { image = "zoomin.png", width = 16, height = 16 },
            { image = "flavourspot.png", width = 16, height = 16 },
            { image = "door.png", width = 16, height = 16 },
            { image = "use.png", width = 16, height = 16 },
            { image = "hotspot.png", width = 16, height = 16 },
            { image = "tooltip_ground.png", width = 8, height = 8 },
            { image = "tooltip_edge.png", width = 4, height = 4 },
            { image = "tweezer.png", width = 32, height = 32 },
            { image = "tweezer_drag.png", width = 32, height = 32 },
            { image = "jbbonus1.png", width = 16, height = 16 },
            { image = "jbbonus2.png", width = 16, height = 16 },
            { image = "jbbonus3.png", width = 16, height = 16 },
            { image = "jbbonus4.png", width = 16, height = 16 },
            { image = "jbbonus5.png", width = 16, height = 16 },
            { image = "jbbonus6.png", width = 16, height = 16 },
        },
        Items = {
            { name = "cursors_pr_default", image = { image = "arrow.png", x = 0, y = 0 } },
            { name = "cursors_pr_hand", image = { image = "hand.png", x = 0, y = 0 } },
            { name = "cursors_pr_look", image = { image = "look.png", x = 0, y = 0 } },
            { name = "cursors_pr_board", image = { image = "board.png", x = 0, y = 0 } },
            { name = "cursors_pr_zoomin", image = { image = "zoomin.png", x = 0, y = 0 } },
            { name = "cursors_pr_flavourspot", image = { image = "flavourspot.png", x = 0, y = 0 } },
            { name = "cursors_pr_door", image = { image = "door.png", x = 0, y = 0 } },
            { name = "cursors_pr_use", image = { image = "use.png", x = 0, y = 0 } },
            { name = "cursors_pr_hotspot", image = { image = "hotspot.png", x = 0, y = 0 } },
            -- The tooltip's ground and its edge, tiled under and round its words.
            { name = "cursors_pr_tooltipground", image = { image = "tooltip_ground.png", x = 0, y = 0 } },
            { name = "cursors_pr_tooltipedge", image = { image = "tooltip_edge.png", x = 0, y = 0 } },
            { name = "cursors_pr_tweezer", image = { image = "tweezer.png", x = 0, y = 0 } },
            { name = "cursors_pr_tweezer_drag", image = { image = "tweezer_drag.png", x = 0, y = 0 } },
            { name = "cursors_pr_jbbonus1", image = { image = "jbbonus1.png", x = 0, y = 0 } },
            { name = "cursors_pr_jbbonus2", image = { image = "jbbonus2.png", x = 0, y = 0 } },
            { name = "cursors_pr_jbbonus3", image = { image = "jbbonus3.png", x = 0, y = 0 } },
            { name = "cursors_pr_jbbonus4", image = { image = "jbbonus4.png", x = 0, y = 0 } },
            { name = "cursors_pr_jbbonus5", image = { image = "jbbonus5.png", x = 0, y = 0 } },
            { name = "cursors_pr_jbbonus6", image = { image = "jbbonus6.png", x = 0, y = 0 } },
        },
    },
    cursor_items_texts = {
        Items = {
            { name = "cursors_pr_tooltip", text = { text = "", x = 0, y = 0, width = 240, height = 40 } },
        },
    },
    -- The hand grows in once when it is selected.
    cursor_items_animations = {
        { name = "cursors_pr_hand", type = "scale", animation_duration = 200, one_shot = true,
          { time = 0, x = 0.6, y = 0.6 }, { time = 200, x = 1, y = 1 } },
    },

    cursors = {
        {
            family_name = "default",
            -- The scene's objects mark themselves beside the arrow: a door to a jewel board
            -- ("board"), into a close-up ("zoomin") or to another place ("door"), a spot to look at
            -- ("flavourspot"), a place for the held item ("use") and an element to pick up again
            -- ("hotspot").
            {
                class_name = "default", set_name = "cursors_pr_default", hotspot = { x = 0, y = 0 },
                { secondary_name = "board", set_name = "cursors_pr_board", offset = { x = 24, y = 24 } },
                { secondary_name = "zoomin", set_name = "cursors_pr_zoomin", offset = { x = 24, y = 24 } },
                { secondary_name = "flavourspot", set_name = "cursors_pr_flavourspot", offset = { x = 24, y = 24 } },
                { secondary_name = "door", set_name = "cursors_pr_door", offset = { x = 24, y = 24 } },
                { secondary_name = "use", set_name = "cursors_pr_use", offset = { x = 24, y = 24 } },
                { secondary_name = "hotspot", set_name = "cursors_pr_hotspot", offset = { x = 24, y = 24 } },
                -- The jewel board's armed bonus, named like its HUD button.
                { secondary_name = "jbbonus1", set_name = "cursors_pr_jbbonus1", offset = { x = 24, y = 24 } },
                { secondary_name = "jbbonus2", set_name = "cursors_pr_jbbonus2", offset = { x = 24, y = 24 } },
                { secondary_name = "jbbonus3", set_name = "cursors_pr_jbbonus3", offset = { x = 24, y = 24 } },
                { secondary_name = "jbbonus4", set_name = "cursors_pr_jbbonus4", offset = { x = 24, y = 24 } },
                { secondary_name = "jbbonus5", set_name = "cursors_pr_jbbonus5", offset = { x = 24, y = 24 } },
                { secondary_name = "jbbonus6", set_name = "cursors_pr_jbbonus6", offset = { x = 24, y = 24 } },
            },
            {
                class_name = "hand", set_name = "cursors_pr_hand", hotspot = { x = 16, y = 0 },
                { secondary_name = "look", set_name = "cursors_pr_look", offset = { x = 24, y = 24 } },
            },
            -- The similarity close-up's tweezers, open and holding an item.
            { class_name = "tweezer", set_name = "cursors_pr_tweezer", hotspot = { x = 0, y = 0 } },
            { class_name = "tweezer_drag", set_name = "cursors_pr_tweezer_drag", hotspot = { x = 0, y = 0 } },
        },
    },
}
