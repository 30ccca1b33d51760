-- The code lock: a keypad close-up inside the border's frame, over the
-- darkened scene.
SurfaceInfo = {
    ContainerSurfaceType = 3,
    Visible = false,
    Load = {
        SurfaceType = "code_surface",
        SurfaceRoot = "surfaces/codelock_sample/",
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
