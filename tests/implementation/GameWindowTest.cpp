// The basic and game windows over recording test surfaces built by the
// factory, with recording entry hooks, game hooks, guide and dialog makers,
// on the driven clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/make_shared.hpp>
#include <memory>
#include <string>

#include "core/lua/TScript.h"
#include "core/window/TModalWindow.h"
#include "core/window/TScreen.h"
#include "core/window/TWindowStyle.h"
#include "core/winscript/TWindowScript.h"
#include "engine/core/GameFunctions.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/EntryHooks.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/dialogs/DialogMakers.h"
#include "implementation/dialogs/guide/GuideLink.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::str;
using KS50::TPoint;
using surface_test::Lines;

namespace {

// Function-local static, so the recorders below write into one sequence and a test can check the
// order across guide, dialogs, hooks and managers. It outlives a test, which is why SetUp clears
// it; tests clear it again to drop the lines that opening a window adds.
Lines& Log() {
    static Lines log;
    return log;
}
void Note(const std::string& line) { Log().push_back(line); }
// Compares the clock on top of the stack with the game clock, so a note carries the tag just when
// the code under test made the game clock current before calling out.
bool OnGameClock() {
    return GetClockStack()->GetCurrentClock() == GetClockStack()->GetClock(ClockStack::ctGameClock);
}
std::string ClockTag() { return OnGameClock() ? " (game clock)" : ""; }

// A shared handle that stands for a thing of a class the test cannot make:
// only its address matters.
template <class T>
boost::shared_ptr<T> Token() {
    // The aliasing constructor shares ownership of the int but stores its address as a T pointer.
    // The int is what gets deleted at the end, so T may stay incomplete; the pointer must be
    // compared and not dereferenced. Two tokens alive at once have different addresses.
    const boost::shared_ptr<int> holder = boost::make_shared<int>(0);
    return boost::shared_ptr<T>(holder, reinterpret_cast<T*>(holder.get()));
}

struct RecordingGuide : GuideLink {
    // Noted so that a test can see when the owning window lets its guide go.
    ~RecordingGuide() override { Note("guide gone"); }
    void LoadSurfaceEntries(const str& name) override { Note(std::string("load ") + name.c_str()); }
    void DispatchTimeEvents() override { Note("time events" + ClockTag()); }
    void ShowGuide(const str& name) override { Note(std::string("show guide ") + name.c_str()); }
    void FollowLocationFlow() override { Note("follow flow"); }
};

struct RecordingEntry : EntryHooks {
    // Hands over a raw new object that the window then owns: deleting the window logs "guide
    // gone". The two texts tell whether a container was passed.
    GuideLink* MakeGuide(SurfaceContainer* container) override {
        Note(container ? "guide made on container" : "guide made");
        return new RecordingGuide();
    }
    void DrawHeldItem(InventoryEntry* entry, const TPoint& at) override {
        // Keeps the bare pointer for an address check. The tests pass a Token here, so nothing may
        // be read through it.
        held = entry;
        Note("held at " + std::to_string(at.x) + "," + std::to_string(at.y));
    }
    InventoryEntry* held = nullptr;
};

struct RecordingGame : GameHooks {
    // Turning flow off takes "follow flow" out of the build log, which the default hooks test
    // depends on.
    bool HasLogicalSequence() override { return flow; }
    void SaveLogicalState(int) override { Note("save"); }
    bool flow = true;
};

struct RecordingMakers : DialogMakers {
    ContentPtr MakeOptionsContent() override { return Made("options"); }
    ContentPtr MakeRulesContent() override { return Made("rules"); }
    ContentPtr MakeScoreContent() override { return Made("score"); }
    ContentPtr MakeCreditsContent() override { return Made("credits"); }
    void InitializeContent(const ContentPtr& content) override { Note("init " + NameOf(content)); }
    void ShowDialogueContent(const ContentPtr& content, SurfaceContainer* container) override {
        Note("show " + NameOf(content));
        shownIn = container;
    }
    // Stores the handle under its name before returning it. Keeping it here also keeps the address
    // in use, so a later token cannot get the same one and be mistaken for it.
    ContentPtr Made(const std::string& name) {
        Note("make " + name);
        made.emplace_back(name, Token<DialogueContent>());
        return made.back().second;
    }
    // Finds a content by handle identity, since a token has nothing inside to read. A handle that
    // Made did not give out, a null one included, is named "?".
    std::string NameOf(const ContentPtr& content) {
        for (const auto& entry : made)
            if (entry.second == content) return entry.first;
        return "?";
    }
    std::vector<std::pair<std::string, ContentPtr>> made;
    SurfaceContainer* shownIn = nullptr;
};

// Stands in as the source of persistent managers and records under which clock it was asked. The
// map is static because the caller receives a reference to it.
PersistentManagerMap& RecordedManagers() {
    static PersistentManagerMap none;
    Note("managers" + ClockTag());
    return none;
}

// The cut-scene screen's kind.
class CutScene : public surface_test::RecordingSurface {
public:
    using RecordingSurface::RecordingSurface;
    // Adds the flash kind and leaves the recording surface's own kinds answering as before.
    bool IsKindOf(int32_t kind) const override {
        return kind == SurfaceKind::kFlashSurface || RecordingSurface::IsKindOf(kind);
    }
};

class WindowTest : public surface_test::SurfaceTest {
protected:
    // The base fixture comes first, then the surface types, the screen and the recorders, because
    // a window calls on them while it initialises. The replaced creators and managers source are
    // kept so that TearDown can put them back.
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        surface_test::ServeFixtureFolder(KS50_TEST_DIR "/fixtures/container");
        surface_test::ServeFixtureFolder(KS50_TEST_DIR "/fixtures/window");
        // The creator captures this fixture and hands out a pointer to its hooks, so it must be
        // unregistered before the fixture is gone.
        previousTest = SurfaceFactory::RegisterSurfaceType("test_surface", [this](const str& root) {
            return BasicSurface::Ptr(
                boost::make_shared<surface_test::RecordingSurface>(root.c_str(), &hooks));
        });
        previousCut = SurfaceFactory::RegisterSurfaceType("test_cutscene", [this](const str& root) {
            return BasicSurface::Ptr(boost::make_shared<CutScene>(root.c_str(), &hooks));
        });
        screen = new KS50::TScreen();
        windowManager->SetScreen(screen);
        InstallEntryHooks(&entry);
        InstallGameHooks(&game);
        InstallDialogMakers(&makers);
        previousSource = SetPersistentManagersSource(&RecordedManagers);
        Log().clear();
        SetEarlyQuit(false);
    }
    void TearDown() override {
        // Windows go first, while the recorders they may still call are installed and alive. After
        // that the hooks are reset and the saved creators and source restored, so that no pointer
        // into this fixture is left for the next test.
        windowManager->DestroyAll();
        SetPauseWindow(nullptr);
        SetPersistentManagersSource(previousSource);
        InstallEntryHooks(nullptr);
        InstallGameHooks(nullptr);
        InstallDialogMakers(nullptr);
        SurfaceFactory::RegisterSurfaceType("test_surface", previousTest);
        SurfaceFactory::RegisterSurfaceType("test_cutscene", previousCut);
        SurfaceFactory::Destroy();
        SetEarlyQuit(false);
        surface_test::SurfaceTest::TearDown();
    }

