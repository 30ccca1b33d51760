-- The strategy guide: a picture book of three pages; Home leads to the menu.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "strategy_guide_surface",
        SurfaceRoot = "surfaces/strategy_guide/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
