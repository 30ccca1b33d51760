-- Sample visual items: the shape of a screen's "surface_items", its
-- "surface_items_animations" and its parallax "background_layers". Textures
-- are found in this folder; items name them in any letter case.
sample_items = {
    Textures = {
        { image = "opaque.png", width = 128, height = 96 },
        { image = "graded.png", width = 128, height = 32 },
        { image = "mask.png", width = 96, height = 96 },
    },
    Items = {
        -- The whole opaque picture, its top-left corner at (100, 100).
        { name = "panel", selectable = true, image = { image = "opaque.png", x = 100, y = 100 } },
        -- Drawn over the panel's top right corner: a white disc.
        { name = "badge", image = { image = "mask.png", x = 170, y = 60 } },
        -- Read after the panel but drawn just under it.
        { name = "shadow", insert_after = "panel", image = { image = "graded.png", x = 60, y = 160 } },
        -- A square of it through the round mask: the background shows where
        -- the mask is opaque.
        {
            name = "porthole",
            image = { image = "Opaque.png", x = 400, y = 100, source_rectangle = { width = 96, height = 96 } },
            mask = { image = "mask.png", x = 400, y = 100 },
        },
        -- Stretched to 512 pixels and clipped to the first 300.
        {
            name = "strip",
            image = { image = "opaque.png", x = 100, y = 400, scale_x = 4 },
            clipping_rectangle = { x = 100, y = 380, width = 300, height = 140 },
        },
        -- Graded alpha, hit only where it is at least a little opaque.
        {
            name = "fade_pr_",
            selectable = true,
            image = { image = "graded.png", x = 100, y = 640, scale_y = 2, blend = "normal" },
        },
        -- A button half covered by a shield that takes no clicks itself.
        {
            name = "button",
            selectable = true,
            image = { image = "opaque.png", x = 300, y = 620, source_rectangle = { width = 64, height = 64 } },
        },
        {
            name = "cover_pr_",
            image = { image = "opaque.png", x = 340, y = 620, source_rectangle = { width = 64, height = 64 } },
        },
        -- Three frames of one set, run by an extended animation.
        { name = "lamp", index = 0, image = { image = "opaque.png", x = 800, y = 460,
                                              source_rectangle = { width = 64, height = 64 } } },
        { name = "lamp", index = 1, image = { image = "graded.png", x = 800, y = 460 } },
        { name = "lamp", index = 2, image = { image = "mask.png", x = 800, y = 460 } },
        -- One set for each kind of animation below.
        { name = "mover", image = { image = "opaque.png", x = 650, y = 260,
                                    source_rectangle = { width = 64, height = 64 } } },
        { name = "spinner", image = { image = "opaque.png", x = 820, y = 260,
                                      source_rectangle = { width = 64, height = 32 } } },
        { name = "ghost", image = { image = "graded.png", x = 650, y = 360 } },
        { name = "pulse", image = { image = "mask.png", x = 820, y = 330 } },
        { name = "scroll", image = { image = "opaque.png", x = 650, y = 460,
                                     source_rectangle = { width = 96, height = 48 } } },
        -- The parallax layers' pictures.
        { name = "band", image = { image = "opaque.png", x = 300, y = 720,
                                   source_rectangle = { width = 128, height = 40 } } },
        { name = "cloud", image = { image = "graded.png", x = 560, y = 10 } },
    },
}

sample_items_animations = {
    -- Two seconds to the right and back.
    { name = "mover", type = "position", animation_duration = 2000,
      { time = 0, x = 0 }, { time = 1000, x = 100, acc_curve = 100 }, { time = 2000, x = 0 } },
    -- A turn every three seconds about a point 40 pixels to the right.
    { name = "spinner", type = "rotation", animation_duration = 3000, pivotx = 40, pivoty = 0,
      { time = 0, x = 0 }, { time = 3000, x = 360 } },
    { name = "ghost", type = "transparency", animation_duration = 1500,
      { time = 0, x = 1 }, { time = 750, x = 0.2 }, { time = 1500, x = 1 } },
    { name = "pulse", type = "scale", animation_duration = 1000,
      { time = 0, x = 1, y = 1 }, { time = 500, x = 1.5, y = 1.5 }, { time = 1000, x = 1, y = 1 } },
    { name = "scroll", type = "texture", animation_duration = 4000,
      { time = 0, x = 0 }, { time = 4000, x = 32 } },
    -- Frames 0 to 2 at five frames a second, over and over.
    { name = "lamp", type = "animation_extended", default_framerate = 5, animation_duration = 600,
      { frame_start = 0, frame_end = 2 } },
}

-- A strip that runs on endlessly and a picture that leaves on the right and
-- comes back from the left.
background_layers = {
    { set = "band", own_speed = 0.05, starting_offset = 0.5 },
    { set = "cloud", own_speed = 0.02, tiled = false, random_offset = false },
}
