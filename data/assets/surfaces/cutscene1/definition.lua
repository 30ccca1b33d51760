-- The opening scene: a picture the flow leaves for the map after a while.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "visual_item_surface",
        SurfaceRoot = "surfaces/cutscene1/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
