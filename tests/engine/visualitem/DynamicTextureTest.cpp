/*
 * Loads texture lists written as Lua tables and checks the resulting entries, the fatal messages
 * and the polling of load states. An entry is validated first, then looked up in TextureCache
 * under a key made from its paths, and loaded from file if it is not there. CheckDynamicTextures
 * later reports whether every texture is ready and keeps a positive answer in a flag owned by the
 * caller.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <string>

#include "engine/visualitem/DynamicTexture.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TAsset;

namespace {

class DynamicTextureTest : public item_test::ItemTest {
protected:
    // Loads into a vector that is thrown away and answers the fatal message.
    std::string LoadError(const std::string& list) {
        DynamicTextureVector loaded;
        return FatalMessageOf([&] { LoadDynamicTextures(loaded, *Table(list), "pics/"); });
    }
};

}  // namespace

TEST_F(DynamicTextureTest, EntryErrorsAreFatalInOrder) {
    // The rows fix the order of the checks: name, width, height, then the load itself. The first
    // row breaks both name and size and reports the name. A width of 0.5 is cut to 0 and so counts
    // as less than 1.
    const struct {
        const char* list;
        const char* message;
    } cases[] = {
        {"{{width = 0, height = 0}}", "Please specify name of texture"},
        {"{{image = '', width = 4, height = 4}}", "Please specify name of texture"},
        {"{{image = 'a.png', height = 0}}", "Texture width can not be less than 1"},
        {"{{image = 'a.png', width = 0.5, height = 4}}", "Texture width can not be less than 1"},
        {"{{image = 'a.png', width = -3, height = 4}}", "Texture width can not be less than 1"},
        {"{{image = 'a.png', width = 4}}", "Texture height can not be less than 1"},
        {"{{image = 'nowhere.png', width = 4, height = 4}}", "Texture nowhere.png failed during load"},
        {"{'a.png'}", "Empty entry within table found"},
    };
    for (const auto& c : cases) EXPECT_EQ(LoadError(c.list), c.message) << c.list;
    Image image;
    EXPECT_EQ(FatalMessageOf([&] { image.LoadFromFile("pics/none.png", ""); }),
              "Texture pics/none.png failed during load");
    EXPECT_EQ(FatalMessageOf([&] { image.LoadFromFile("pics/none.png", "pics/none_a.png"); }),
              "Texture pics/none.png failed during load");
    EXPECT_TRUE(TextureCache::GetInstance().empty());  // nothing empty was cached
}

TEST_F(DynamicTextureTest, CachedTexturesAreTakenAndUnusedOnesPurgedFirst) {
    const boost::shared_ptr<KS50::TTexture> wall = item_test::RecordingTexture::Make("wall", 8, 8);
    // The key is the prefixed picture path followed directly by the prefixed alpha path.
    TextureCache::Insert("pics/wall.pngpics/wall_a.png", wall);
    // Nothing but the cache holds this texture, so the load below purges it; the local pointer
    // keeps the other one in use.
    TextureCache::Insert("pics/old.png", item_test::RecordingTexture::Make("old", 8, 8));
    DynamicTextureVector loaded;
    LoadDynamicTextures(
        loaded, *Table("{{image = 'wall.png', alpha = 'wall_a.png', width = 30.9, height = 20}}"), "pics/");
    EXPECT_FALSE(TextureCache::Contains("pics/old.png"));
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0]->name, "wall.png");
    EXPECT_EQ(loaded[0]->alphaName, "wall_a.png");
    EXPECT_EQ(loaded[0]->width, 30u);
    EXPECT_EQ(loaded[0]->height, 20u);
    EXPECT_EQ(loaded[0]->texture, wall);
    // The search ignores letter case but needs the whole name, extension included.
    EXPECT_EQ(FindDynamicTexture(loaded, "WALL.PNG"), loaded[0]);
    EXPECT_EQ(FatalMessageOf([&] { FindDynamicTexture(loaded, "wall"); }),
              "Can not locate testure named wall");
}

TEST_F(DynamicTextureTest, CheckWaitsForEveryTextureAndRemembersTheAnswer) {
    bool allLoaded = false;
    EXPECT_TRUE(CheckDynamicTextures(textures, allLoaded));  // the kit's textures are loaded
    EXPECT_TRUE(allLoaded);

    allLoaded = false;
    // One texture that is not loaded is enough to hold back the answer.
    textures[1]->texture->SetLoadState(TAsset::kNotLoaded);
    EXPECT_FALSE(CheckDynamicTextures(textures, allLoaded));
    EXPECT_FALSE(allLoaded);
    textures[1]->texture->SetLoadState(TAsset::kLoadFailed);
    EXPECT_EQ(FatalMessageOf([&] { CheckDynamicTextures(textures, allLoaded); }),
              "Texture graded failed during load");
    textures[1]->texture->SetLoadState(7);
    EXPECT_EQ(FatalMessageOf([&] { CheckDynamicTextures(textures, allLoaded); }),
              "Unknown TAsset loading status for texture graded");
    // The texture still has the unknown state 7, so reaching it would be fatal; the true answer
    // shows that the flag is read first.
    allLoaded = true;  // once loaded, never asked again
    EXPECT_TRUE(CheckDynamicTextures(textures, allLoaded));
}
