-- The HUD: over the whole screen (its items take screen coordinates), and
-- running whichever layer is active.
SurfaceInfo = {
    ContainerSurfaceType = 2,
    Load = {
        SurfaceType = "hud_surface",
        SurfaceRoot = "surfaces/hud/",
        TopLeftX = 0, TopLeftY = 0, Width = 1024, Height = 768,
        Pervasive = true,
    },
}
