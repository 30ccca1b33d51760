-- The layout of the info and text windows, shared by their folders: the panel
-- along the top and the regions that are only measured (the background's
-- top-left corner and width, the caption's and the text's rectangles; the
-- text's is one line high, and a longer text grows the window downwards).
--   dofile("scripts/dialogue_contents/text_window_layout.lua")(prefix, width, text_left, text_width)
return function(prefix, width, text_left, text_width)
    return {
        content_items = {
            Textures = {
                { image = "panel.png", width = width, height = 50 },
                { image = "bg.png", width = width, height = 60 },
                { image = "caption.png", width = text_width, height = 30 },
                { image = "textarea.png", width = text_width, height = 24 },
            },
            Items = {
                { name = prefix .. "_rg_bg", image = { image = "bg.png", x = 0, y = 0 } },
                { name = prefix .. "_pr_panel", image = { image = "panel.png", x = 0, y = 0 } },
                { name = prefix .. "_rg_caption", image = { image = "caption.png", x = text_left, y = 10 } },
                { name = prefix .. "_rg_textarea", image = { image = "textarea.png", x = text_left, y = 50 } },
            },
        },
        content_texts = {
            Items = {
                { name = "txtCaption", text = { text = "", x = text_left, y = 10, width = text_width, height = 30 } },
                { name = "txtContent",
                  text = { text = "", x = text_left, y = 50, width = text_width, height = 24, align = 1 } },
            },
        },
    }
end
