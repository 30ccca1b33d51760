-- The first bonus puzzle: the sample pipes under the bonus screen's name.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "pipe_surface",
        SurfaceRoot = "surfaces/bp_pipes2/",
        AppearTransition = "fade_in",
        DisappearTransition = "fade_out",
    },
}
