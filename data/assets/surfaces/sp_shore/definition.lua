-- The sample chapter's scrolling puzzle: the shore drifts by and the
-- objects riding on it are picked against the clock.
SurfaceInfo = {
    ContainerSurfaceType = 1,
    Visible = false,
    Load = {
        SurfaceType = "scrolling_puzzle_surface",
        SurfaceRoot = "surfaces/sp_shore/",
        AppearTransition = "fade_in",
        DisappearTransition = "fade_out",
    },
}
