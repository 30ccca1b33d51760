-- The map: where a finished search or a run-out chapter leads; a plain
-- picture that fades in and out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "visual_item_surface",
        SurfaceRoot = "surfaces/map/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
