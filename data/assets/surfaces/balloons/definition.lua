-- The guide's balloons, above every other layer of the game window.
SurfaceInfo = {
    ContainerSurfaceType = 11,
    Load = {
        SurfaceType = "balloon_surface",
        SurfaceRoot = "surfaces/balloons/",
    },
}
