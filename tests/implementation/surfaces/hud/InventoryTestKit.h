/*
 * Builds the fixed world the inventory tests run in, then takes it down again in dependency order.
 * Set-up puts recording textures into the texture cache, loads one persistent manager into a
 * shared map, points the engine's manager source at that map, installs the hooks and creates the
 * game state. Tests then add entries through the fixture and read back what was drawn from the
 * static draw log. That log and the manager map outlive a single test, so set-up empties the first
 * and tear-down the second.
 */
#pragma once
// The HUD tests with the inventory: the sample icons and the sample
// "auxilary" manager (read from the sample persistent script), recording
// textures for every picture they name, and entry hooks that give new
// entries their icons from the icon store.

#include <memory>
#include <string>
#include <vector>

#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/surfaces/hud/HudTestKit.h"
#include "implementation/surfaces/hud/IconVisual.h"
#include "implementation/surfaces/hud/InventoryContainer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "support/InventoryWiring.h"

namespace hud_test {

using item_test::RecordingTexture;

class IconHooks : public GuideHooks {
public:
    void MakeEntryIcons(lantern_works::InventoryEntry& entry) override { entry.LoadIcons(); }
};

// The map is a function-local static because the manager source is set as a plain function
// address, which can carry no fixture pointer. The map holds raw pointers, and the fixture's
// TearDown deletes them.
inline lantern_works::PersistentManagerMap& TestManagers() {
    static lantern_works::PersistentManagerMap managers;
    return managers;
}

class InventoryTest : public HudTest {
protected:
    typedef boost::shared_ptr<lantern_works::InventoryEntry> EntryPtr;

    void SetUp() override {
        HudTest::SetUp();
        dialog_test::ServeDataFolder("icons");
        // Two sizes go in for each icon: "sample_key" gives icons_pr_sample_key.png at 48 x 48 and
        // icons_pr_sample_keylarge.png at 96 x 96.
        for (const char* name : {"sample_lantern", "sample_seeds", "sample_photo", "sample_amulet",
                                 "sample_key", "sample_gem"}) {
            Picture(std::string("icons/images/icons_pr_") + name + ".png", 48, 48);
            Picture(std::string("icons/images/icons_pr_") + name + "large.png", 96, 96);
        }
        Picture("cursors/look.png", 16, 16);
        Picture("icons/images/aux_bag.png", 64, 64);
        Picture("icons/images/aux_polaroid.png", 64, 76);
        Picture("icons/images/aux_holder.png", 48, 48);
        Picture("icons/images/aux_inventorycounter.png", 34, 29);
        LoadAuxilary();
        previousSource = lantern_works::SetPersistentManagersSource(&TestManagers);
        lantern_works::InstallEntryHooks(&icons);
        previousGameHooks = lantern_works::InstallGameHooks(&gameHooks);
        lantern_works::GameState::Create(0);
        // Cleared last, so that draws recorded during set-up don't count in a test.
        RecordingTexture::Draws().clear();
    }
    void TearDown() override {
        CloseGame();
        // The game state goes while the inventory game hooks are still installed; the previous
        // hooks come back only afterwards.
        lantern_works::GameState::Destroy();
        lantern_works::InstallGameHooks(previousGameHooks);
        lantern_works::IconVisual::Destroy();
        for (auto& entry : TestManagers()) delete entry.second;
        TestManagers().clear();
        lantern_works::SetPersistentManagersSource(previousSource);
        HudTest::TearDown();
        textures.clear();
    }
    // The sample's "auxilary" manager, its location table left out.
    void LoadAuxilary() {
        game_test::ServeFile("scripts/persistents.lua", surface_test::DataFile("scripts/persistents.lua"));
        lantern_works::VisualItemManager* manager = inventory_wiring::LoadSampleAuxilary();
        ASSERT_TRUE(manager);
        // A failed load returns at the assertion above, so the map gets no null manager.
        TestManagers()["auxilary"] = manager;
    }
    void Picture(const std::string& name, int width, int height) {
        // The fixture keeps its own reference to each texture until the end of TearDown.
        textures.push_back(RecordingTexture::Make(name.c_str(), width, height));
        lantern_works::TextureCache::Insert(name.c_str(), textures.back());
    }
    lantern_works::InventoryContainer& Inventory() {
        return *lantern_works::GameState::Instance().GetInventory();
    }
    // A new entry put into the game state's inventory.
    EntryPtr Add(const char* name, int count = 0, int total = 1) {
        // The inventory and the test share this one entry, so later changes through the returned
        // pointer reach the entry in the inventory.
        const EntryPtr entry(new lantern_works::InventoryEntry(name));
        entry->SetTotal(total);
        entry->SetCount(count);
        Inventory().AddEntry(entry);
        return entry;
    }
    // The draws of the named texture since the last clear.
    std::vector<KS50::TDrawParams> DrawsOf(const std::string& texture) const {
        std::vector<KS50::TDrawParams> out;
        for (const RecordingTexture::DrawCall& call : RecordingTexture::Draws())
            if (call.texture == texture) out.push_back(call.params);
        return out;
    }
    // The third row of the draw's transform holds its translation, which is where the texture was
    // put.
    static KS50::TVec2 At(const KS50::TDrawParams& params) {
        return KS50::TVec2(params.transform.rows[2].x, params.transform.rows[2].y);
    }

    IconHooks icons;
    inventory_wiring::InventoryHooks gameHooks;
    lantern_works::GameHooks* previousGameHooks = nullptr;
    lantern_works::PersistentManagersSource previousSource = nullptr;
    std::vector<boost::shared_ptr<RecordingTexture>> textures;
};

}  // namespace hud_test
