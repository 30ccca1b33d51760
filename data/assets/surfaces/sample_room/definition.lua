-- The room: a gameplay scene that fades when the player walks in or out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "gameplay_surface",
        SurfaceRoot = "surfaces/sample_room/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
