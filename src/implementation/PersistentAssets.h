#pragma once
// What the game keeps loaded from the first game window to the end: named
// item managers any screen can clone sets from, the game's sound manager
// with the menu music, the location's logical sequence, and the game cursor's pictures and classes, all from
// "scripts/persistents.lua".

#include "core/lua/TLuaTable.h"
#include "engine/visualitem/VisualItemManager.h"

namespace lantern_works {

// The source GetPersistentManagers() asks once the game installs it: the
// map, made and loaded on the first call.
PersistentManagerMap& LoadedPersistentManagers();
// Runs the script and reads its "PersistentAssets" into the map.
void LoadPersistentAssets(PersistentManagerMap& managers);
void ReadPersistentAssets(PersistentManagerMap& managers, KS50::TLuaTable& assets);
// Tears down the cursor, the animation registry, the logical sequence, the
// sound manager, the font manager, the icon store and the managers, when
// they were loaded.
void DestroyPersistentAssets();
// Whether the map exists.
bool ArePersistentAssetsLoaded();

}  // namespace lantern_works
