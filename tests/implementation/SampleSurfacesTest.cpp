// Every folder of the project's data/assets/surfaces builds through the kind
// script, with its pictures decoded: broken sample data fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/texture/TTexture.h"
#include "engine/core/AmbientSound.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/VisualItemSurface.h"
#include "support/PlatformTestEnv.h"

using namespace lantern_works;

namespace {

const std::filesystem::path kData = std::filesystem::path(KS50_TEST_DIR) / "../../data/assets";

class SampleSurfacesTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        env.reset(new TPlatformTestEnv());
        std::filesystem::create_directory_symlink(std::filesystem::canonical(kData), env->Path("res/assets"));
        surface_test::SurfaceTest::SetUp();
        assets.reset(new KS50::TAssetManager());
    }
    void TearDown() override {
        surface_test::SurfaceTest::TearDown();
        assets.reset();
        env.reset();
    }

    std::unique_ptr<TPlatformTestEnv> env;
    std::unique_ptr<KS50::TAssetManager> assets;
};

TEST_F(SampleSurfacesTest, EverySampleFolderBuildsWithItsPictures) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(kData / "surfaces")) {
        if (entry.is_directory()) names.push_back(entry.path().filename().string());
    }
    ASSERT_GE(names.size(), 4u);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        boost::shared_ptr<VisualItemSurface> surface =
            boost::make_shared<VisualItemSurface>(KS50::str(("surfaces/" + name + "/").c_str()));
        surface->SetName(name.c_str());
        surface->SetRectangle(KS50::TRect(0, 0, 1024, 768));
        surface->LoadRecursive();
        VisualItemManager* manager = surface->GetVisualItemManager();
        EXPECT_FALSE(manager->GetDrawList().empty());
        for (const boost::shared_ptr<DynamicTextureInfo>& info : manager->GetDynamicTextures()) {
            info->texture->Load();
            EXPECT_EQ(info->texture->GetLoadState(), KS50::TAsset::kLoaded) << info->name.c_str();
            EXPECT_EQ(uint32_t(info->texture->GetWidth()), info->width) << info->name.c_str();
            EXPECT_EQ(uint32_t(info->texture->GetHeight()), info->height) << info->name.c_str();
        }
        EXPECT_TRUE(surface->IsReady());
        for (const auto& entry : surface->GetActivityRegistry()->GetEntries()) {
            EXPECT_NE(entry.second.activityType, 0u) << entry.first->GetName().c_str();
        }
    }
}

TEST_F(SampleSurfacesTest, TheHallHasItsLampTitleGlowAndHum) {
    boost::shared_ptr<VisualItemSurface> hall =
        boost::make_shared<VisualItemSurface>("surfaces/sample_hall/");
    hall->SetName("sample_hall");
    hall->LoadRecursive();
    VisualItemManager* manager = hall->GetVisualItemManager();
    VisualItemSet* lamp = manager->GetSet("hall_pr_lamp", false);
    ASSERT_EQ(hall->GetActivityRegistry()->GetEntries().count(lamp), 1u);
    EXPECT_EQ(hall->GetActivityRegistry()->GetEntries().at(lamp).activityType, 3u);
    EXPECT_EQ(manager->GetSet("hall_txt_title", false)->GetItem(0)->GetText(), "The hall");
    EXPECT_EQ(manager->GetAnimations().size(), 1u);
    EXPECT_EQ(hall->GetAmbientSoundManager()->GetSounds().size(), 1u);
}

}  // namespace
