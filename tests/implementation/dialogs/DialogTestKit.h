#pragma once
// What the dialog tests share: the surface test's facade and window script,
// the fixture folder served under its own paths (a probe content in
// "dialog/probe/" with 64 x 32 recorded pictures, window layers and sounds),
// the project's configuration scripts and a content that opens its
// protected parts. WindowDialogTest adds a game window over the fixture
// layers and a game sound manager without a device.

#include <boost/make_shared.hpp>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/assets/TAssetManager.h"
#include "core/sound/TOggDataSource.h"
#include "core/sound/TSoundManager.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowStyle.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/dialogs/UserInterfaceContent.h"
#include "implementation/surfaces/minigame/JewelBoardServices.h"
#include "support/LoopbackSound.h"

namespace dialog_test {

class ProbeContent : public lantern_works::UserInterfaceContent {
public:
    explicit ProbeContent(const char* root = "dialog/probe/") : UserInterfaceContent(root) {}
    using VisualItemContent::FirstItem;
    lantern_works::VisualItemSet* Set(const char* name) { return GetItemManager().GetSet(name, false); }
};

// Serves the files of a folder of the project's data under their data paths.
inline void ServeDataFolder(const std::string& below) {
    const std::filesystem::path root(surface_test::DataFolder());
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::recursive_directory_iterator(root / below)) {
        if (!entry.is_regular_file()) continue;
        game_test::ServeFile(entry.path().lexically_relative(root).generic_string(),
                             game_test::ReadFixture(entry.path().string()));
    }
}

class DialogTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        // The sample contents, the portraits and their strings.
        ServeDataFolder("dialog/specializations");
        ServeDataFolder("images");
        ServeDataFolder("scripts/dialogue_contents");
        surface_test::ServeFixtureFolder(std::string(KS50_TEST_DIR) + "/fixtures");
        picture = item_test::RecordingTexture::Make("pic.png", 64, 32);
        lantern_works::TextureCache::Insert("dialog/probe/images/pic.png", picture);
    }
    void TearDown() override {
        picture.reset();
        surface_test::SurfaceTest::TearDown();
    }

    boost::shared_ptr<item_test::RecordingTexture> picture;
};

// A jewel board that notes when it is given up.
class BoardSurface : public surface_test::RecordingSurface, public lantern_works::JewelBoardServices {
public:
    using RecordingSurface::RecordingSurface;
    bool IsKindOf(int32_t kind) const override {
        return kind == lantern_works::SurfaceKind::kJBSurface || RecordingSurface::IsKindOf(kind);
    }
    void GiveUpBoard() override { Note("give up"); }
};

class WindowDialogTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* file :
             {"sfx/click2.ogg", "sfx/click3.ogg", "sfx/in.ogg", "sfx/out.ogg", "vo/line.ogg"}) {
            game_test::ServeFile(file,
                                 game_test::ReadFixture(surface_test::TestsFolder() +
                                                        "/bwlib/core/sound/fixtures/mono_0_5s.ogg"));
        }
        previousTest =
            lantern_works::SurfaceFactory::RegisterSurfaceType("test_surface", [this](const KS50::str& root) {
                return lantern_works::BasicSurface::Ptr(
                    boost::make_shared<surface_test::RecordingSurface>(root.c_str(), &hooks));
            });
        previousBoard =
            lantern_works::SurfaceFactory::RegisterSurfaceType("test_board", [this](const KS50::str& root) {
                return lantern_works::BasicSurface::Ptr(
                    boost::make_shared<BoardSurface>(root.c_str(), &hooks));
            });
        screen = new KS50::TScreen();
        windowManager->SetScreen(screen);
        KS50::RegisterOggDataSource();
        assets.reset(new KS50::TAssetManager());
        soundEngine.reset(new KS50::TSoundManager(&LoopbackSound::OpenNothing, false));
        lantern_works::ExtendedSoundManager::Create();
    }
    void TearDown() override {
        windowManager->DestroyAll();
        lantern_works::SetPauseWindow(nullptr);
        lantern_works::ExtendedSoundManager::Destroy();
        soundEngine.reset();
        assets.reset();
        lantern_works::SurfaceFactory::RegisterSurfaceType("test_surface", previousTest);
        lantern_works::SurfaceFactory::RegisterSurfaceType("test_board", previousBoard);
        lantern_works::SurfaceFactory::Destroy();
        DialogTest::TearDown();
    }

    // Sound frames of 30 ms: the clock, the game's manager and the engine's pass.
    void SoundFrames(uint32_t ms) {
        for (uint32_t done = 0; done < ms; done += 30) {
            Advance(30);
            lantern_works::ExtendedSoundManager::Instance()->Run();
            soundEngine->UpdateInstances();
            soundEngine->DispatchCallBacks();
        }
    }
    // A window of the class over the named fixture layers, the first active.
    template <class W>
    W* Open(const std::string& layers) {
        W* window = new W();
        screen->AddChild(window, false);
        std::unique_ptr<KS50::TLuaTable> style =
            Table("{ surface_list = { Surfaces = { " + layers + " }, ActiveSurface = 1 } }");
        KS50::TWindowStyle windowStyle(style.get());
        window->Init(&windowStyle);
        return window;
    }
    lantern_works::BasicSurface::Ptr Layer(lantern_works::BasicWindow& window,
                                           lantern_works::ContainerSurfaceType::Type type) {
        return window.GetContainer().GetSurfaceByType(type);
    }
    // The sounds started since the last call, as their files.
    std::vector<std::string> NewSounds() {
        std::vector<std::string> names;
        for (const lantern_works::ExtendedSoundInstance::Ptr& instance :
             lantern_works::ExtendedSoundManager::Instance()->GetInstances()) {
            if (!seen.insert(instance).second) continue;
            const std::string name = instance->GetSound()->GetName().c_str();
            names.push_back(name.substr(0, name.find('?')));
        }
        return names;
    }
    lantern_works::ExtendedSoundInstance::Ptr LastSound() {
        return lantern_works::ExtendedSoundManager::Instance()->GetInstances().back();
    }

    KS50::TScreen* screen = nullptr;
    std::unique_ptr<KS50::TAssetManager> assets;
    std::unique_ptr<KS50::TSoundManager> soundEngine;
    std::set<lantern_works::ExtendedSoundInstance::Ptr> seen;
    lantern_works::SurfaceCreator previousTest;
    lantern_works::SurfaceCreator previousBoard;
};

}  // namespace dialog_test
