-- The pause screen, the one layer of the pause window.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "pause_surface",
        SurfaceRoot = "surfaces/pause/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
