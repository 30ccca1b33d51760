-- The HUD: a strip along the bottom edge, always shown.
SurfaceInfo = {
    ContainerSurfaceType = 2,
    Load = {
        SurfaceType = "hud_surface",
        SurfaceRoot = "surfaces/hud/",
        TopLeftX = 0, TopLeftY = 683, Width = 1024, Height = 85,
    },
}
