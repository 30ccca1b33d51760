-- The room: a hidden-object scene that fades when the player walks in or out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "ho_gameplay_surface",
        SurfaceRoot = "surfaces/sample_room/",
        AltAppearTransition = "fade_in",
        AltDisappearTransition = "fade_out",
    },
}
