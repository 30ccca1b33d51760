#pragma once
// What the mini-game frame, parallax and cheat-window tests share: a game
// window (or one of its kinds) over a main screen the test chooses, a HUD
// layer, a zoom-in layer and a dialogue layer, all built by the factory; the
// running game's hooks with a guide that notes what it finishes; a recording
// HUD link; a location flow with its scene API; the game state on the driven
// clock.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lua/TScript.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowStyle.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/EntryHooks.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/GameWiring.h"
#include "implementation/MiniGameSurface.h"
#include "implementation/PersistentAssets.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/ZoominSurface.h"
#include "implementation/dialogs/guide/GuideLink.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "support/PlatformTestEnv.h"
#include "tests/engine/lo/LoTestKit.h"

namespace minigame_test {

typedef std::vector<std::string> Lines;

// A guide that notes the entries it is asked to finish.
class RecordingGuide : public lantern_works::GuideLink {
public:
    explicit RecordingGuide(Lines* log) : log(log) {}
    void FinishEntries(uint32_t kind) override { log->push_back("finish entries " + std::to_string(kind)); }
    Lines* log;
};

// The running game's hooks, with the recording guide.
class TestWiring : public lantern_works::GameWiring {
public:
    explicit TestWiring(Lines* log) : log(log) {}
    lantern_works::GuideLink* MakeGuide(lantern_works::SurfaceContainer*) override {
        return new RecordingGuide(log);
    }
    // No menu dialog opens here, so none reads its configuration.
    ContentPtr MakeOptionsContent() override { return ContentPtr(); }
    ContentPtr MakeRulesContent() override { return ContentPtr(); }
    ContentPtr MakeScoreContent() override { return ContentPtr(); }
    ContentPtr MakeCreditsContent() override { return ContentPtr(); }
    Lines* log;
};

// Notes what the game asks of the HUD.
class RecordingHud : public lantern_works::HudLink {
public:
    explicit RecordingHud(Lines* log) : log(log) {}
    void RequestInventory(bool open, bool force) override {
        Note(std::string("inventory ") + (open ? "open" : "close") + (force ? " forced" : ""));
    }
    void UpdateHudCoinsCounter(bool shown, bool reset) override {
        Note(std::string("coins") + (shown ? " shown" : "") + (reset ? " reset" : ""));
    }
    void UpdateJewelsCounter() override { Note("jewels"); }
    void UpdateHintsCounter() override { Note("hints"); }
    void ShowInfoWindow(const KS50::str& name) override { Note(std::string("info ") + name.c_str()); }
    void ShowHintMeter(bool show) override { Note(std::string("hint meter ") + (show ? "on" : "off")); }
    void SetInventoryHiding(bool hiding) override {
        Note(std::string("inventory hiding ") + (hiding ? "on" : "off"));
    }
    void SetCountdown(int32_t ms) override { Note("countdown " + std::to_string(ms)); }
    void SetTimerKind(uint32_t kind) override { Note("timer kind " + std::to_string(kind)); }
    void SetCloseInventoryOnEvent(bool close) override {
        Note(std::string("close inventory on event ") + (close ? "on" : "off"));
    }
    void SetScrollingPuzzleCounter(int32_t value) override { scrollingCounter = value; }
    int32_t GetScrollingPuzzleCounter() override { return scrollingCounter; }
    void Note(const std::string& line) { log->push_back(line); }
    Lines* log;
    int32_t scrollingCounter = 0;
};

// A mini-game that notes its hooks in a log.
class NotingGame : public lantern_works::MiniGameSurface {
public:
    NotingGame(const KS50::str& root, Lines* log) : MiniGameSurface(root), log(log) {}
    void OnStarted() override {
        MiniGameSurface::OnStarted();
        log->push_back("started");
    }
    void OnStopped() override {
        MiniGameSurface::OnStopped();
        log->push_back("stopped");
    }
    void OnTimeOut() override { log->push_back("time out"); }
    void SolveAndSkip() override {
        log->push_back("solve and skip");
        MiniGameSurface::SolveAndSkip();
    }
    Lines* log;
};

inline lantern_works::PersistentManagerMap& NoManagers() {
    static lantern_works::PersistentManagerMap none;
    return none;
}

class MiniGameTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        game_test::ServeFile("scripts/surfaces.lua",
                             "Surfaces = { { name = 'scene', script = 't/scene.lua' },"
                             " { name = 'hud', script = 't/hud.lua' },"
                             " { name = 'zoom', script = 't/zoom.lua' },"
                             " { name = 'dialogue', script = 't/dialogue.lua' },"
                             " { name = 'button_menu', script = 't/button_menu.lua' } }");
        game_test::ServeFile("t/button_menu.lua",
                             "SurfaceInfo = { ContainerSurfaceType = 1, Visible = false,"
                             " Load = { SurfaceType = 'test_plain', SurfaceRoot = 't/' } }");
        game_test::ServeFile("t/scene.lua",
                             "SurfaceInfo = { ContainerSurfaceType = 1, Load = { SurfaceType = 'test_main', "
                             "SurfaceRoot = 't/' } }");
        game_test::ServeFile("t/hud.lua",
                             "SurfaceInfo = { ContainerSurfaceType = 2, Load = { SurfaceType = 'test_plain', "
                             "SurfaceRoot = 't/' } }");
        game_test::ServeFile("t/zoom.lua",
                             "SurfaceInfo = { ContainerSurfaceType = 3, Visible = false,"
                             " Load = { SurfaceType = 'test_zoom', SurfaceRoot = 't/' } }");
        game_test::ServeFile("t/dialogue.lua",
                             "SurfaceInfo = { ContainerSurfaceType = 10, Visible = false,"
                             " Load = { SurfaceType = 'test_plain', SurfaceRoot = 't/' } }");
        game_test::ServeFile("t/surface.lua", "return {}");
        game_test::ServeFile("scripts/surfaces/paralax_surface.lua", "surface = {}");
        Register("test_main", [this](const KS50::str& root) { return makeMain(root); });
        Register("test_plain", [](const KS50::str& root) {
            return lantern_works::BasicSurface::Ptr(
                boost::make_shared<lantern_works::VisualItemSurface>(root));
        });
        Register("test_zoom", [](const KS50::str& root) {
            return lantern_works::BasicSurface::Ptr(boost::make_shared<lantern_works::ZoominSurface>(root));
        });
        screen = new KS50::TScreen();
        windowManager->SetScreen(screen);
        wiring.Install();
        previousHud = lantern_works::SetHudFinder([this] { return &hud; });
        lantern_works::SetPersistentManagersSource(&NoManagers);
        lantern_works::GameState::Create(0);
    }
    void TearDown() override {
        windowManager->DestroyAll();
        lantern_works::PuzzleLogicalSequence::Destroy();
        // Before the wiring, which takes its inventory back.
        lantern_works::GameState::Destroy();
        lantern_works::RemoveGameWiring();
        for (auto& entry : previousTypes)
            lantern_works::SurfaceFactory::RegisterSurfaceType(entry.first, entry.second);
        lantern_works::SurfaceFactory::Destroy();
        surface_test::SurfaceTest::TearDown();
    }
    void Register(const char* type, lantern_works::SurfaceCreator creator) {
        previousTypes.emplace_back(type, lantern_works::SurfaceFactory::RegisterSurfaceType(type, creator));
    }

    // A window of the class over the main screen, the HUD, the zoom-in and
    // the dialogue layer, the main screen active.
    template <class W = lantern_works::GameWindow>
    W* Open() {
        W* made = new W();
        screen->AddChild(made, false);
        std::unique_ptr<KS50::TLuaTable> style = Table(
            "{ surface_list = { Surfaces = { 'scene', 'hud', 'zoom', 'dialogue' }, ActiveSurface = 1 } }");
        KS50::TWindowStyle windowStyle(style.get());
        made->Init(&windowStyle);
        window = made;
        return made;
    }
    lantern_works::SurfaceContainer& Container() { return window->GetContainer(); }
    lantern_works::BasicSurface::Ptr Main() {
        return Container().GetSurfaceByType(lantern_works::ContainerSurfaceType::kScene);
    }
    // A flow over the location, its block 0 current and its API installed,
    // active and not restoring.
    lantern_works::PuzzleLogicalSequence& Flow(const std::string& definition = "{ { LogicalItems = {} } }") {
        return lo_test::StartFlow(*Table(definition));
    }
    // Whether the line was logged; forgets the log.
    bool Took(const std::string& line) {
        bool found = false;
        for (const std::string& each : log) found = found || each == line;
        log.clear();
        return found;
    }

    TPlatformTestEnv env;
    game_test::FatalErrorTrap trap;
    KS50::TScreen* screen = nullptr;
    lantern_works::GameWindow* window = nullptr;
    Lines log;
    TestWiring wiring{&log};
    RecordingHud hud{&log};
    lantern_works::HudFinder previousHud;
    // What the main layer is made of; a plain visual-item surface unless
    // the test says otherwise.
    std::function<lantern_works::BasicSurface::Ptr(const KS50::str&)> makeMain = [](const KS50::str& root) {
        return lantern_works::BasicSurface::Ptr(boost::make_shared<lantern_works::VisualItemSurface>(root));
    };
    std::vector<std::pair<const char*, lantern_works::SurfaceCreator>> previousTypes;
};

}  // namespace minigame_test
