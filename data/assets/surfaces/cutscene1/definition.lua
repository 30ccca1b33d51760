-- The opening cut-scene: its movie cannot play here, so its substitute runs
-- and the scene goes on to the chapter title.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "flash_surface",
        SurfaceRoot = "surfaces/cutscene1/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
