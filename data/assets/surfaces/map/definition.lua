-- The map: where a finished search or a run-out chapter leads, with a
-- marker for each location that still has something to do; it fades in and
-- out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "map_surface",
        SurfaceRoot = "surfaces/map/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
