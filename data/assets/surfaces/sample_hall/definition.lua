-- The hall: a hidden-object scene that fades in and out, and slides when the
-- player walks.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "ho_gameplay_surface",
        SurfaceRoot = "surfaces/sample_hall/",
        AppearTransition = "fade_in",
        DisappearTransition = "fade_out",
        AltAppearTransition = "slide_left_in",
        AltDisappearTransition = "slide_right_out",
    },
}