    // A window of the class in the screen, initialised from the style.
    template <class W>
    W* Open(const std::string& surfaces, int active = 1) {
        // The window joins the screen before Init. With "'scene_a', 'hud'" and 3 the style reads {
        // surface_list = { Surfaces = { 'scene_a', 'hud' }, ActiveSurface = 3 } }. The table is
        // held by a local and lives until Init has returned.
        W* window = new W();
        screen->AddChild(window, false);
        std::unique_ptr<KS50::TLuaTable> style =
            Table("{ surface_list = { Surfaces = { " + surfaces +
                  " }, ActiveSurface = " + std::to_string(active) + " } }");
        KS50::TWindowStyle windowStyle(style.get());
        window->Init(&windowStyle);
        return window;
    }
    GameWindow* OpenGame() { return Open<GameWindow>("'scene_a', 'hud', 'zoom_a', 'dialogue'"); }
    // Manager updates, 16 ms apart.
    void Frames(int n) {
        // Time moves before the update, so the first update already sees 16 ms gone and n frames
        // add up to n * 16 ms; Frames(60) is 960 ms.
        for (int i = 0; i < n; ++i) {
            Advance(16);
            windowManager->Update();
        }
    }
    void Destroy(KS50::TWindow* window) {
        // Taken out of the screen before the delete, or the screen would keep a dangling child
        // that DestroyAll later reaches.
        screen->RemoveChild(window);
        delete window;
    }
    int Count(const Lines& lines, const std::string& line) {
        // Counts whole lines that are equal, so "scene_a:update" does not match a line with a
        // clock tag added.
        return int(std::count(lines.begin(), lines.end(), line));
    }

