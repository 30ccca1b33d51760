-- The main menu: the flow's home screen, fading in and out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "main_menu_surface",
        SurfaceRoot = "surfaces/menu/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
