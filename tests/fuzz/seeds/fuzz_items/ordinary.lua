Textures = {{image = 'back.png', width = 64, height = 32}, {image = 'strip.png', width = 100, height = 20}},
Items = {
  {name = 'a', selectable = true, image = {image = 'back.png', x = 10, y = 5, alpha_treshold = 0}},
  {name = 'b', image = {image = 'strip.png', x = 100}, clipping_rectangle = {x = 0, y = 0, width = 50, height = 50}},
  {name = 'b', index = 1, image = {image = 'back.png', scale_x = 2}, insert_after = 'a'},
}