    KS50::TScreen* screen = nullptr;
    RecordingEntry entry;
    RecordingGame game;
    RecordingMakers makers;
    PersistentManagersSource previousSource = nullptr;
    SurfaceCreator previousTest;
    SurfaceCreator previousCut;
};

// The pairs keep the order of the style's list, and the active type, 1 by default in Open, decides
// which layer must not be hidden.
TEST_F(WindowTest, StyleFillsTheContainerAndShowsTheActiveLayer) {
    BasicWindow* window = Open<BasicWindow>("'scene_a', 'hud', 'zoom_a'");
    const SurfaceContainer& container = window->GetContainer();
    ASSERT_EQ(3u, container.GetPairs().size());
    EXPECT_EQ(std::string("scene_a"), container.GetPairs()[0].surface->GetName().c_str());
    EXPECT_EQ(std::string("hud"), container.GetPairs()[1].surface->GetName().c_str());
    EXPECT_EQ(std::string("zoom_a"), container.GetPairs()[2].surface->GetName().c_str());
    EXPECT_EQ(1, container.GetActiveSurfaceType());
    EXPECT_NE(SurfaceVisibility::kHidden, container.GetPairs()[0].surface->GetVisibility());
    EXPECT_EQ(window, screen->GetFocusWindow());

    // The list holds a scene and a HUD but nothing of type 3, so choosing the active layer is
    // fatal.
    EXPECT_EQ("Can not locate surface by type",
              FatalMessageOf([&] { Open<BasicWindow>("'scene_a', 'hud'", 3); }));
    // Open writes a surface_list into each style, so the window without one is set up by hand.
    EXPECT_EQ("Required subtable 'surface_list' not found", FatalMessageOf([&] {
                  BasicWindow* bare = new BasicWindow();
                  screen->AddChild(bare, false);
                  std::unique_ptr<KS50::TLuaTable> style = Table("{ }");
                  KS50::TWindowStyle windowStyle(style.get());
                  bare->Init(&windowStyle);
              }));
}

TEST_F(WindowTest, TimerUpdatesOncePerManagerUpdateWhileOnTop) {
    Open<BasicWindow>("'scene_a'");
    // Drops what opening the window recorded, so that three frames must give exactly three
    // updates.
    hooks.clear();
    Frames(3);
    EXPECT_EQ(3, Count(hooks, "scene_a:update"));
    // A modal window over the window's stops its timer.
    KS50::TModalWindow* cover = new KS50::TModalWindow();
    windowManager->PushModal(cover);
    hooks.clear();
    Frames(3);
    EXPECT_EQ(0, Count(hooks, "scene_a:update"));
}

