-- The token puzzle: a scene of its own that fades in and out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "token_surface",
        SurfaceRoot = "surfaces/tokens_sample/",
        AppearTransition = "fade_in",
        DisappearTransition = "fade_out",
    },
}
