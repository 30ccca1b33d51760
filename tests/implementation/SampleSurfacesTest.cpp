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
#include "engine/core/Common.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/BorderSurface.h"
#include "implementation/FadeInTransition.h"
#include "implementation/PersistentAssets.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/ZoomTransition.h"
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
        // The hall clones a set of the persistent assets.
        previousSource = SetPersistentManagersSource(&LoadedPersistentManagers);
    }
    void TearDown() override {
        DestroyPersistentAssets();
        SetPersistentManagersSource(previousSource);
        SurfaceFactory::Destroy();
        surface_test::SurfaceTest::TearDown();
        assets.reset();
        env.reset();
    }

    std::unique_ptr<TPlatformTestEnv> env;
    std::unique_ptr<KS50::TAssetManager> assets;
    PersistentManagersSource previousSource = nullptr;
};

TEST_F(SampleSurfacesTest, EverySampleFolderBuildsWithItsPictures) {
    std::vector<std::string> names;
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(kData / "surfaces")) {
        // A folder without a kind table holds only a definition.
        if (entry.is_directory() && std::filesystem::exists(entry.path() / "surface.lua")) {
            names.push_back(entry.path().filename().string());
        }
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
    // The title is a string of the table, not text of its own.
    EXPECT_EQ(manager->GetSet("hall_txt_title", false)->GetItem(0)->GetText(),
              Localize("sample_hall@ttl@title"));
    // The eye is the persistent "auxilary" manager's, copied into the hall.
    VisualItemSet* eye = manager->GetSet("hall_pr_eye", false);
    ASSERT_EQ(eye->GetSize(), 1u);
    EXPECT_EQ(eye->GetItem(0)->image->GetSize(), KS50::TPoint(16, 16));
    EXPECT_EQ(manager->GetAnimations().size(), 1u);
    EXPECT_EQ(hall->GetAmbientSoundManager()->GetSounds().size(), 1u);
}

// Loads the pictures of the surface and its companions now, as the loader
// thread would.
void LoadPictures(const BasicSurface::Ptr& surface) {
    if (!surface) return;
    if (VisualItemSurface* visual = dynamic_cast<VisualItemSurface*>(surface.get())) {
        for (const boost::shared_ptr<DynamicTextureInfo>& info :
             visual->GetVisualItemManager()->GetDynamicTextures()) {
            info->texture->Load();
        }
    }
    LoadPictures(surface->GetUnderSurface());
    LoadPictures(surface->GetOverSurface());
}

struct ExchangeLog {
    void Exchanged(BasicSurface::Ptr surface) { names.push_back(surface->GetName().c_str()); }
    surface_test::Lines names;
};

