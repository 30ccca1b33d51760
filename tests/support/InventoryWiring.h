#pragma once
// What the game wires for its inventory, for tests, benchmarks and the host:
// the game state's inventory, the entries' icons from the icon store and the
// surfaces refreshed after a new game state; and the sample "auxilary"
// manager, read from the sample persistent script without the rest of the
// persistent assets.

#include <memory>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "engine/core/GameHooks.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/EntryHooks.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"

namespace inventory_wiring {

class InventoryHooks : public lantern_works::GameHooks, public lantern_works::EntryHooks {
public:
    lantern_works::InventoryContainer* MakeInventory() override {
        return new lantern_works::InventoryContainer();
    }
    void DeleteInventory(lantern_works::InventoryContainer* inventory) override { delete inventory; }
    bool HasGameWindow() override { return lantern_works::GetGameWindow() != nullptr; }
    void RefreshAllSurfaces() override {
        if (lantern_works::GameWindow* window = lantern_works::GetGameWindow())
            window->GetContainer().RefreshAll();
    }
    void MakeEntryIcons(lantern_works::InventoryEntry& entry) override { entry.LoadIcons(); }
};

// A new manager of the script's first "ManagerMap" entry (the "auxilary"
// one); null when the script gives none.
inline lantern_works::VisualItemManager* LoadSampleAuxilary() {
    KS50::TScript lua;
    lua.DoLuaString(
        "local real = dofile\n"
        "dofile = function(f) if f == 'scripts/locations.lua' then return {} end return real(f) end");
    if (!lua.RunScript("scripts/persistents.lua")) return nullptr;
    std::unique_ptr<KS50::TLuaTable> assets(lua.GetGlobalTable("PersistentAssets"));
    std::unique_ptr<KS50::TLuaTable> map(assets ? assets->GetTable("ManagerMap") : nullptr);
    std::unique_ptr<KS50::TLuaTable> entry(map ? map->GetTable(1.0) : nullptr);
    if (!entry || !(entry->GetString("name", "") == "auxilary")) return nullptr;
    lantern_works::VisualItemManager* manager = new lantern_works::VisualItemManager();
    manager->InitializeItems(*entry, "items", "", -1, false);
    return manager;
}

}  // namespace inventory_wiring
