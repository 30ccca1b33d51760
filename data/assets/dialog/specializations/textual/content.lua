-- The text window: a caption, a text, and
-- the panel along the top. The regions are only measured: the background's
-- top-left corner, the caption's and the text's rectangles (one line high;
-- a longer text grows the window downwards).
return {
    content_items = {
        Textures = {
            { image = "panel.png", width = 500, height = 50 },
            { image = "bg.png", width = 500, height = 60 },
            { image = "caption.png", width = 460, height = 30 },
            { image = "textarea.png", width = 460, height = 24 },
        },
        Items = {
            { name = "textual_rg_bg", image = { image = "bg.png", x = 0, y = 0 } },
            { name = "textual_pr_panel", image = { image = "panel.png", x = 0, y = 0 } },
            { name = "textual_rg_caption", image = { image = "caption.png", x = 20, y = 10 } },
            { name = "textual_rg_textarea", image = { image = "textarea.png", x = 20, y = 50 } },
        },
    },
    content_texts = {
        Items = {
            { name = "txtCaption", text = { text = "", x = 20, y = 10, width = 460, height = 30 } },
            { name = "txtContent", text = { text = "", x = 20, y = 50, width = 460, height = 24, align = 1 } },
        },
    },
}
