/*
 * Loads the assets named in one Lua script on the first request and keeps them until they are torn
 * down as a group. LoadedPersistentManagers makes the map, LoadPersistentAssets runs the script
 * and fetches its table, and ReadPersistentAssets sets up the sound manager, the logical sequence,
 * the named item managers and the cursor from it. DestroyPersistentAssets undoes this, and the
 * pointer to the map tells it whether there is anything to undo.
 */
#include "implementation/PersistentAssets.h"

#include <memory>

#include "core/lua/TScript.h"
#include "core/window/TWindowManager.h"
#include "core/winscript/TWindowScript.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/TextureCache.h"
#include "implementation/Cursor.h"
#include "implementation/EntryHooks.h"
#include "implementation/FontManager.h"

using KS50::str;
using KS50::TLuaTable;

namespace lantern_works {

namespace {

const char kScript[] = "scripts/persistents.lua";

// Null until the first request. Being set is also the loaded flag, so ArePersistentAssetsLoaded
// already answers true while loading is still under way.
std::unique_ptr<PersistentManagerMap> gManagers;

// The map holds plain pointers that it owns, so emptying it without this loop would leak the
// managers.
void DeleteManagers(PersistentManagerMap& managers) {
    for (PersistentManagerMap::value_type& entry : managers) delete entry.second;
    managers.clear();
}

}  // namespace

PersistentManagerMap& LoadedPersistentManagers() {
    if (!gManagers) {
        // Kept before loading, so a reference inside the table sees what is
        // already read instead of loading again.
        gManagers.reset(new PersistentManagerMap());
        LoadPersistentAssets(*gManagers);
    }
    return *gManagers;
}

bool ArePersistentAssetsLoaded() { return gManagers != nullptr; }

void LoadPersistentAssets(PersistentManagerMap& managers) {
    KS50::TWindowManager* manager = KS50::TWindowManager::GetInstance();
    KS50::TScript* script = manager ? manager->GetScript() : nullptr;
    if (!script || !script->RunScript(kScript)) RaiseFatalError("Can not execute persistent script");
    std::unique_ptr<TLuaTable> assets(script->GetGlobalTable("PersistentAssets"));
    if (!assets) RaiseFatalError(str::getFormatted("Can not find \"PersistentAssets\" in %s", str(kScript)));
    ReadPersistentAssets(managers, *assets);
}

void ReadPersistentAssets(PersistentManagerMap& managers, TLuaTable& assets) {
    TextureCache::GetInstance();
    ExtendedSoundManager::Create();
    ExtendedSoundManager::Instance()->SetMusicPackage("menu");
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::Create();
    if (std::unique_ptr<TLuaTable> location{GetSubtable(assets, "global_lua_table")})
        sequence->LoadBlocks(*location);
    sequence->SetCurrentBlock(0);
    std::unique_ptr<TLuaTable> list(GetSubtable(assets, "ManagerMap"));
    const unsigned length = list ? list->GetLength() : 0;
    // Lua lists count from 1, so a length of 3 reads entries 1, 2 and 3. A missing ManagerMap
    // gives length 0 and skips the loop.
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<TLuaTable> entry(list->GetTable(double(i)));
        if (!entry) RaiseFatalError("Malformed entry within ManagerMap table");
        const str name = ReadString(*entry, "name", str());
        std::unique_ptr<VisualItemManager> loaded(new VisualItemManager());
        loaded->InitializeItems(*entry, "items", ReadString(*entry, "directory", str()), -1, false);
        // A new name yields a null slot, which is harmless to delete. A repeated name frees the
        // earlier manager, so the last entry wins.
        VisualItemManager*& slot = managers[name];
        delete slot;
        // Ownership passes to the map only after the items are initialised; until then the
        // unique_ptr holds the manager.
        slot = loaded.release();
    }
    const str directory = ReadString(assets, "cursor_items_directory", str());
    Cursor::Instance()->LoadPersistent(assets, "cursor_items", "cursors", directory);
}

void DestroyPersistentAssets() {
    if (!gManagers) return;
    Cursor::Destroy();
    AnimationRegistry::Destroy();
    PuzzleLogicalSequence::Destroy();
    ExtendedSoundManager::Destroy();
    FontManager::Destroy();
    GetEntryHooks().DestroyIconStore();
    // Must come before the reset, which would destroy the map but not the managers it points to.
    DeleteManagers(*gManagers);
    gManagers.reset();
}

}  // namespace lantern_works
