-- The notebook: the screen of the location "notebook", fading in and out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "notebook_surface",
        SurfaceRoot = "surfaces/notebook/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