TEST_F(WindowTest, InputGoesToTheContainer) {
    BasicWindow* window = Open<BasicWindow>("'scene_a', 'hud'");
    // The cast relies on the factory having built the scene with one of the creators registered in
    // SetUp, both of which make a RecordingSurface.
    auto& scene = static_cast<surface_test::RecordingSurface&>(
        *window->GetContainer().GetSurfaceByType(ContainerSurfaceType::kScene));
    TPoint point(5, 5);
    // The answer to a press comes from the surfaces: false while none takes it, true once the
    // scene does. Key down and mouse move are reported as handled here without such a switch, and
    // key up is not, even for Escape (27).
    EXPECT_FALSE(window->OnMouseDown(&point));
    scene.takeDown = true;
    EXPECT_TRUE(window->OnMouseDown(&point));
    EXPECT_FALSE(window->OnKeyUp('a'));
    EXPECT_FALSE(window->OnKeyUp(27));
    EXPECT_TRUE(window->OnKeyDown('a', 0));
    EXPECT_TRUE(window->OnMouseMove(&point));
    EXPECT_GE(Count(hooks, "scene_a:key"), 1);
}

TEST_F(WindowTest, GameWindowBuildsInOrder) {
    // The log is not cleared after opening, so it must match from the first line. The four
    // contents are made before the guide exists and initialised after the HUD's entries are
    // loaded. Score is made third but initialised last, so the two orders differ.
    OpenGame();
    EXPECT_EQ((Lines{"make options", "make rules", "make score", "make credits", "managers (game clock)",
                     "guide made on container", "load hud", "init options", "init rules", "init credits",
                     "init score", "follow flow"}),
              Log());
}

TEST_F(WindowTest, DefaultHooksGiveAQuietGuideAndNoContents) {
    // Undoes what SetUp installed, leaving the built-in defaults. The managers source is a
    // separate setting and stays, hence the one line in the log. The calls after it must get by
    // without dialog contents or a recording guide.
    InstallEntryHooks(nullptr);
    InstallDialogMakers(nullptr);
    game.flow = false;
    GameWindow* window = OpenGame();
    EXPECT_EQ((Lines{"managers (game clock)"}), Log());
    Frames(2);
    GameWindow::ShowOptions();
    ShowGuide("hint");
    EXPECT_EQ(window, GetGameWindow());
}

TEST_F(WindowTest, StartupOptionSetsTheCheatKeys) {
    const struct {
        const char* option;
        bool cheat;
    } rows[] = {{"sample_room", true}, {"menu", true}, {"", false}};
    // Cheat mode is a singleton's state, so it is cleared before each row; otherwise the empty
    // option would inherit true from "menu". A new screen follows DestroyAll because Open adds to
    // whatever the fixture's screen points at.
    for (const auto& row : rows) {
        GameState::Instance().SetCheatMode(false);
        GameState::Instance().SetStartScreen(row.option);
        OpenGame();
        EXPECT_EQ(row.cheat, GameState::Instance().IsCheatMode()) << row.option;
        windowManager->DestroyAll();
        screen = new KS50::TScreen();
        windowManager->SetScreen(screen);
    }
}

TEST_F(WindowTest, UpdateRunsGuideEffectsAndContainerOnTheGameClock) {
    GameWindow* window = OpenGame();
    // Notes the clock at the moment effects are updated, then lets the base class do its usual
    // work.
    struct Probe : LwEffect {
        Probe() : LwEffect(100000, false, str(), 0) {}
        bool Update() override {
            Note("effects" + ClockTag());
            return LwEffect::Update();
        }
        void Render() override {}
    };
    window->GetEffects()->AddEffect(boost::make_shared<Probe>());
    auto& scene = static_cast<surface_test::RecordingSurface&>(
        *window->GetContainer().GetSurfaceByType(ContainerSurfaceType::kScene));
    // Sends the scene's lines to the shared log, so its update can be ordered against the guide
    // and the effects. The scene adds no clock tag, which is why its line has none.
    scene.log = &Log();
    Log().clear();
    hooks.clear();
    // Another clock is put on top first. The tags can then appear only if OnTimer itself makes the
    // game clock current.
    GetClockStack()->PushClock(ClockStack::ctMusicClock);
    window->OnTimer();
    GetClockStack()->PopClock();
    EXPECT_EQ((Lines{"time events (game clock)", "effects (game clock)", "scene_a:update"}), Log());
}

