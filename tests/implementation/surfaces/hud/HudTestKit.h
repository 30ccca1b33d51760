#pragma once
// What the HUD tests share: a game window over the sample HUD and dialogue
// surface and one scene layer of the fixture (a plain surface, a gameplay
// screen, a search, the main menu, a jewel board, a scrolling puzzle or a
// mini-game), the fixture's strings, a game state, settings, the sounds the
// HUD asks for and a driven clock.

#include <boost/make_shared.hpp>
#include <string>
#include <vector>

#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/core/Settings.h"
#include "engine/lo/LoTestKit.h"
#include "implementation/EntryHooks.h"
#include "implementation/GameWiring.h"
#include "implementation/GameplaySurface.h"
#include "implementation/dialogs/DialogTestKit.h"
#include "implementation/dialogs/guide/GuideLink.h"
#include "implementation/surfaces/hud/HudSurface.h"
#include "implementation/surfaces/minigame/JewelBoardServices.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"

namespace hud_test {

// A gameplay screen that counts its time-ups; kind 26 with search set.
class CountingGameplay : public lantern_works::GameplaySurface {
public:
    CountingGameplay(const KS50::str& root, bool search) : GameplaySurface(root), search(search) {}
    bool IsKindOf(int32_t kind) const override {
        return (search && kind == lantern_works::SurfaceKind::kHiddenObjectGameplaySurface) ||
               GameplaySurface::IsKindOf(kind);
    }
    void TimeUp() override { ++timeUps; }
    bool search;
    int timeUps = 0;
};

// A scene-layer surface answering one more kind, noting the services the
// HUD calls.
class KindSurface : public surface_test::RecordingSurface,
                    public lantern_works::JewelBoardServices,
                    public lantern_works::ScrollingPuzzleServices {
public:
    KindSurface(const std::string& root, surface_test::Lines* log, int32_t kind)
        : RecordingSurface(root, log), kind(kind) {}
    bool IsKindOf(int32_t k) const override { return k == kind || RecordingSurface::IsKindOf(k); }
    void AskExit(const boost::shared_ptr<lantern_works::SimpleSubscriber>&) override { Note("ask exit"); }
    void ResetParalax() override { Note("reset parallax"); }
    void StartPlacement() override { Note("start placement"); }
    void StopReadyGo() override { Note("stop ready-go"); }
    void AdvancePatternMode() override { Note("advance pattern"); }
    bool ApplyQuadrantBonus() override {
        Note("quadrant");
        return quadrantUsed;
    }
    void ShowUndergroundRiverNonGoldTip() override { Note("river tip"); }
    void DisableBonusCursors() override { Note("cursors off"); }
    int32_t kind;
    // What the quadrant bonus answers: used, or given back.
    bool quadrantUsed = true;
};

// A logical item of a name and a class number.
class NamedItem : public lo_test::RecordingItem {
public:
    NamedItem(const char* itemName, unsigned kind) : RecordingItem(nullptr, kind) { name = itemName; }
};

// A control whose animation is the sample HUD's "HudChangeMessage" stand-in
// named by the test.
class TestControl : public lantern_works::IControl {
public:
    TestControl(int32_t type, const char* animation) : type(type), animation(animation) {}
    int32_t GetControlType() const override { return type; }
    void Draw() override {}
    KS50::str GetAnimationName() const override { return animation.c_str(); }
    int32_t type;
    std::string animation;
};

// The guide names the game window's guide is asked to show.
class RecordingGuide : public lantern_works::GuideLink {
public:
    explicit RecordingGuide(std::vector<std::string>* shown) : shown(shown) {}
    void ShowGuide(const KS50::str& name) override { shown->push_back(name.c_str()); }
    std::vector<std::string>* shown;
};

class GuideHooks : public lantern_works::EntryHooks {
public:
    lantern_works::GuideLink* MakeGuide(lantern_works::SurfaceContainer*) override {
        return new RecordingGuide(&shown);
    }
    std::vector<std::string> shown;
};

// A HUD whose hint target and its facts the test gives.
class HintHud : public lantern_works::HudSurface {
public:
    using HudSurface::HudSurface;
    lantern_works::VisualItemSet* FindHintTarget(int32_t, lantern_works::LogicalItem*& item) override {
        item = nullptr;
        return target;
    }
    lantern_works::HudRules::HintFacts GetHintFacts(lantern_works::LogicalItem*) override { return facts; }
    lantern_works::VisualItemSet* target = nullptr;
    lantern_works::HudRules::HintFacts facts;
};

class HudTest : public dialog_test::WindowDialogTest {
protected:
    HudTest() { stringsFile = KS50_TEST_DIR "/fixtures/strings.xml"; }

