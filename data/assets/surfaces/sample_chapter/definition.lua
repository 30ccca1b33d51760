-- The first chapter's title screen; the HUD goes out of sight while it shows.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "chapter_surface",
        SurfaceRoot = "surfaces/sample_chapter/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
