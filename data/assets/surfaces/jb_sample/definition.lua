-- The sample jewel board: a mini-game on the scene layer.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "jewelboard_surface",
        SurfaceRoot = "surfaces/jb_sample/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
