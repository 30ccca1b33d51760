-- The jigsaw puzzle: a scene of its own that fades in and out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "puzzle_surface",
        SurfaceRoot = "surfaces/jigsaw_sample/",
        AppearTransition = "fade_in",
        DisappearTransition = "fade_out",
    },
}
