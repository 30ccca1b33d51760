// The cut-scene screen with a movie the test drives: what each state of the
// movie and each input does, the movie that cannot play, the one switch per
// activation, the required config and the game's close and focus rules.
#include <algorithm>
#include <functional>

#include "core/foundation/TEvent.h"
#include "implementation/GameEntry.h"
#include "implementation/surfaces/FlashSurface.h"
#include "implementation/surfaces/StoryTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TPoint;
using story_test::Movie;
using story_test::Notes;

namespace {

class CutSceneTest : public story_test::StoryTest {
protected:
    void SetUp() override {
        story_test::StoryTest::SetUp();
        // The config and an empty surface script are served under the folder that Open() loads
        // from, so both must be in place before it is called.
        ServeFixture("cutscene/config.lua", "story/cutscene/config.lua");
        ServeFixture("empty_surface.lua", "story/cutscene/surface.lua");
        Location().SetRestoringState(false);
    }
    // The cut-scene on the fixture, loaded and brought to the top.
    FlashSurface& Open() {
        // A second Open() in one test replaces the surface: the new one is loaded before the old
        // one is released by the assignment.
        flash = Load<FlashSurface>("story/cutscene/");
        flash->Activate();
        return *flash;
    }
    // Gives "(unset)" for a variable the movie was never sent, which keeps it apart from one set
    // to an empty string.
    std::string Variable(const char* name) {
        const auto found = Movie().variables.find(name);
        return found == Movie().variables.end() ? "(unset)" : found->second;
    }
    void TearDown() override {
        flash.reset();
        story_test::StoryTest::TearDown();
    }

