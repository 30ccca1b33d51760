TopLeftX = 100, TopLeftY = 50, Width = 400, Height = 300,
surface_items = { Items = {
  { name = 'door', hit_test_region = { x = 10, y = 20, width = 40, height = 60 } },
  { name = 'sign', text = { text = 'x', x = 0, y = 0, width = 50, height = 20 } } } },
surface_items_animations = {
  { animation_name = 'Grow', name = 'door', type = 'scale', { time = 0, x = 1, y = 1 }, { time = 100, x = 1.5, y = 1.5 } },
  { name = 'door', type = 'position', { time = 0, x = 0, y = 0 }, { time = 100, x = 5, y = 5 } } }
