surface_items = { Items = {
  { name = 'frame', hit_test_region = { x = 100, y = 100, width = 40, height = 60 },
    clipping_rectangle = { x = 0, y = 0, width = 50, height = 50 } } } },
OverSurface = { SurfaceType = 'visual_item_surface', SurfaceRoot = 'fuzz/', TopLeftX = 2147483648, TopLeftY = 4294967295 },
TopLeftX = 2147483647
