-- The atom puzzle: a scene of its own that fades in and out.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "atom_sliding_surface",
        SurfaceRoot = "surfaces/atoms_sample/",
        AppearTransition = "fade_in",
        DisappearTransition = "fade_out",
    },
}
