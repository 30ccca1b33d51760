-- The zoom-in layer while no close-up is open: hidden and empty. The
-- location flow exchanges a close-up in by name.
SurfaceInfo = {
    ContainerSurfaceType = 3,
    Visible = false,
    Load = {
        SurfaceType = "basic_surface",
    },
}
