-- The menu: the flow's home screen, a plain picture that fades in and out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "visual_item_surface",
        SurfaceRoot = "surfaces/menu/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
