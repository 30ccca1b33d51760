Textures = {{image = 'back.png', width = 64, height = 32}},
Items = {{name = 'door', image = {image = 'back.png', x = 0/0, y = 3}}}
