-- The dialogue layer: it centres itself on the dialog it hosts, inside the
-- frame of a border over it, and fades in and out.
SurfaceInfo = {
    ContainerSurfaceType = 10,
    Visible = false,
    Load = {
        SurfaceType = "dialogue_surface",
        SurfaceRoot = "surfaces/dialogue/",
        AppearTransition = "fade_in",
        DisappearTransition = "fade_out",
        OverSurface = {
            SurfaceType = "border_surface",
            SurfaceRoot = "surfaces/border/",
        },
    },
}
