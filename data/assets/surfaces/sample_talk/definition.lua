-- A conversation in the hall: the keeper comes in from the left and the
-- player's avatar from the right, inside the border's frame.
SurfaceInfo = {
    ContainerSurfaceType = 3,
    Visible = false,
    Load = {
        SurfaceType = "conversation_zoomin_surface",
        SurfaceRoot = "surfaces/sample_talk/",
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
