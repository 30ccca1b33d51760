#pragma once
// The persistent assets on the surface tests' set-up: the fixture script (or
// the sample one) served as "scripts/persistents.lua", recording textures
// for its pictures, and the game's source of the persistent managers.

#include <string>
#include <vector>

#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/Cursor.h"
#include "implementation/PersistentAssets.h"
#include "implementation/SurfaceTestKit.h"

namespace persistent_test {

using item_test::RecordingTexture;

class PersistentTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        RecordingTexture::Draws().clear();
        Serve(KS50_TEST_DIR "/fixtures/cursor/persistents.lua");
        for (const char* name :
             {"cursors/arrow.png", "cursors/hand.png", "cursors/tweezer.png", "cursors/tweezer_drag.png"})
            Picture(name, 32, 32);
        for (const char* name :
             {"cursors/look.png", "pics/star.png", "cursors/board.png", "cursors/zoomin.png",
              "cursors/flavourspot.png", "cursors/door.png", "cursors/use.png", "cursors/hotspot.png"})
            Picture(name, 16, 16);
        // The jewel board's armed bonuses.
        for (int bonus = 1; bonus <= 6; ++bonus)
            Picture(("cursors/jbbonus" + std::to_string(bonus) + ".png").c_str(), 16, 16);
        previousSource = lantern_works::SetPersistentManagersSource(&lantern_works::LoadedPersistentManagers);
    }
    void TearDown() override {
        lantern_works::DestroyPersistentAssets();
        lantern_works::SetPersistentManagersSource(previousSource);
        lantern_works::Cursor::ShowTooltip(false);
        pictures.clear();
        surface_test::SurfaceTest::TearDown();
    }
    void Serve(const std::string& path) {
        game_test::ServeFile("scripts/persistents.lua", game_test::ReadFixture(path));
    }
    // Held here too: the cache keeps only textures someone else holds.
    void Picture(const char* name, int width, int height) {
        pictures.push_back(RecordingTexture::Make(name, width, height));
        lantern_works::TextureCache::Insert(name, pictures.back());
    }
    // The cursor with the fixture's assets loaded.
    lantern_works::Cursor& Loaded() {
        lantern_works::GetPersistentManagers();
        return *lantern_works::Cursor::Instance();
    }

    lantern_works::PersistentManagersSource previousSource = nullptr;
    std::vector<boost::shared_ptr<RecordingTexture>> pictures;
};

}  // namespace persistent_test
