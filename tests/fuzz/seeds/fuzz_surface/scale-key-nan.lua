surface_items = { Items = { { name = 'hud_rg_caseslot04', hit_test_region = { x = 272, y = 791, width = 60, height = 60 } } } },
surface_items_animations = {
  { name = 'hud_rg_caseslot04', type = 'scale', { time = 0, x = 0/0, y = 1.2 }, { time = 100, x = 0/0, y = 1.2 } },
  { name = 'hud_rg_caseslot04', type = 'scale', { time = 0, x = 1/0, y = -1/0 } } }