TEST_F(WindowTest, EscapeOpensThePauseWindowOnlyInPlay) {
    const struct {
        const char* what;
        const char* surfaces;
        bool dialogue;
        bool opens;
    } rows[] = {
        {"play", "'scene_a', 'hud', 'dialogue'", false, true},
        {"dialogue", "'scene_a', 'hud', 'dialogue'", true, false},
        {"cut-scene", "'cutscene', 'hud'", false, false},
    };
    for (const auto& row : rows) {
        // Closes the pause window that an earlier row may have opened, since its visibility is not
        // held by the window under test.
        OpenPauseWindow(false);
        GameWindow* window = Open<GameWindow>(row.surfaces);
        if (row.dialogue) window->GetContainer().PushActiveType(ContainerSurfaceType::kDialogue);
        // Escape counts as handled in all three rows, even where a dialogue or cut-scene keeps the
        // pause window shut. The letter key is left to others.
        EXPECT_TRUE(window->OnKeyUp(27)) << row.what;
        EXPECT_EQ(row.opens, IsPauseWindowVisible()) << row.what;
        EXPECT_FALSE(window->OnKeyUp('p')) << row.what;
        windowManager->DestroyAll();
        screen = new KS50::TScreen();
        windowManager->SetScreen(screen);
    }
}

TEST_F(WindowTest, MenuDialogsOpenInTheActiveWindow) {
    GameWindow* window = OpenGame();
    // With no pause window set the game window's container receives the dialog. Once one is set
    // the same static calls go to the pause window's container.
    GameWindow::ShowRules();
    EXPECT_EQ(&window->GetContainer(), makers.shownIn);
    BasicWindow* pause = Open<BasicWindow>("'scene_a'");
    SetPauseWindow(pause);
    Log().clear();
    GameWindow::ShowOptions();
    // There is no "make" or "init" line here: the contents made while the game window was built
    // are shown again.
    EXPECT_EQ((Lines{"show options"}), Log());
    EXPECT_EQ(&pause->GetContainer(), makers.shownIn);
    ShowGuide("intro");
    // An item name that matches nothing still shows the guide named by the first argument.
    ShowGuideForItem("lamp_hint", "no_such_item");
    EXPECT_EQ((Lines{"show options", "show guide intro", "show guide lamp_hint"}), Log());
}

TEST_F(WindowTest, HeldItemFollowsTheMouse) {
    GameWindow* window = OpenGame();
    TPoint point(40, 50);
    // The position is remembered while nothing is held, so an item picked up later is drawn at
    // 40,50 without another mouse move. Without an item the overlay draws nothing.
    EXPECT_TRUE(window->OnMouseMove(&point));
    Log().clear();
    window->DrawOverlayImage();
    EXPECT_TRUE(Log().empty());
    const boost::shared_ptr<InventoryEntry> held = Token<InventoryEntry>();
    window->SetOverlayImage(held);
    window->Render();
    EXPECT_EQ((Lines{"held at 40,50"}), Log());
    EXPECT_EQ(held.get(), entry.held);
    EXPECT_EQ(TPoint(40, 50), window->GetMousePosition());
}

