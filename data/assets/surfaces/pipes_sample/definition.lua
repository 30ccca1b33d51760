-- The pipes puzzle: a scene of its own that fades in and out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "pipe_surface",
        SurfaceRoot = "surfaces/pipes_sample/",
        AppearTransition = "fade_in",
        DisappearTransition = "fade_out",
    },
}