TEST_F(SampleSurfacesTest, TheSampleDefinitionsBuildStackAndExchange) {
    game_test::ServeFile("scripts/surfaces.lua", surface_test::DataFile("scripts/surfaces.lua"));
    SurfaceFactory& factory = SurfaceFactory::Instance();
    std::vector<std::string> names;
    for (const auto& entry : factory.GetDefinitions()) names.push_back(entry.first.c_str());
    EXPECT_EQ(names, (std::vector<std::string>{"atoms_sample", "balloons", "bp_pipes2", "codelock_sample", "cutscene1", "dialogue", "hud", "jb_bonus1", "jb_sample",
                                               "jigsaw_sample", "map", "menu", "no_zoom", "notebook", "pause",
                                               "pipes_sample", "sample_chapter", "sample_hall", "sample_pick",
                                               "sample_room", "sample_shore", "sample_talk", "sample_zoom",
                                               "sample_zoom_overlay", "similarity_sample", "sp_shore",
                                               "strategy_guide", "tokens_sample"}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const BasicSurface::Ptr surface = factory.LoadSurfaceByName(name.c_str());
        surface->LoadRecursive();
        LoadPictures(surface);
        EXPECT_TRUE(surface->IsReady());
        // The empty zoom-in layer reads no folder.
        if (name != "no_zoom") {
            EXPECT_EQ(factory.GetSurfaceDirectory(name.c_str()) + "/", surface->GetSurfaceRoot());
        }
    }

    SurfaceContainer container;
    ExchangeLog log;
    Subscribe(container.GetSurfaceExchangedEvent(),
              new ParametricHandler<ExchangeLog, BasicSurface::Ptr>(&log, &ExchangeLog::Exchanged));
    std::unique_ptr<KS50::TLuaTable> list =
        Table("{ Surfaces = { 'sample_hall', 'hud', 'sample_zoom' }, ActiveSurface = 1 }");
    EXPECT_EQ(factory.LoadSurfaceList(container, *list), 1u);
    for (const SurfacePair& pair : container.GetPairs()) LoadPictures(pair.surface);
    const boost::shared_ptr<VisualItemSurface> hud =
        container.GetSurface<VisualItemSurface>(ContainerSurfaceType::kHud);
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->GetVisibility(), SurfaceVisibility::kShown);
    // The HUD covers the screen, its strip at the bottom; it starts hidden,
    // 120 pixels lower.
    EXPECT_EQ(
        hud->GetVisualItemManager()->GetSet("hud_pr_strip", false)->GetItem(0)->image->GetPosition(false),
        KS50::TVec2(512, 683 + 42.5f + 120));
    const BasicSurface::Ptr zoom = container.GetSurfaceByType(ContainerSurfaceType::kZoomin);
    EXPECT_EQ(zoom->GetRectangle(), KS50::TRect(212, 142, 812, 542));
    ASSERT_TRUE(zoom->GetOverSurface());
    EXPECT_TRUE(zoom->IsKindOf(SurfaceKind::kZoominSurface));
    ASSERT_TRUE(zoom->GetOverSurface()->IsKindOf(SurfaceKind::kBorderSurface));
    EXPECT_EQ(static_cast<BorderSurface&>(*zoom->GetOverSurface()).GetFrameRect(),
              KS50::TRect(206, 136, 818, 548));

    // Runs the container on the driven clock, drawing each frame, until
    // done answers true (at most 200 frames).
    const auto runUntil = [&](const std::function<bool()>& done) {
        for (int frame = 0; frame < 200 && !done(); ++frame) {
            Advance(30);
            container.Update();
            Open2d();
            container.Render();
            Close2d();
        }
        return done();
    };
    container.PushActiveType(ContainerSurfaceType::kScene);
    const BasicSurface::Ptr hall = container.GetSurfaceByType(ContainerSurfaceType::kScene);
    EXPECT_EQ(hall->GetVisibility(), SurfaceVisibility::kAppearing);
    EXPECT_TRUE(runUntil([&] { return hall->GetVisibility() == SurfaceVisibility::kShown; }));

    // Walking into the room: the hall slides out, the room fades in.
    container.PrepareSurfaces({"sample_room"});
    LoadPictures(container.FindSurface("sample_room"));
    container.RequestExchange("sample_room", KS50::TPoint(100, 100), false);
    EXPECT_EQ(hall->GetVisibility(), SurfaceVisibility::kDisappearing);
    const BasicSurface::Ptr room = container.FindSurface("sample_room");
    EXPECT_TRUE(runUntil([&] {
        return container.GetSurfaceByType(ContainerSurfaceType::kScene) == room &&
               room->GetVisibility() == SurfaceVisibility::kShown;
    }));
    EXPECT_EQ(log.names, surface_test::Lines{"sample_room"});
    EXPECT_TRUE(dynamic_cast<FadeInTransition*>(room->GetAppearTransition()));
    EXPECT_EQ(container.GetActiveSurface(), room);

    // The close-up zooms out of the point clicked.
    container.RequestExchange("sample_zoom", KS50::TPoint(612, 391), true);
    container.Update();
    EXPECT_EQ(log.names, (surface_test::Lines{"sample_room", "sample_zoom"}));
    EXPECT_EQ(container.GetActiveSurfaceType(), ContainerSurfaceType::kZoomin);
    EXPECT_EQ(zoom->GetVisibility(), SurfaceVisibility::kAppearing);
    const ZoomInTransition* zoomIn = dynamic_cast<ZoomInTransition*>(zoom->GetAppearTransition());
    ASSERT_TRUE(zoomIn);
    EXPECT_EQ(zoomIn->GetOrigin(), KS50::TVec2(-100, -50));
    EXPECT_TRUE(runUntil([&] { return zoom->GetVisibility() == SurfaceVisibility::kShown; }));
}

}  // namespace
