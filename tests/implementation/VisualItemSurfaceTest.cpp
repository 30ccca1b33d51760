/*
 * Loads a small room surface from a fixture script and checks how it places and draws its items,
 * waits for textures, shakes, reports mouse events and switches its ambient sounds. Load builds
 * the surface from files served in SetUp, and positions are read either from the items or from the
 * recorded draws of one frame. Activation governs much of the behaviour, so several tests compare
 * the same call before and after Activate. The last group checks that delayed calls move between
 * the surface's effect list and the records in the global game state, which are matched by call id
 * and surface name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/lua/TScript.h"
#include "engine/core/AmbientSound.h"
#include "engine/core/GameHooks.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/SurfaceTestKit.h"
#include "implementation/VisualItemSurface.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using item_test::RecordingTexture;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;
using surface_test::Lines;

namespace {

// A texture whose loading the test finishes.
class LoadingTexture : public RecordingTexture {
public:
    // Overrides the loaded state that the other recording textures start with, so a surface using
    // it isn't ready until Finish is called.
    LoadingTexture() : RecordingTexture("pic.png", 64, 32) { SetLoadState(kNotLoaded); }
    void Finish() { SetLoadState(kLoaded); }
};

// Writes "<event>:<set>" for the set reports of a surface.
struct SetReports {
    void Entered(BasicSurface::Ptr, VisualItemSet* set) {
        lines.push_back(std::string("entered:") + set->GetName().c_str());
    }
    void Left(BasicSurface::Ptr, VisualItemSet* set) {
        lines.push_back(std::string("left:") + set->GetName().c_str());
    }
    void Clicked(BasicSurface::Ptr surface, VisualItemSet* set) {
        lines.push_back(std::string("clicked:") + set->GetName().c_str());
        // The sender is kept only to compare its address with the surface under test.
        from = surface.get();
    }
    Lines lines;
    BasicSurface* from = nullptr;
};

// The location flow exists while flow is set.
struct FlowHooks : GameHooks {
    bool HasLogicalSequence() override { return flow; }
    bool flow = true;
};

class VisualItemSurfaceTest : public surface_test::SurfaceTest {
protected:
    void SetUp() override {
        surface_test::SurfaceTest::SetUp();
        // The script and the picture must be in place before Load, which reads them under the
        // surface's root path.
        game_test::ServeFile("fixture/room/surface.lua",
                             game_test::ReadFixture(KS50_TEST_DIR "/fixtures/room/surface.lua"));
        texture = RecordingTexture::Make("pic.png", 64, 32);
        TextureCache::Insert("fixture/room/images/pic.png", texture);
    }
    void TearDown() override {
        // Done before the fixture goes, since DelayedCallTest installs the address of its own
        // member as the hooks.
        InstallGameHooks(nullptr);
        // The surface and texture are let go while the base fixture they were made under is still
        // standing.
        surface.reset();
        texture.reset();
        surface_test::SurfaceTest::TearDown();
    }
    // The fixture surface, loaded, at the rectangle.
    VisualItemSurface& Load(TRect rect = TRect(100, 50, 612, 434)) {
        // Name and rectangle are set before loading. The default rectangle is 512 by 384 with its
        // corner at (100, 50), the offset seen in the expected positions.
        surface = boost::make_shared<VisualItemSurface>("fixture/room/");
        surface->SetName("room");
        surface->SetRectangle(rect);
        surface->LoadRecursive();
        return *surface;
    }
    VisualItemSet* Set(const char* name) { return surface->GetVisualItemManager()->GetSet(name, false); }
    // There is no check for a missing set or item, so the name must be one that the fixture script
    // defines.
    TVec2 PositionOf(const char* name) { return Set(name)->GetItem(0)->image->GetPosition(false); }
    // Where the lamp is drawn in one frame.
    TVec2 DrawnLamp() {
        // The draw list is shared by all recording textures, so it is emptied to hold this one
        // frame.
        RecordingTexture::Draws().clear();
        Open2d();
        surface->RenderContent();
        Close2d();
        // Lamp and box make two draws, with the lamp first; the index below relies on that order.
        EXPECT_EQ(RecordingTexture::Draws().size(), 2u);
        // The third row of the matrix holds the translation, which is where the centre of the
        // picture lands.
        const KS50::TMat3& m = RecordingTexture::Draws().at(0).params.transform;
        return TVec2(m.rows[2].x, m.rows[2].y);
    }
    bool SoundsEnabled() {
        bool all = true;
        for (const AmbientSound* sound : surface->GetAmbientSoundManager()->GetSounds())
            all &= sound->IsEnabled();
        // An empty list counts as not enabled, so a surface that failed to load its sounds can't
        // pass for one with all of them on.
        return all && !surface->GetAmbientSoundManager()->GetSounds().empty();
    }

    boost::shared_ptr<RecordingTexture> texture;
    boost::shared_ptr<VisualItemSurface> surface;
};

TEST_F(VisualItemSurfaceTest, TheKindTableFillsTheSurface) {
    Load();
    EXPECT_TRUE(surface->IsKindOf(0));
    EXPECT_TRUE(surface->IsKindOf(1));
    EXPECT_FALSE(surface->IsKindOf(2));
    EXPECT_EQ(surface->GetVisualItemManager()->GetSetMap().size(), 2u);
    EXPECT_EQ(surface->GetImagesPath(), "fixture/room/images/");
    EXPECT_EQ(surface->GetAmbientSoundManager()->GetSounds().size(), 1u);
    // Loading alone leaves the sounds suspended; Activate is what starts them.
    EXPECT_TRUE(surface->GetAmbientSoundManager()->IsSuspended());
    ASSERT_EQ(surface->GetActivityRegistry()->GetEntries().size(), 1u);
    // Only one of the two sets is registered for activity, so the box takes no part in hover or
    // click reports.
    EXPECT_EQ(surface->GetActivityRegistry()->GetEntries().begin()->first, Set("room_pr_lamp"));
    EXPECT_TRUE(surface->IsReady());
}

TEST_F(VisualItemSurfaceTest, ItemsSitRelativeToTheRectangleAlsoWhenItChanges) {
    // The pictures' centres: (42, 36) and (132, 36) in the surface.
    Load();
    // The corner is added to the place in the surface: 100 + 42 = 142 and 50 + 36 = 86.
    EXPECT_EQ(PositionOf("room_pr_lamp"), TVec2(142, 86));
    EXPECT_EQ(PositionOf("room_pr_box"), TVec2(232, 86));
    surface->SetRectangle(TRect(300, 200, 812, 584));
    EXPECT_EQ(PositionOf("room_pr_lamp"), TVec2(342, 236));
    // Setting the same rectangle again must not add the offset a second time.
    surface->SetRectangle(TRect(300, 200, 812, 584));
    EXPECT_EQ(PositionOf("room_pr_lamp"), TVec2(342, 236));
    EXPECT_EQ(PositionOf("room_pr_box"), TVec2(432, 236));
    EXPECT_EQ(DrawnLamp(), TVec2(342, 236));
}

TEST_F(VisualItemSurfaceTest, ReadyFollowsTheTextures) {
    const boost::shared_ptr<LoadingTexture> loading = boost::make_shared<LoadingTexture>();
    // SetUp has already cached a loaded picture under this name; it has to go so that the surface
    // finds the unfinished one.
    TextureCache::Destroy();
    TextureCache::Insert("fixture/room/images/pic.png", loading);
    Load();
    EXPECT_FALSE(surface->IsReady());
    surface->SetVisibility(SurfaceVisibility::kHidden);
    // Show on a surface that isn't ready is remembered, not refused: it stays hidden until an
    // update finds the texture loaded.
    surface->Show(true);
    EXPECT_EQ(surface->GetVisibility(), SurfaceVisibility::kHidden);
    loading->Finish();
    EXPECT_TRUE(surface->IsReady());
    surface->UpdateVisibility();
    EXPECT_EQ(surface->GetVisibility(), SurfaceVisibility::kShown);
}

TEST_F(VisualItemSurfaceTest, ShakesAddUpAndDecay) {
    Load();
    const TVec2 still = DrawnLamp();
    surface->Shake(TVec2(1, 1));
    surface->Shake(TVec2(1, 1));
    // Each shake brings 50 frames and its own vector, and both add up: two of (1, 1) give 100
    // frames and (2, 2).
    EXPECT_EQ(surface->GetShakeFrames(), 100);
    EXPECT_EQ(surface->GetShakeVector(), TVec2(2, 2));
    const TVec2 first = DrawnLamp();
    // The test bounds the offset by the vector and doesn't fix its exact value.
    EXPECT_LE(std::abs(first.x - still.x), 2.0f);
    EXPECT_LE(std::abs(first.y - still.y), 2.0f);
    EXPECT_EQ(surface->GetShakeFrames(), 99);
    // Every drawn frame uses up one shake frame and takes a hundredth off here, from 2 to 1.98.
    EXPECT_FLOAT_EQ(surface->GetShakeVector().x, 1.98f);
    EXPECT_EQ(PositionOf("room_pr_lamp"), TVec2(142, 86));  // put back after the frame
}

TEST_F(VisualItemSurfaceTest, AShakeOfOnePixelMovesInTheFirstFrameOnly) {
    Load();
    const TVec2 still = DrawnLamp();
    surface->Shake(TVec2(1, 1));
    bool moved = false;
    for (int frame = 0; frame < 50; ++frame) {
        Advance(7);
        const TVec2 at = DrawnLamp();
        if (frame == 0) {
            EXPECT_LE(std::abs(at.x - still.x), 1.0f);
            EXPECT_LE(std::abs(at.y - still.y), 1.0f);
        } else {
            // From the second frame on the vector is below one pixel, and no movement at all is
            // accepted.
            moved |= !(at == still);
        }
    }
    EXPECT_FALSE(moved);
    // One shake lasts 50 drawn frames, so the count has just reached zero.
    EXPECT_EQ(surface->GetShakeFrames(), 0);

    // A large shake does move.
    surface->Shake(TVec2(40, 40));
    EXPECT_FALSE(DrawnLamp() == still);
}

TEST_F(VisualItemSurfaceTest, DeactivationForgetsTheHoveredSetsSilently) {
    // With the corner at (0, 0) screen and surface coordinates agree. The 64 by 32 lamp centred on
    // (42, 36) spans 10 to 74 across and 20 to 52 down, so (20, 30) lies on it.
    Load(TRect(0, 0, 1024, 768));
    SetReports reports;
    Subscribe(surface->GetSetEnteredEvent(),
              new Parametric2Handler<SetReports, BasicSurface::Ptr, VisualItemSet*>(&reports,
                                                                                    &SetReports::Entered));
    SetReports leaves;
    Subscribe(
        surface->GetSetLeftEvent(),
        new Parametric2Handler<SetReports, BasicSurface::Ptr, VisualItemSet*>(&leaves, &SetReports::Left));
    bool handled = false;
    surface->OnMouseMove(TPoint(20, 30), handled);
    EXPECT_TRUE(reports.lines.empty());  // not active: no reports
    surface->Activate();
    surface->OnMouseMove(TPoint(20, 30), handled);
    EXPECT_EQ(reports.lines, Lines{"entered:room_pr_lamp"});
    // Clears the hovered sets without a left report. The next move after activation therefore
    // reports the lamp as entered again, though the pointer never moved.
    surface->Deactivate();
    EXPECT_TRUE(surface->GetActivityRegistry()->GetHovered().empty());
    surface->Activate();
    surface->OnMouseMove(TPoint(20, 30), handled);
    EXPECT_EQ(reports.lines, (Lines{"entered:room_pr_lamp", "entered:room_pr_lamp"}));
    EXPECT_TRUE(leaves.lines.empty());

    // A move an upper layer handled is a leave; so is the pointer leaving.
    handled = true;
    // Passing handled as true says something above has the pointer, so the lamp under it is left
    // even though the position is unchanged.
    surface->OnMouseMove(TPoint(20, 30), handled);
    EXPECT_EQ(leaves.lines, Lines{"left:room_pr_lamp"});
    handled = false;
    // The lamp has to be entered again first, otherwise OnMouseLeave would have nothing to report.
    surface->OnMouseMove(TPoint(20, 30), handled);
    surface->OnMouseLeave();
    EXPECT_EQ(leaves.lines, (Lines{"left:room_pr_lamp", "left:room_pr_lamp"}));
}

TEST_F(VisualItemSurfaceTest, PressesReachTheSetsOnlyWhenActiveAndUnhandled) {
    Load(TRect(0, 0, 1024, 768));
    SetReports reports;
    Subscribe(surface->GetSetClickedEvent(),
              new Parametric2Handler<SetReports, BasicSurface::Ptr, VisualItemSet*>(&reports,
                                                                                    &SetReports::Clicked));
    bool handled = false;
    surface->OnMouseDown(TPoint(20, 30), handled);
    EXPECT_FALSE(handled);
    // Pervasive stands in for activation here: the surface is never activated in this test, yet
    // the press below gets through.
    surface->SetPervasive(true);
    handled = true;
    surface->OnMouseDown(TPoint(20, 30), handled);
    EXPECT_TRUE(reports.lines.empty());
    handled = false;
    surface->OnMouseDown(TPoint(20, 30), handled);
    // A press that reaches a set is marked as handled, so that surfaces further down can leave it
    // alone.
    EXPECT_TRUE(handled);
    EXPECT_EQ(reports.lines, Lines{"clicked:room_pr_lamp"});
    EXPECT_EQ(reports.from, surface.get());
    handled = false;
    // This point is far from the lamp, and the release is still marked as handled.
    surface->OnMouseUp(TPoint(900, 700), handled);
    EXPECT_TRUE(handled);
}

TEST_F(VisualItemSurfaceTest, AmbientSoundsAreEnabledOnlyWhileActive) {
    Load();
    surface->Activate();
    EXPECT_TRUE(SoundsEnabled());
    EXPECT_FALSE(surface->GetAmbientSoundManager()->IsSuspended());
    surface->Deactivate();
    EXPECT_FALSE(SoundsEnabled());
    // The second activation checks that Deactivate only switches the sounds off and doesn't lose
    // them.
    surface->Activate();
    EXPECT_TRUE(SoundsEnabled());
}

TEST_F(VisualItemSurfaceTest, TheKindScriptSeesTheRootOnlyWhileItRuns) {
    // The script stores the root in its table, which lets the test read what the function returned
    // during the run.
    game_test::ServeFile("scripts/surfaces/probe.lua", "surface = { root = GetSurfaceRoot() }");
    game_test::ServeFile("scripts/surfaces/no_table.lua", "local root = GetSurfaceRoot()");
    surface = boost::make_shared<VisualItemSurface>("fixture/room/");
    std::unique_ptr<KS50::TLuaTable> table = surface->LoadSurfaceTable("probe");
    EXPECT_EQ(table->GetString("root", ""), "fixture/room/");
    KS50::TScript* script = windowManager->GetScript();
    // The name of the type is stored as text because a removed function reads as nil, and "nil"
    // can then be compared.
    script->DoLuaString("probe_after = type(GetSurfaceRoot)");
    EXPECT_EQ(script->GetGlobalString("probe_after"), "nil");

    // One that makes no table after one that did does not get the old one.
    EXPECT_EQ(FatalMessageOf([&] { surface->LoadSurfaceTable("no_table"); }),
              "Can not initialize surface with scripts/surfaces/no_table.lua");
    // The function must also be gone when loading ended in a fatal error.
    script->DoLuaString("probe_after = type(GetSurfaceRoot)");
    EXPECT_EQ(script->GetGlobalString("probe_after"), "nil");
}

// Delayed calls of the effect list against the game state's records.
class DelayedCallTest : public VisualItemSurfaceTest {
protected:
    void SetUp() override {
        VisualItemSurfaceTest::SetUp();
        InstallGameHooks(&hooks);
        // Not loaded, since these tests need only the effect list. The name is what ties the
        // surface to records marked "room".
        surface = boost::make_shared<VisualItemSurface>("fixture/room/");
        surface->SetName("room");
    }
    DelayEffect& AddDelay(uint32_t id, uint32_t duration, const char* statement) {
        const LwEffect::Ptr effect = MakeDelayEffect(duration, false, KS50::str());
        DelayEffect& delay = static_cast<DelayEffect&>(*effect);
        delay.SetCallId(id);
        delay.SetStatement(statement);
        // The list holds the effect from here on; the returned reference is good only while the
        // effect stays in it.
        surface->GetEffectList()->AddEffect(effect);
        return delay;
    }
    DelayEffect* FindDelay(uint32_t id) {
        for (const LwEffect::Ptr& effect : *surface->GetEffectList()) {
            // The list can hold other effects, such as a blackout, so the kind is checked before
            // the static cast.
            if (effect->GetKind() != LwEffect::kDelayEffect) continue;
            DelayEffect* delay = static_cast<DelayEffect*>(effect.get());
            if (delay->GetCallId() == id) return delay;
        }
        return nullptr;
    }
    static std::map<uint32_t, DelayCallState>& Calls() { return GameState::Instance().GetDelayedCalls(); }

    FlowHooks hooks;
};

TEST_F(DelayedCallTest, SuspendWritesTheKeptDelaysAndUpdatesThemInPlace) {
    DelayEffect& kept = AddDelay(7, 1000, "Open()");
    // A delay without the scheduler flag is left out of the records, as is the blackout below,
    // which isn't a delay at all.
    AddDelay(8, 1000, "Skip()").SetSchedulerFlag(false);
    surface->GetEffectList()->AddEffect(MakeBlackOut(500, false, false, nullptr, KS50::str(), 0, 0, 0, 1, 0));
    surface->SuspendDelayedCalls();
    ASSERT_EQ(Calls().size(), 1u);
    const DelayCallState& record = Calls().at(7);
    EXPECT_FALSE(record.paused);
    EXPECT_FLOAT_EQ(record.progress, 0.0f);
    EXPECT_EQ(record.duration, 1000u);
    EXPECT_EQ(record.surface, "room");
    EXPECT_EQ(record.statement, "Open()");

    kept.GetSequencer()->SetProgress(0.25f);
    kept.GetSequencer()->Pause();
    kept.SetStatement("Close()");
    // Call id 7 already has a record, so the second call overwrites it: still one entry, now with
    // the new progress, pause state and statement.
    surface->SuspendDelayedCalls();
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_TRUE(Calls().at(7).paused);
    EXPECT_FLOAT_EQ(Calls().at(7).progress, 0.25f);
    EXPECT_EQ(Calls().at(7).statement, "Close()");
}

TEST_F(DelayedCallTest, ResumeResynchronisesOrRecreatesTheDelays) {
    DelayEffect& existing = AddDelay(7, 1000, "Open()");
    existing.GetSequencer()->Pause();
    // The fields are paused, progress, duration, surface and statement. Record 7 meets a delay
    // that exists, 9 and 10 have none yet, and 11 belongs to another surface.
    Calls()[7] = DelayCallState{false, 0.5f, 1000, "room", "Open()"};
    Calls()[9] = DelayCallState{true, 0.25f, 2000, "room", "Later()"};
    Calls()[10] = DelayCallState{false, 0.75f, 400, "room", "Soon()"};
    Calls()[11] = DelayCallState{false, 0.5f, 1000, "hall", "Elsewhere()"};
    surface->ResumeDelayedCalls();

    EXPECT_FLOAT_EQ(existing.GetSequencer()->GetProgress(), 0.5f);
    // The record wins over the effect: the delay was paused, the record says running, so it runs
    // on from one half.
    EXPECT_FALSE(existing.GetSequencer()->IsPaused());
    DelayEffect* later = FindDelay(9);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->GetStatement(), "Later()");
    EXPECT_EQ(later->GetSequencer()->GetDuration(), 2000u);
    EXPECT_FLOAT_EQ(later->GetSequencer()->GetProgress(), 0.25f);
    EXPECT_TRUE(later->GetSequencer()->IsPaused());
    EXPECT_FALSE(later->IsCounted());
    DelayEffect* soon = FindDelay(10);
    ASSERT_TRUE(soon);
    EXPECT_FLOAT_EQ(soon->GetSequencer()->GetProgress(), 0.75f);
    EXPECT_FALSE(soon->GetSequencer()->IsPaused());
    EXPECT_FALSE(FindDelay(11));
    // The existing delay plus the two recreated ones; had 7 been added again there would be four.
    EXPECT_EQ(surface->GetEffectList()->size(), 3u);
}

TEST_F(DelayedCallTest, WithoutALocationFlowNothingHappens) {
    hooks.flow = false;
    AddDelay(7, 1000, "Open()");
    surface->SuspendDelayedCalls();
    EXPECT_TRUE(Calls().empty());
    Calls()[9] = DelayCallState{true, 0.25f, 2000, "room", "Later()"};
    surface->ResumeDelayedCalls();
    // Still just the delay added by the test, so the record for 9 was not turned into an effect.
    EXPECT_EQ(surface->GetEffectList()->size(), 1u);
}

}  // namespace
