-- A pick screen in the zoom-in layer: two places to pick from, of which the
-- scene enables one, and a tooltip over them; the border's Close ends it.
SurfaceInfo = {
    ContainerSurfaceType = 3,
    Visible = false,
    Load = {
        SurfaceType = "ho_pick_surface",
        SurfaceRoot = "surfaces/sample_pick/",
        TopLeftX = 212, TopLeftY = 142, Width = 600, Height = 400,
        AppearTransition = "zoom_in",
        DisappearTransition = "fade_out",
        OverSurface = {
            SurfaceType = "border_surface",
            SurfaceRoot = "surfaces/border/",
            TopLeftX = 212, TopLeftY = 142, Width = 600, Height = 400,
        },
    },
}
