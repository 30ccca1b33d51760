-- The shore: a scrolling scene whose picture layers slide sideways, the
-- things to pick riding on them.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "paralax_surface",
        SurfaceRoot = "surfaces/sample_shore/",
        AppearTransition = "fade_in",
        DisappearTransition = "fade_out",
        AltAppearTransition = "slide_left_in",
        AltDisappearTransition = "slide_right_out",
    },
}