    boost::shared_ptr<FlashSurface> flash;
};

TEST_F(CutSceneTest, ConfigAndKinds) {
    Open();
    EXPECT_EQ(Movie().file, "story/cutscene/movie.swf");
    EXPECT_EQ(flash->GetNextScene(), "sample_chapter");
    for (int kind : {14, 1, 0}) EXPECT_TRUE(flash->IsKindOf(kind)) << kind;
    for (int kind : {2, 3, 13}) EXPECT_FALSE(flash->IsKindOf(kind)) << kind;
    // Started once, unlooped, without FlashVars, with the keyboard.
    EXPECT_EQ(Movie().calls.front(), "start 001");
    EXPECT_TRUE(flash->IsMovieStarted());
    // The HUD's buttons are unlocked and its map button enabled.
    EXPECT_NE(std::find(Notes().begin(), Notes().end(), "hud unblock"), Notes().end());
    EXPECT_NE(std::find(Notes().begin(), Notes().end(), "hud map button"), Notes().end());
}

struct MovieRow {
    const char* name;
    bool playing;
    // Null leaves flash_is_paused unset, as for a movie that nobody paused.
    const char* paused;
    bool muted;
    float volume;
    // What happens after the activation; one update follows.
    std::function<void(FlashSurface&)> input;
    int switches;
    const char* flashVolume;
};

TEST_F(CutSceneTest, WhatEachMovieStateAndInputDoes) {
    const auto nothing = [](FlashSurface&) {};
    // The inner function captures the character by value, because it runs later from the row,
    // after the outer call has returned.
    const auto key = [](uint32_t character) {
        return [character](FlashSurface& surface) {
            bool handled = false;
            surface.OnKey(character, character, handled);
        };
    };
    const auto extended = [](FlashSurface& surface) {
        for (uint32_t parameter : {uint32_t(KS50::kMouseRightDown), uint32_t(KS50::kWheelUp)})
            surface.OnExtendedMouse(TPoint(500, 400), parameter);
    };
    // A movie that is not playing counts as over unless flash_is_paused is "1"; that is all that
    // separates the second row from the last. The volume goes out as a whole percentage cut off,
    // not rounded: 0.855 gives 85. Of the inputs in these rows, escape alone leaves the scene.
    const MovieRow rows[] = {
        {"playing", true, nullptr, false, 0.5f, nothing, 0, "50"},
        // The application is inactive: the paused movie is not over.
        {"paused while inactive", false, "1", false, 0.5f, nothing, 0, "50"},
        {"muted", true, nullptr, true, 0.5f, nothing, 0, "0"},
        {"truncated volume", true, nullptr, false, 0.855f, nothing, 0, "85"},
        {"right button and wheel", true, nullptr, false, 0.5f, extended, 0, "50"},
        {"other keys", true, nullptr, false, 0.5f, key('A'), 0, "50"},
        {"return", true, nullptr, false, 0.5f, key(13), 0, "50"},
        {"escape", true, nullptr, false, 0.5f, key(27), 1, "50"},
        {"ended by itself", false, nullptr, false, 0.5f, nothing, 1, "50"},
    };
    for (const MovieRow& row : rows) {
        SCOPED_TRACE(row.name);
        // The movie state and the notes are shared by all rows, so both are reset before the
        // surface opens; otherwise one row's switch or variables would show up in the next.
        Movie() = story_test::MovieState();
        Notes().clear();
        ExtendedSoundManager::Instance()->SetMuted(row.muted);
        ExtendedSoundManager::Instance()->SetGroupVolume(0, row.volume);
        Open();
        // Set after the activation, which has started the movie by then, so it is the state the
        // update below sees.
        Movie().playing = row.playing;
        if (row.paused) Movie().variables["flash_is_paused"] = row.paused;
        row.input(*flash);
        flash->Update();
        EXPECT_EQ(Switches(), row.switches);
        EXPECT_EQ(Variable("flash_volume"), row.flashVolume);
        if (row.switches) {
            EXPECT_EQ(Flow().GetCurrentScreen(), "sample_chapter");
        }
    }
}

TEST_F(CutSceneTest, UnmutingPassesTheVolumeOnce) {
    ExtendedSoundManager::Instance()->SetMuted(true);
    ExtendedSoundManager::Instance()->SetGroupVolume(0, 0.7f);
    Open();
    flash->Update();
    flash->Update();
    // While muted the zero is sent again and again: once by the activation and once by each of the
    // two updates makes 3.
    EXPECT_EQ(std::count(Movie().calls.begin(), Movie().calls.end(), "flash_volume=0"), 3);
    ExtendedSoundManager::Instance()->SetMuted(false);
    flash->Update();
    ExtendedSoundManager::Instance()->SetGroupVolume(0, 0.2f);
    flash->Update();
    // The first update after unmuting sends 0.7 as 70. After that the volume is no longer passed
    // on, so the change to 0.2 never reaches the movie.
    EXPECT_EQ(std::count(Movie().calls.begin(), Movie().calls.end(), "flash_volume=70"), 1);
    EXPECT_EQ(Variable("flash_volume"), "70");
}

TEST_F(CutSceneTest, AMovieThatCannotStartRunsTheSubstituteAndGoesOnAtTheFirstUpdate) {
    // Has to be set before Open(), since the activation is what tries to start the movie.
    Movie().starts = false;
    Open();
    EXPECT_EQ(Eval("substitute_runs"), "1");
    // The activation runs the substitute but does not switch yet; the first update does. The
    // second update shows that neither happens twice.
    EXPECT_EQ(Switches(), 0);
    flash->Update();
    flash->Update();
    EXPECT_EQ(Eval("substitute_runs"), "1");
    EXPECT_EQ(Switches(), 1);
    EXPECT_EQ(Flow().GetCurrentScreen(), "sample_chapter");
    EXPECT_FALSE(flash->IsMovieStarted());
}

TEST_F(CutSceneTest, APressThenAnUpdateAsksForOneSwitchPerActivation) {
    Open();
    bool handled = false;
    flash->OnMouseDown(TPoint(10, 10), handled);
    // The press stops the movie right away, without waiting for an update.
    EXPECT_EQ(Movie().calls.back(), "stop");
    flash->Update();
    bool escape = false;
    flash->OnKey(27, 27, escape);
    // The press, the update that finds the movie stopped, and the escape could each ask for the
    // next scene, but one activation lets a single request through.
    EXPECT_EQ(Switches(), 1);
    // The next activation may switch again.
    flash->Activate();
    flash->OnMouseDown(TPoint(10, 10), handled);
    // The count runs on from the 1 above. No update came in between, so the press itself made this
    // switch.
    EXPECT_EQ(Switches(), 2);
}

TEST_F(CutSceneTest, PauseAndResumeReachTheMovie) {
    Open();
    FireSimpleEvent(Settings::Instance()->GetPausedEvent());
    EXPECT_EQ(Variable("flash_is_paused"), "1");
    // A paused movie reports that it is not playing. The variable set by the pause event keeps the
    // update from taking that for the end.
    Movie().playing = false;
    flash->Update();
    EXPECT_EQ(Switches(), 0);
    FireSimpleEvent(Settings::Instance()->GetResumedEvent());
    EXPECT_EQ(Variable("flash_is_paused"), "0");
}

TEST_F(CutSceneTest, TheMovieAndTheNextSceneAreRequired) {
    ServeFixture("no_movie/config.lua", "story/no_movie/config.lua");
    ServeFixture("empty_surface.lua", "story/no_movie/surface.lua");
    ServeFixture("no_scene/config.lua", "story/no_scene/config.lua");
    ServeFixture("empty_surface.lua", "story/no_scene/surface.lua");
    // Each config lacks one of the two settings, and the surface script is served for both, so the
    // message can come from the missing setting alone. Loading already fails; no activation is
    // needed.
    EXPECT_EQ(FatalMessageOf([this] { Load<FlashSurface>("story/no_movie/"); }),
              "Please specify path where flash is located by 'flash_movie' in config.lua");
    EXPECT_EQ(FatalMessageOf([this] { Load<FlashSurface>("story/no_scene/"); }),
              "Please specify name of next scene by 'next_scene' variable in config.lua");
}

TEST_F(CutSceneTest, WithoutAMovieFactoryTheMovieNeverPlays) {
    KS50::TWindowScript::SetMovieFactory(nullptr);
    Open();
    // Without a factory there is still a movie object, so callers need no null check. It never
    // plays and returns the given default for a variable.
    ASSERT_TRUE(flash->GetMovie());
    EXPECT_FALSE(flash->GetMovie()->IsPlaying());
    EXPECT_EQ(flash->GetMovie()->GetVariable("flash_is_paused", "x"), "x");
    flash->Update();
    // Not playing and not marked as paused reads as over, so the first update goes on to the next
    // scene instead of leaving the player on a blank screen.
    EXPECT_EQ(Switches(), 1);
}

// The sample cut-scene as the game window's main screen, come to from the menu.
class CutSceneWindowTest : public CutSceneTest {
protected:
    void SetUp() override {
        CutSceneTest::SetUp();
        InstallEntryHooks(&wiring);
        // Its picture counts as loaded.
        Mine("flash_surface", &Real<FlashSurface>);
        // Allocated with new and handed to the screen as its child; the fixture keeps the pointer
        // for its own use and does not delete it here.
        window = new GameWindow();
        screen->AddChild(window, false);
        // The style is built on this table through a raw pointer, so the table must stay alive
        // until Init() is done.
        std::unique_ptr<KS50::TLuaTable> style =
            Table("{ surface_list = { Surfaces = { 'menu', 'hud', 'dialogue' }, ActiveSurface = 1 } }");
        KS50::TWindowStyle windowStyle(style.get());
        window->Init(&windowStyle);
        ASSERT_TRUE(Opened("menu"));
        // As the menu's Play does.
        Helper().PrecacheAndSwitchTo("cutscene1");
        // A fatal failure in SetUp() keeps the test body from running, so the test can rely on the
        // cut-scene being the active screen.
        ASSERT_TRUE(ShowsScreen("cutscene1"));
        ASSERT_TRUE(IsFlashSurfaceActive());
        ASSERT_TRUE(GetFlashSurface());
    }
    // Goes through the game's own event handler, not straight to the surface, so the window's
    // close and focus rules are part of what is tested.
    void Send(int kind, int parameter) {
        KS50::TEvent event = KS50::MakeTEvent(kind, parameter, TPoint(0, 0), 0);
        HandleSystemEvent(&event);
    }
};

TEST_F(CutSceneWindowTest, FocusLossOpensNoPauseAndACloseRequestGoesToTheNextScene) {
    // Parameter 0 is the loss of focus and 1 its return. During a cut-scene the movie is paused,
    // but no pause window opens over it.
    Send(KS50::kEventActivate, 0);
    EXPECT_EQ(GetPauseWindow(), nullptr);
    EXPECT_EQ(Variable("flash_is_paused"), "1");
    Send(KS50::kEventActivate, 1);
    Notes().clear();
    // Closing during a cut-scene acts like skipping it: the movie stops and the flow moves on once
    // to the next scene.
    Send(KS50::kEventCloseRequest, 0);
    EXPECT_EQ(Movie().calls.back(), "stop");
    EXPECT_EQ(Switches(), 1);
    EXPECT_EQ(Flow().GetCurrentScreen(), "sample_chapter");
}

}  // namespace
