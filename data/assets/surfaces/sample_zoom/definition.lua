-- The close-up of the room's chest: it zooms out of the point clicked, inside
-- a frame drawn over it.
SurfaceInfo = {
    ContainerSurfaceType = 3,
    Visible = false,
    Load = {
        SurfaceType = "gameplay_surface",
        SurfaceRoot = "surfaces/sample_zoom/",
        TopLeftX = 212, TopLeftY = 142, Width = 600, Height = 400,
        AppearTransition = "zoom_in",
        DisappearTransition = "zoom_out",
        OverSurface = {
            SurfaceType = "visual_item_surface",
            SurfaceRoot = "surfaces/sample_zoom/frame/",
            TopLeftX = 202, TopLeftY = 132, Width = 620, Height = 420,
        },
    },
}
