-- Not a screen of its own: the close-up's under surface (see sample_zoom)
-- lays this folder's masked picture over the play area.
SurfaceInfo = {
    ContainerSurfaceType = 3,
    Visible = false,
    Load = {
        SurfaceType = "image_overlay_surface",
        SurfaceRoot = "surfaces/sample_zoom_overlay/",
    },
}
