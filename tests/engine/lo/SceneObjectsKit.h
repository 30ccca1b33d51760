#pragma once
// What the tests of the doors, inventory, placement, travelling and small
// item classes share: the scene API's kit with the real item classes, a game
// state whose inventory the wiring makes, a sound database that knows the
// items' sounds, screens the flow can switch to, and a location started on
// the screen "scene" with its sets attached.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "SceneApiTestKit.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/GameHooks.h"
#include "engine/lo/LogicalChapterItem.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "implementation/Cursor.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/surfaces/hud/InventoryContainer.h"

namespace scene_objects_test {

typedef std::vector<std::string> Lines;

// The game state's inventory as the wiring makes it.
class InventoryHooks : public lantern_works::GameHooks {
public:
    lantern_works::InventoryContainer* MakeInventory() override {
        return new lantern_works::InventoryContainer();
    }
    void DeleteInventory(lantern_works::InventoryContainer* inventory) override { delete inventory; }
};

class SceneObjectsTest : public scene_api_test::SceneApiTest {
protected:
    void SetUp() override {
        SceneApiTest::SetUp();
        lantern_works::PuzzleLogicalBlock::SetItemClass(4002, &lantern_works::LogicalChapterItem::Create);
        previousHooks = lantern_works::InstallGameHooks(&hooks);
        lantern_works::GameState::Destroy();
        lantern_works::GameState::Create(0);
        lantern_works::ExtendedSoundManager::Create();
        std::unique_ptr<KS50::TLuaTable> none = Table("{}");
        for (const char* sound :
             {"door_hall_AccessController", "default_AccessController", "bell_Clickable", "default_Clickable",
              "default_Placedon", "default_PlacedOnWrongly", "default_Placedon_wrongly"})
            lantern_works::ExtendedSoundManager::Instance()->GetDatabase().AddEntry(
                sound, *none, lantern_works::svtActionSounds);
        std::string surfaces = "Surfaces = { { name = 'jb_ancientcity', script = 'test/jb_ancientcity.lua' }";
        for (const char* screen : {"hall", "map", "sp_x", "jb_x", "odd"}) {
            surfaces += std::string(", { name = '") + screen + "', script = 'test/" + screen + ".lua' }";
            game_test::ServeFile(std::string("test/") + screen + ".lua",
                                 "SurfaceInfo = { ContainerSurfaceType = 1, Visible = false, "
                                 "Load = { SurfaceType = 'basic_surface' } }");
        }
        surfaces += ", { name = 'zoom', script = 'test/zoom.lua' } }";
        game_test::ServeFile("test/zoom.lua",
                             "SurfaceInfo = { ContainerSurfaceType = 3, Visible = false, "
                             "Load = { SurfaceType = 'basic_surface' } }");
        game_test::ServeFile("scripts/surfaces.lua", surfaces);
        // The zoom-ins' layer.
        zoomLayer = lo_test::MakeSurface("zoom_layer", {});
        zoomLayer->SetContainerType(lantern_works::ContainerSurfaceType::kZoomin);
        Container().AddSurface(zoomLayer);
    }
    void TearDown() override {
        lantern_works::Cursor::Destroy();
        lantern_works::PuzzleLogicalSequence::Destroy();
        window.reset();
        zoomLayer.reset();
        lantern_works::ExtendedSoundManager::Destroy();
        lantern_works::GameState::Destroy();
        lantern_works::InstallGameHooks(previousHooks);
        SceneApiTest::TearDown();
    }

    // A flow over the location on "scene", whose sets are added to the
    // scene surface and attached; the player is on "scene".
    lantern_works::PuzzleLogicalSequence& Play(const std::string& definition, const Lines& sets) {
        for (const std::string& set : sets)
            scene->GetVisualItemManager()->AddSet(new lantern_works::VisualItemSet(set.c_str()), nullptr);
        lantern_works::PuzzleLogicalSequence& flow = Start(definition);
        flow.SetRestoringState(true);
        Block().PrepareConnections();
        flow.SetRestoringState(false);
        Block().AttachAreas("scene", true, scene.get());
        flow.SetCurrentScreen("scene");
        Block().EnterMainArea("scene");
        log.clear();
        return flow;
    }
    lantern_works::PuzzleLogicalBlock& Block() {
        return *lantern_works::PuzzleLogicalSequence::GetInstance()->GetCurrentBlock();
    }
    template <class T = lantern_works::LogicalItem>
    T* Item(const char* name) {
        return dynamic_cast<T*>(lantern_works::PuzzleLogicalSequence::GetInstance()->FindItem(name));
    }
    lantern_works::VisualItemSet* Set(const char* name) {
        return scene->GetVisualItemManager()->GetSet(name, false);
    }
    // A click on the scene's set through the flow: taken or not.
    bool Click(const char* set) {
        lantern_works::PuzzleLogicalSequence* flow = lantern_works::PuzzleLogicalSequence::GetInstance();
        flow->SetActive(true);
        TPlatformTestEnv::Log().clear();
        flow->OnItemSetClicked(scene, Set(set));
        return Logged(std::string("Clicked on ") + set);
    }
    bool Logged(const std::string& line) const {
        for (const std::string& each : TPlatformTestEnv::Log())
            if (each.find(line) != std::string::npos) return true;
        return false;
    }
    bool Heard(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    // The game cursor with the arrow ("default") and the secondaries the
    // scene's objects ask for; text sets stand in for the pictures.
    lantern_works::Cursor& LoadCursor() {
        std::string items =
            "{ name = 'cursors_pr_tooltip', text = { text = '' } }, "
            "{ name = 'cursors_pr_default', text = { text = 'arrow' } }";
        std::string secondaries;
        for (const char* secondary : kSecondaries) {
            items += std::string(", { name = 'cursors_pr_") + secondary + "', text = { text = '" + secondary +
                     "' } }";
            secondaries += std::string(", { secondary_name = '") + secondary + "', set_name = 'cursors_pr_" +
                           secondary + "' }";
        }
        std::unique_ptr<KS50::TLuaTable> table =
            Table("{ cursor_items = { Items = { " + items +
                  " } }, cursors = { { family_name = 'default', { class_name = 'default', "
                  "set_name = 'cursors_pr_default'" +
                  secondaries + " } } } }");
        lantern_works::Cursor& cursor = *lantern_works::Cursor::Instance();
        cursor.LoadPersistent(*table, "cursor_items", "cursors", "cursors/");
        return cursor;
    }
    // The secondary cursor the item shows with the pointer over its set,
    // "-" for none; the arrow stays the class.
    std::string CursorOver(lantern_works::LogicalItem* item, const char* set) {
        lantern_works::Cursor& cursor = *lantern_works::Cursor::Instance();
        cursor.SetSecondaryCursor(KS50::str(), true);
        item->OnMouseOver(Set(set));
        if (cursor.GetCursorClassName() != "default")
            return "class " + std::string(cursor.GetCursorClassName().c_str());
        return cursor.GetSecondaryName().byteLength() == 0 ? "-" : cursor.GetSecondaryName().c_str();
    }
    static constexpr const char* kSecondaries[] = {"board", "zoomin", "flavourspot", "use", "hotspot"};

    lantern_works::InventoryContainer& Inventory() {
        return *lantern_works::GameState::Instance().GetInventory();
    }

    boost::shared_ptr<lantern_works::VisualItemSurface> zoomLayer;
    InventoryHooks hooks;
    lantern_works::GameHooks* previousHooks = nullptr;
};

}  // namespace scene_objects_test
