Textures = {{image = 'back.png', width = 64, height = 32}, {image = 'strip.png', width = 100, height = 20}},
Items = {
  {name = 'far', image = {image = 'back.png', x = 1e10, y = -1e10}},
  {name = 'wide_pr_', image = {image = 'strip.png', scale_x = 1e30, scale_y = -1e30}, mask = {image = 'back.png'}},
  {name = 'near', index = 65535, visibility_layers = -1, image = {image = 'back.png', source_rectangle = {x = 1e10, width = -1e10}}},
}
