-- The close-up of the room's chest: it zooms out of the point clicked,
-- inside the border's frame with its Close button, over the darkened scene.
SurfaceInfo = {
    ContainerSurfaceType = 3,
    Visible = false,
    Load = {
        SurfaceType = "zoomin_surface",
        SurfaceRoot = "surfaces/sample_zoom/",
        TopLeftX = 212, TopLeftY = 142, Width = 600, Height = 400,
        AppearTransition = "zoom_in",
        DisappearTransition = "fade_out",
        UnderSurface = {
            SurfaceType = "image_overlay_surface",
            SurfaceRoot = "surfaces/sample_zoom_overlay/",
        },
        OverSurface = {
            SurfaceType = "border_surface",
            SurfaceRoot = "surfaces/border/",
            TopLeftX = 212, TopLeftY = 142, Width = 600, Height = 400,
        },
    },
}