TEST_F(WindowTest, QuitFadesSavesAndPostsTheQuitOnce) {
    GameWindow* window = OpenGame();
    // Replaces the script's PostMessage with a counter, so the quit can be counted without being
    // carried out.
    windowManager->GetScript()->DoLuaString(
        "quit_posts = 0; PostMessage = function() quit_posts = quit_posts + 1 end");
    SetEarlyQuit(true);
    Log().clear();
    FireSimpleEvent(GetCloseAnimatedWindowsEvent());
    EXPECT_EQ(2u, window->GetEffects()->size());
    std::vector<uint32_t> durations;
    // Both effects are added and the state is saved as soon as the event fires, before a frame has
    // run.
    for (const auto& effect : *window->GetEffects())
        durations.push_back(effect->GetSequencer()->GetDuration());
    EXPECT_EQ((std::vector<uint32_t>{1000, 1100}), durations) << "the fade, then the black that holds";
    EXPECT_EQ(1, Count(Log(), "save"));
    std::unique_ptr<KS50::TLuaTable> globals(windowManager->GetScript()->GetGlobalTable("_G"));
    // At 960 ms the 1000 ms fade is still running and nothing is posted. Five more frames reach
    // 1040 ms: the fade is over and the quit posted, while the 1100 ms black remains. Twenty more
    // reach 1360 ms, past both, and the count must stay at 1.
    Frames(60);  // 960 ms
    EXPECT_EQ(0, globals->GetNumber("quit_posts", -1));
    Frames(5);
    EXPECT_EQ(1, globals->GetNumber("quit_posts", -1));
    EXPECT_EQ(1u, window->GetEffects()->size()) << "the black still holds";
    Frames(20);
    EXPECT_EQ(1, globals->GetNumber("quit_posts", -1));
}

TEST_F(WindowTest, TrailKeepsTheLastTenClicks) {
    GameWindow* window = OpenGame();
    // Eleven clicks with x from 1 to 11 overfill the trail by one, so the click at x = 1 must be
    // the one dropped. The points are sorted because the slot each lands in is not what is
    // checked.
    for (int i = 1; i <= 11; ++i) {
        TPoint point(i, 0);
        window->OnMouseDown(&point);
    }
    std::vector<int> xs;
    for (int i = 0; i < CursorTrail::kSize; ++i) xs.push_back(window->GetCursorTrail().GetPoint(i).x);
    std::sort(xs.begin(), xs.end());
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), xs);
}

TEST_F(WindowTest, DestructionOrderAndTwoGameWindows) {
    GameWindow* first = OpenGame();
    GameWindow* second = OpenGame();
    EXPECT_EQ(second, GetGameWindow());
    Log().clear();
    // The first window goes while the second is the current one, so its destructor must not clear
    // the global pointer. Deleting the second, which is current, must.
    Destroy(first);
    EXPECT_EQ(second, GetGameWindow());
    EXPECT_EQ((Lines{"guide gone"}), Log());
    // The close-animated event no longer reaches the deleted window.
    FireSimpleEvent(GetCloseAnimatedWindowsEvent());
    Destroy(second);
    EXPECT_EQ(nullptr, GetGameWindow());
}

TEST_F(WindowTest, AccessorsWithoutWindows) {
    // With no window open, asking for the HUD or the active window is fatal, while the main
    // surface comes back as an empty handle.
    EXPECT_EQ("Can not return hud surface because screen ptr is empty",
              FatalMessageOf([] { GameWindow::GetHudSurface(); }));
    EXPECT_EQ("Strange - we don't have any window!", FatalMessageOf([] { GetActiveWindow(); }));
    EXPECT_FALSE(GetMainSurface());
    // The HUD is first in the list yet is activated as 2, so the number is a surface type and not
    // a position. With a window but no scene, the main surface lookup becomes fatal while the HUD
    // is found.
    Open<GameWindow>("'hud'", 2);
    EXPECT_EQ("Can not locate surface by type", FatalMessageOf([] { GetMainSurface(); }));
    EXPECT_EQ(std::string("hud"), GameWindow::GetHudSurface()->GetName().c_str());
}

}  // namespace
