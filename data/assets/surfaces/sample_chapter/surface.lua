-- The chapter's title over a dark sea, and the story so far.
return {
    surface_items = {
        Textures = {
            { image = "chapter_background.png", width = 1024, height = 768 },
        },
        Items = {
            { name = "sample_chapter_pr_background", image = { image = "chapter_background.png", x = 0, y = 0 } },
        },
    },
    surface_texts = {
        Items = {
            { name = "txtChapterTitle", text = { text = "chapter@ttl@sample_chapter", x = 212, y = 200, width = 600, height = 60 } },
            { name = "txtChapterStory", text = { text = "chapter@cnt@sample_chapter", x = 212, y = 300, width = 600, height = 200 } },
        },
    },
}
