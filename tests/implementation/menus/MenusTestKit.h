#pragma once
// The menu windows and screens on the location flow's sample kit: the real
// menu and pause screens from the sample data, a HUD that records what they
// ask, dialog makers that record what they are asked for, the settings over
// the temporary user folder, and the sample window scripts.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/assets/TAssetManager.h"
#include "core/window/TModalWindow.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/ScoreTable.h"
#include "engine/core/Settings.h"
#include "implementation/NameEdit.h"
#include "implementation/dialogs/DialogMakers.h"
#include "implementation/surfaces/ChapterSurface.h"
#include "implementation/surfaces/FlashSurface.h"
#include "implementation/surfaces/MainMenuSurface.h"
#include "implementation/surfaces/MapSurface.h"
#include "implementation/surfaces/PauseSurface.h"
#include "tests/engine/lo/FlowTestKit.h"

namespace menus_test {

typedef std::vector<std::string> Lines;

inline Lines& Notes() {
    static Lines notes;
    return notes;
}

// The HUD calls of the menu screens.
class MenuHud : public lantern_works::HudLink {
public:
    void HideHud() override { Notes().push_back("hud hide"); }
    void ShowHud() override { Notes().push_back("hud show"); }
    void EnableMapButton() override { Notes().push_back("hud map button"); }
    void SetButtonsBlocked(bool blocked) override {
        Notes().push_back(blocked ? "hud block" : "hud unblock");
    }
    void ShowTimer(bool show) override { Notes().push_back(show ? "hud timer in" : "hud timer out"); }
    void SetInventoryLock(bool locked) override { Notes().push_back(locked ? "hud lock" : "hud unlock"); }
    void RequestInventory(bool open, bool force) override {
        Notes().push_back(std::string("hud inventory ") + (open ? "open" : "close") +
                          (force ? " forced" : ""));
    }
    void ShowInfoWindow(const KS50::str& name) override { Notes().push_back(std::string("hud info ") + name.c_str()); }
    bool AskExitToMenu(std::function<void()> onYes) override {
        Notes().push_back("hud ask exit");
        if (!ask) return false;
        yes = onYes;
        return true;
    }
    bool ask = false;
    std::function<void()> yes;
};

// A content the test can tell apart; the makers keep none of them.
class MenuMakers : public lantern_works::DialogMakers {
public:
    ContentPtr MakePremiumContent() override { return Made("premium"); }
    ContentPtr MakeResetGameContent(std::function<void()> onConfirm) override {
        confirm = onConfirm;
        return Made("reset");
    }
    ContentPtr MakeTextualContent(const KS50::str& caption, const KS50::str& text) override {
        return Made(std::string("text ") + caption.c_str() + " / " + text.c_str());
    }
    ContentPtr MakeInfoContent(const KS50::str& caption, const KS50::str& text, const KS50::str&) override {
        return Made(std::string("info ") + caption.c_str() + " / " + text.c_str());
    }
    void ShowDialogueContent(const ContentPtr& content, lantern_works::SurfaceContainer*) override {
        Notes().push_back("show " + NameOf(content));
    }
    ContentPtr Made(const std::string& name) {
        const boost::shared_ptr<int> holder = boost::make_shared<int>(0);
        ContentPtr content(holder, reinterpret_cast<lantern_works::DialogueContent*>(holder.get()));
        names.emplace_back(boost::weak_ptr<lantern_works::DialogueContent>(content), name);
        return content;
    }
    std::string NameOf(const ContentPtr& content) {
        for (const auto& entry : names)
            if (entry.first.lock() == content) return entry.second;
        return "?";
    }
    std::vector<std::pair<boost::weak_ptr<lantern_works::DialogueContent>, std::string>> names;
    std::function<void()> confirm;
};

class MenusTest : public flow_test::FlowTest {
protected:
    // The menu and pause screens load their sample pictures.
    MenusTest() {
        std::filesystem::create_directory_symlink(
            std::filesystem::canonical(std::filesystem::path(surface_test::DataFolder())),
            env.Path("res/assets"));
    }
    void SetUp() override {
        flow_test::FlowTest::SetUp();
        assets.reset(new KS50::TAssetManager());
        for (const char* file :
             {"surfaces/menu/surface.lua", "surfaces/pause/surface.lua", "surfaces/pause/definition.lua",
              "scripts/window/pause_window.lua", "scripts/window/really_exit_window.lua",
              "scripts/window/profiles_window.lua", "scripts/new_profile_special.lua",
              "scripts/window/dialog_parts.lua",
              "surfaces/map/definition.lua", "surfaces/map/surface.lua", "surfaces/cutscene1/definition.lua",
              "surfaces/cutscene1/config.lua", "scripts/surfaces/basic_surface.lua",
              "surfaces/sample_chapter/definition.lua", "scripts/game_locations.lua"})
            game_test::ServeFile(file, surface_test::DataFile(file));
        Mine("main_menu_surface", &Real<lantern_works::MainMenuSurface>);
        Mine("pause_surface", &Real<lantern_works::PauseSurface>);
        Mine("map_surface", &Real<lantern_works::MapSurface>);
        // The opening: the cut-scene, which goes on at once without its
        // movie, and the chapter title.
        Mine("flash_surface", &Real<lantern_works::FlashSurface>);
        Mine("chapter_surface", &Real<lantern_works::ChapterSurface>);
        // The dialogue layer only has to be there.
        Mine("dialogue_surface", &Real<lantern_works::VisualItemSurface>);
        game_test::ServeFile("surfaces/dialogue/definition.lua",
                             surface_test::DataFile("surfaces/dialogue/definition.lua"));
        game_test::ServeFile("surfaces/dialogue/surface.lua",
                             surface_test::DataFile("surfaces/dialogue/surface.lua"));
        // The name field is the game's own, as the start registers it.
        windowManager->RegisterWindowType("NameEdit", lantern_works::NameEdit::ClassId());
        lantern_works::SetHudFinder([this] { return &hud; });
        lantern_works::InstallDialogMakers(&makers);
        lantern_works::Settings::Create();
        Notes().clear();
        lantern_works::SetEarlyQuit(false);
        lantern_works::ClearFadeoutRequest();
    }
    void TearDown() override {
        windowManager->DestroyAll();
        lantern_works::SetPauseWindow(nullptr);
        lantern_works::InstallDialogMakers(nullptr);
        lantern_works::Settings::Destroy();
        // Its lines were read from this test's user folder.
        lantern_works::ScoreTable::Destroy();
        for (auto& entry : mine)
            lantern_works::SurfaceFactory::RegisterSurfaceType(entry.first, entry.second);
        lantern_works::SetEarlyQuit(false);
        lantern_works::ClearFadeoutRequest();
        flow_test::FlowTest::TearDown();
        assets.reset();
    }
    // The sample screen of the class; its pictures count as loaded.
    template <class S>
    class Ready : public S {
    public:
        explicit Ready(const KS50::str& root) : S(root) {}
        bool IsReady() override { return true; }
    };
    template <class S>
    static lantern_works::BasicSurface::Ptr Real(const KS50::str& root) {
        return lantern_works::BasicSurface::Ptr(boost::make_shared<Ready<S>>(root));
    }
    void Mine(const char* type, lantern_works::SurfaceCreator creator) {
        mine.emplace_back(type, lantern_works::SurfaceFactory::RegisterSurfaceType(type, creator));
    }
    // A window of the class under a frame in a modal window of the name,
    // initialised from the style.
    template <class W>
    W* OpenIn(const char* modalName, const std::string& style) {
        KS50::TWindow* frame = new KS50::TWindow();
        PushModal(modalName)->AddChild(frame, false);
        W* window = new W();
        frame->AddChild(window, false);
        std::unique_ptr<KS50::TLuaTable> table = Table(style);
        KS50::TWindowStyle windowStyle(table.get());
        window->Init(&windowStyle);
        return window;
    }
    // Updates until the game window's first screen is shown, or 400 passed.
    bool Opened(const std::string& name) {
        for (int i = 0; i < 400; ++i) {
            if (MainName() == name &&
                Container().GetSurfaceByType(lantern_works::ContainerSurfaceType::kScene)->GetVisibility() ==
                    lantern_works::SurfaceVisibility::kShown)
                return true;
            Frames(1);
        }
        return false;
    }
    KS50::TModalWindow* Top() { return windowManager->GetTopModalWindow(); }
    // The game window over the main menu, the HUD and the dialogue layer,
    // on the sample location; its menu shown.
    lantern_works::MainMenuSurface& OpenMenu() {
        Location();
        window = new lantern_works::GameWindow();
        screen->AddChild(window, false);
        std::unique_ptr<KS50::TLuaTable> style =
            Table("{ surface_list = { Surfaces = { 'menu', 'hud', 'dialogue' }, ActiveSurface = 1 } }");
        KS50::TWindowStyle windowStyle(style.get());
        window->Init(&windowStyle);
        EXPECT_TRUE(Opened("menu"));
        return *Container().GetSurface<lantern_works::MainMenuSurface>(
            lantern_works::ContainerSurfaceType::kScene);
    }

    // A modal window of the name on top of the manager's stack.
    KS50::TModalWindow* PushModal(const char* name) {
        KS50::TModalWindow* modal = new KS50::TModalWindow();
        modal->SetName(name);
        windowManager->PushModal(modal);
        return modal;
    }
    // The Lua global's type name.
    std::string TypeOf(const char* global) { return Eval(std::string("type(") + global + ")"); }

    std::unique_ptr<KS50::TAssetManager> assets;
    MenuHud hud;
    MenuMakers makers;
    std::vector<std::pair<const char*, lantern_works::SurfaceCreator>> mine;
};

}  // namespace menus_test