    void SetUp() override {
        dialog_test::WindowDialogTest::SetUp();
        dialog_test::ServeDataFolder("surfaces/hud");
        dialog_test::ServeDataFolder("surfaces/dialogue");
        dialog_test::ServeDataFolder("surfaces/border");
        game_test::ServeFile("scripts/game_locations.lua",
                             surface_test::DataFile("scripts/game_locations.lua"));
        lantern_works::GameState::Create(0);
        lantern_works::Settings::Create();
        const auto kind = [this](const char* type, int32_t number) {
            return lantern_works::SurfaceFactory::RegisterSurfaceType(
                type, [this, number](const KS50::str& root) {
                    return lantern_works::BasicSurface::Ptr(
                        boost::make_shared<KindSurface>(root.c_str(), &hooks, number));
                });
        };
        previous = {
            {"test_gameplay", lantern_works::SurfaceFactory::RegisterSurfaceType(
                                  "test_gameplay",
                                  [](const KS50::str& root) {
                                      return lantern_works::BasicSurface::Ptr(
                                          boost::make_shared<CountingGameplay>(root, false));
                                  })},
            {"test_search", lantern_works::SurfaceFactory::RegisterSurfaceType(
                                "test_search",
                                [](const KS50::str& root) {
                                    return lantern_works::BasicSurface::Ptr(
                                        boost::make_shared<CountingGameplay>(root, true));
                                })},
            {"test_menu", kind("test_menu", lantern_works::SurfaceKind::kMainMenuSurface)},
            {"hud_test_board", kind("hud_test_board", lantern_works::SurfaceKind::kJBSurface)},
            {"test_scrolling", kind("test_scrolling", lantern_works::SurfaceKind::kScrollingPuzzleSurface)},
            {"test_minigame", kind("test_minigame", lantern_works::SurfaceKind::kMiniGameSurface)},
        };
        previousEntryHooks = lantern_works::InstallEntryHooks(&guides);
        previousListener = lantern_works::SetSoundPlayListener(
            [this](const KS50::str& name, bool, float, uint32_t) { sounds.push_back(name.c_str()); });
        previousFinder = lantern_works::SetHudFinder([] {
            lantern_works::GameWindow* window = lantern_works::GetGameWindow();
            return window ? dynamic_cast<lantern_works::HudLink*>(
                                lantern_works::GameWindow::GetHudSurface().get())
                          : nullptr;
        });
    }
    void TearDown() override {
        lantern_works::SetHudFinder(previousFinder);
        lantern_works::InstallEntryHooks(previousEntryHooks);
        lantern_works::SetSoundPlayListener(previousListener);
        CloseGame();
        windowManager->DestroyAll();
        for (const auto& row : previous)
            lantern_works::SurfaceFactory::RegisterSurfaceType(row.first, row.second);
        lantern_works::Settings::Destroy();
        dialog_test::WindowDialogTest::TearDown();
    }

    // A game window over the scene layer, the HUD and the dialogue surface.
    lantern_works::HudSurface& OpenHud(const std::string& sceneLayer = "scene") {
        game = Open<lantern_works::GameWindow>("'" + sceneLayer + "', 'hud', 'dialogue'");
        hud = game->GetContainer().GetSurface<lantern_works::HudSurface>(
            lantern_works::ContainerSurfaceType::kHud);
        EXPECT_TRUE(hud);
        sounds.clear();
        return *hud;
    }
    // Closes the game window, and the HUD with it.
    void CloseGame() {
        hud.reset();
        if (!game) return;
        screen->RemoveChild(game);
        delete game;
        game = nullptr;
    }
    lantern_works::SurfaceContainer& Container() { return game->GetContainer(); }
    lantern_works::VisualItemSet& Set(const char* name) {
        return *hud->GetVisualItemManager()->GetSet(name, false);
    }
    std::string Text(const char* set) { return Set(set).GetItem(0)->GetText().c_str(); }
    lantern_works::ItemButton::Ptr Button(const char* name) {
        return lantern_works::FindButton(hud->GetButtons(), name, false);
    }
    // Moves the clock on and runs the HUD's frames, one per 20 ms.
    void Run(uint32_t ms) {
        for (uint32_t done = 0; done < ms; done += 20) {
            Advance(20);
            hud->UpdateVisibility();
        }
    }
    // A press and a release at the point through the container.
    void Click(const KS50::TPoint& at) {
        Container().DispatchMouseDown(at);
        Container().DispatchMouseUp(at);
    }
    KS50::TPoint CentreOf(const char* set) { return lantern_works::ToPoint(Set(set).GetCenter()); }
    bool Heard(const std::string& name) const {
        for (const std::string& sound : sounds)
            if (sound == name) return true;
        return false;
    }

    lantern_works::GameWindow* game = nullptr;
    boost::shared_ptr<lantern_works::HudSurface> hud;
    std::vector<std::string> sounds;
    std::vector<std::pair<const char*, lantern_works::SurfaceCreator>> previous;
    lantern_works::SoundPlayListener previousListener;
    lantern_works::HudFinder previousFinder;
    GuideHooks guides;
    lantern_works::EntryHooks* previousEntryHooks = nullptr;
};

}  // namespace hud_test
