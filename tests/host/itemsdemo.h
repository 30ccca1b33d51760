#pragma once

// The engine host's visual items (--items=NAME): the definition NAME of the
// sample data's "samples/visualitems/items.lua", its "Textures" loaded (and
// waited for) in init, its "Items" drawn every frame. An entry's "mask" table
// becomes the mask of its images. Logs "items <count>", or "items failed".
namespace items_demo {

void Build(const char* name);
void Draw();
void Release();

}  // namespace items_demo
