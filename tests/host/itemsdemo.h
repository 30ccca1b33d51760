#pragma once

#include "core/foundation/TRect.h"

// The engine host's visual items (--items=NAME): a visual item manager reads
// the definition NAME of the sample data's "samples/visualitems/items.lua",
// its animations "NAME_animations" and the parallax layers
// "background_layers"; init waits for its textures, every update updates the
// manager and the layers, every frame draws the manager. Logs "items <count>"
// (the items in the draw list), or "items failed"; a mouse-down on a set logs
// "hit <set name>".
namespace items_demo {

void Build(const char* name);
void Update();
void Draw();
void MouseDown(const KS50::TPoint& point);
void Release();

}  // namespace items_demo
