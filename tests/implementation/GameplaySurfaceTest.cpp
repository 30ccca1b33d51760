/*
 * Drives a play screen through starting, presses, pauses and its messages to the HUD. The surface
 * writes its callbacks into the fixture's hooks, and a recording HUD is reached through the
 * installed finder, so the tests compare lists of calls. A start request passes from requested to
 * drawn to started over successive frames, and Frame supplies the update and the draw in the order
 * this needs. The last fixture adds the settings singleton, whose pause events the screen listens
 * to while it exists.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/foundation/TMersenneTwister.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "implementation/GameplaySurface.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/TransitionBase.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "support/PlatformTestEnv.h"

using namespace lantern_works;
using KS50::TPoint;
using KS50::TRect;
using surface_test::Lines;

namespace {

// A play screen that counts its starts and the game's pauses.
class PlaySurface : public GameplaySurface {
public:
    // The name is ignored and the root is "play/" for all of them. The lines go to a list owned by
    // the fixture, which must outlive the surface.
    PlaySurface(const std::string&, Lines* hooks) : GameplaySurface("play/"), hooks(hooks) {}
    void Start() override { hooks->push_back("start"); }
    void OnGamePaused() override { hooks->push_back("paused"); }
    void OnGameResumed() override { hooks->push_back("resumed"); }
    Lines* hooks;
};

// A zoom-in as far as the HUD is concerned.
class ZoominPlaySurface : public PlaySurface {
public:
    using PlaySurface::PlaySurface;
    bool IsKindOf(int32_t kind) const override {
        return kind == SurfaceKind::kZoominSurface || PlaySurface::IsKindOf(kind);
    }
};

// Notes what the screens ask of the HUD.
class RecordingHud : public HudLink {
public:
    void ShowHud() override { calls.push_back("ShowHud"); }
    void HighlightSet(VisualItemSet* set) override {
        calls.push_back(set ? "HighlightSet(set)" : "HighlightSet(none)");
    }
    // Stores the value so that GetHudMode answers as a real HUD would. The mode starts at 1, so
    // the 5 set on hiding shows up as a change.
    void SetHudMode(uint32_t value) override {
        mode = value;
        calls.push_back("SetHudMode(" + std::to_string(value) + ")");
    }
    uint32_t GetHudMode() override { return mode; }
    void ApplyHudMode() override { calls.push_back("ApplyHudMode"); }

    Lines calls;
    uint32_t mode = 1;
};

class GameplaySurfaceTest : public surface_test::SurfaceTest {
protected:
    void TearDown() override {
        // The finder from UseHud points at this fixture's hud, so it has to be removed before the
        // fixture is destroyed.
        SetHudFinder(nullptr);
        surface_test::SurfaceTest::TearDown();
    }
    template <class S = PlaySurface>
    boost::shared_ptr<S> Play(SurfaceVisibility::Visibility v = SurfaceVisibility::kShown) {
        // The rectangle spans x from 100 to 500 and y from 100 to 400; the press test's points sit
        // on its edges.
        boost::shared_ptr<S> surface = Make<S>("p");
        surface->SetRectangle(TRect(100, 100, 500, 400));
        surface->SetVisibility(v);
        return surface;
    }
    // One frame as the container runs it.
    void Frame(BasicSurface& surface) {
        // The update runs before the draw. A request is therefore marked drawn by one frame's
        // render and turned into a start by the next frame's update, two frames in all for a shown
        // screen.
        surface.UpdateVisibility();
        Open2d();
        surface.Render(RenderType::kAll);
        Close2d();
    }
    void UseHud() {
        SetHudFinder([this]() -> HudLink* { return &hud; });
    }

    RecordingHud hud;
};

TEST_F(GameplaySurfaceTest, AStartWaitsForTheAppearADrawAndOneMoreUpdate) {
    boost::shared_ptr<PlaySurface> surface = Play(SurfaceVisibility::kHidden);
    EXPECT_TRUE(surface->IsKindOf(2));
    EXPECT_TRUE(surface->SavesAnimationStates());
    // Hidden, the screen is not drawn, so a whole frame leaves the request where it was.
    surface->RequestStart();
    Frame(*surface);
    EXPECT_EQ(surface->GetStartPhase(), GameplaySurface::kRequested);
    surface->SetAppearTransition(CreateTransition("fade_in"), false);
    surface->Show(true);
    // Asked for while appearing: the picture the transition took is no draw.
    surface->RequestStart();
    // 27 frames of 30 ms make 810 ms, and the count is exact: the screen must be drawn for the
    // first time in the last of them. One frame more would already call Start and break the empty
    // hooks check below.
    for (int frame = 0; frame < 27; ++frame) {
        Advance(30);
        Frame(*surface);
        if (surface->GetVisibility() == SurfaceVisibility::kAppearing) {
            EXPECT_EQ(surface->GetStartPhase(), GameplaySurface::kRequested);
        }
    }
    // The frame the transition ended in drew the screen once.
    ASSERT_EQ(surface->GetVisibility(), SurfaceVisibility::kShown);
    EXPECT_EQ(surface->GetStartPhase(), GameplaySurface::kDrawn);
    EXPECT_TRUE(hooks.empty());
    Frame(*surface);
    EXPECT_EQ(hooks, Lines{"start"});
    EXPECT_EQ(surface->GetStartPhase(), GameplaySurface::kStarted);
    Frame(*surface);
    EXPECT_EQ(hooks, Lines{"start"});
}

TEST_F(GameplaySurfaceTest, TwoRequestsStartOnceAndALaterRequestStartsAgain) {
    boost::shared_ptr<PlaySurface> surface = Play();
    // Two requests before a frame merge into one. The first frame draws, the second starts, and
    // the third shows that nothing is left over.
    surface->RequestStart();
    surface->RequestStart();
    Frame(*surface);
    Frame(*surface);
    Frame(*surface);
    EXPECT_EQ(hooks, Lines{"start"});
    surface->RequestStart();
    Frame(*surface);
    Frame(*surface);
    EXPECT_EQ(hooks, (Lines{"start", "start"}));

    // A paused screen waits.
    surface->RequestStart();
    // Pausing does not stop the draw from being noted, but it holds back the start, so the phase
    // stays at kDrawn and hooks keeps its two lines.
    surface->SetPaused(true);
    Frame(*surface);
    Frame(*surface);
    EXPECT_EQ(surface->GetStartPhase(), GameplaySurface::kDrawn);
    EXPECT_EQ(hooks.size(), 2u);
}

TEST_F(GameplaySurfaceTest, APressInsideIsHandledAndOneOutsideFallsThrough) {
    boost::shared_ptr<PlaySurface> surface = Play();
    surface->Activate();
    const struct {
        TPoint point;
        bool handled;
    } rows[] = {{TPoint(100, 100), true},
                {TPoint(499, 399), true},
                {TPoint(500, 200), false},
                {TPoint(99, 200), false},
                {TPoint(200, 400), false}};
    for (const auto& row : rows) {
        bool handled = false;
        surface->OnMouseDown(row.point, handled);
        EXPECT_EQ(handled, row.handled) << row.point.x << "," << row.point.y;
    }
}

TEST_F(GameplaySurfaceTest, TheScreenTellsTheHudWhenItActivatesDeactivatesAndHides) {
    UseHud();
    boost::shared_ptr<PlaySurface> surface = Play(SurfaceVisibility::kHidden);
    surface->Activate();
    EXPECT_EQ(hud.calls, Lines{"ShowHud"});
    hud.calls.clear();
    surface->Deactivate();
    // Deactivating passes a null set, which the recorder writes as "none".
    EXPECT_EQ(hud.calls, Lines{"HighlightSet(none)"});
    hud.calls.clear();
    surface->Show(false);
    // The mode is set before it is applied. Showing the screen again sends the HUD nothing, and a
    // zoom-in stays silent even when it hides.
    EXPECT_EQ(hud.calls, (Lines{"SetHudMode(5)", "ApplyHudMode"}));
    EXPECT_EQ(hud.GetHudMode(), 5u);
    hud.calls.clear();
    surface->Show(true);
    EXPECT_TRUE(hud.calls.empty());

    boost::shared_ptr<ZoominPlaySurface> zoomin = Play<ZoominPlaySurface>();
    zoomin->Show(false);
    EXPECT_TRUE(hud.calls.empty());
}

TEST_F(GameplaySurfaceTest, WithoutAHudNothingFails) {
    boost::shared_ptr<PlaySurface> surface = Play();
    surface->Activate();
    surface->Deactivate();
    surface->Show(false);
    EXPECT_EQ(surface->GetVisibility(), SurfaceVisibility::kDisappearing);
    // A finder that finds no HUD answers the link that does nothing.
    SetHudFinder([]() -> HudLink* { return nullptr; });
    // The fallback link drops what it is told: after setting 3 the mode still reads 0.
    FindHud().SetHudMode(3);
    EXPECT_EQ(FindHud().GetHudMode(), 0u);
    UseHud();
    EXPECT_EQ(&FindHud(), &hud);
}

TEST_F(GameplaySurfaceTest, TheSeedSourceAnswersWhatWasInstalledOrThePlatformsGenerator) {
    // Setting a source returns the one it replaces, and an empty one means none was installed.
    const SeedSource before = SetSeedSource([] { return 42u; });
    EXPECT_FALSE(before);
    EXPECT_EQ(NextSeed(), 42u);
    SetSeedSource(SeedSource());
    // Copied by value before the first draw, so the copy runs through the same sequence as the
    // platform's own generator and predicts both seeds.
    KS50::TMersenneTwister copy = platform->GetPlatformData()->GetRandom();
    EXPECT_EQ(NextSeed(), copy.NextUInt32());
    EXPECT_EQ(NextSeed(), copy.NextUInt32());
}

// With the settings singleton, which needs a home for its preferences.
class GameplaySettingsTest : public GameplaySurfaceTest {
protected:
    void SetUp() override {
        // The environment and the configuration value are in place before the base fixture starts,
        // and the locations script is served before the settings are created. TearDown undoes this
        // in reverse.
        env.reset(new TPlatformTestEnv());
        KS50::TPlatform::SetConfig("encryptionkey", "lantern test key");
        GameplaySurfaceTest::SetUp();
        game_test::ServeFile(
            "scripts/game_locations.lua",
            game_test::ReadFixture(KS50_TEST_DIR "/../engine/core/fixtures/scripts/game_locations.lua"));
        Settings::Create();
    }
    void TearDown() override {
        Settings::Destroy();
        GameplaySurfaceTest::TearDown();
        env.reset();
    }
    std::unique_ptr<TPlatformTestEnv> env;
};

TEST_F(GameplaySettingsTest, TheGamesPausesReachTheScreenUntilItGoes) {
    Settings* settings = Settings::Instance();
    ASSERT_TRUE(settings);
    // Counted beforehand, since other listeners may already be there; the checks compare against
    // this number.
    const size_t listeners = settings->GetPausedEvent().size();
    {
        boost::shared_ptr<PlaySurface> surface = Play();
        // The screen and its ambient sounds.
        EXPECT_EQ(settings->GetPausedEvent().size(), listeners + 2);
        FireSimpleEvent(settings->GetPausedEvent());
        FireSimpleEvent(settings->GetResumedEvent());
        EXPECT_EQ(hooks, (Lines{"paused", "resumed"}));
    }
    // Leaving the block released the last handle, so both events must be back to their earlier
    // counts and a further pause must add no line.
    EXPECT_EQ(settings->GetPausedEvent().size(), listeners);
    EXPECT_EQ(settings->GetResumedEvent().size(), listeners);
    FireSimpleEvent(settings->GetPausedEvent());
    EXPECT_EQ(hooks.size(), 2u);
}

}  // namespace
