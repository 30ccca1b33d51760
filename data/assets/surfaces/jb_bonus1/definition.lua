-- The first bonus board: the sample jewel board under the bonus screen's name.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "jewelboard_surface",
        SurfaceRoot = "surfaces/jb_bonus1/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
