Textures = {{image = 'back.png', width = 64, height = 32}},
Items = {{name = 'door', index = 1e12, image = {image = 'back.png'}}}
