// The HUD's jewel-board bonus buttons over a board that notes what the HUD
// asks of it: the counts and grayed twins, arming, disarming and refunds,
// the pattern bonus's advance, the quadrant used or given back, the
// secondary cursor and the loop sound, and the cancels of other buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "core/sound/TSoundManager.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "implementation/Cursor.h"
#include "implementation/surfaces/hud/HudTestKit.h"

using namespace lantern_works;
using hud_test::HudTest;

namespace {

class HudBonusTest : public HudTest {
protected:
    void TearDown() override {
        Cursor::Destroy();
        PuzzleLogicalSequence::Destroy();
        HudTest::TearDown();
    }
    // The HUD shown over the board in its jewel-board mode, with the counts.
    HudSurface& Shown(std::vector<int32_t> counts) {
        HudSurface& hud = OpenHud("board");
        hud.ShowHud();
        Run(600);
        hud.SetHudMode(2);
        hud.ApplyHudMode();
        GameState::Instance().GetBonusCounts() = counts;
        GameState::Instance().SetArmedBonus(0);
        hud.ShowJewelBoardBonuses(true);
        hooks.clear();
        sounds.clear();
        return hud;
    }
    // The button's click (the sample's pictures take clicks by their
    // pixels, which the test's textures lack; the game check clicks them).
    void Press(const std::string& name) {
        const ItemButton::Ptr button = Button(name.c_str());
        FireEvent<const ItemButton::Ptr&>(button->GetClickEvent(), button);
    }
    void Press(int bonus) { Press("jbbonus" + std::to_string(bonus)); }
    static std::vector<int32_t> Counts() { return GameState::Instance().GetBonusCounts(); }
    static uint32_t Armed() { return GameState::Instance().GetArmedBonus(); }
    int Calls(const std::string& call) {
        return int(std::count(hooks.begin(), hooks.end(), "board:" + call));
    }
    // "1" for a bonus button shown, "0" for its grayed twin, "-" for neither.
    std::string Shown() {
        std::string text;
        for (int n = 1; n <= 6; ++n) {
            const std::string name = "jbbonus" + std::to_string(n);
            const bool button = Button(name.c_str())->IsVisible();
            const bool grayed = Button((name + "disabled").c_str())->IsVisible();
            EXPECT_FALSE(button && grayed) << n;
            text += button ? '1' : grayed ? '0' : '-';
        }
        return text;
    }
};

TEST_F(HudBonusTest, TheButtonsShowTheirCountsOrTheGrayedTwins) {
    HudSurface& hud = Shown({2, 1, 0, 0, 12, 3});
    EXPECT_EQ(Shown(), "110011");
    // One bought shows no number; the sixth has none (the specials counter
    // shows it).
    EXPECT_EQ(Text("txt_hud_jbbonus1"), "2");
    EXPECT_EQ(Text("txt_hud_jbbonus2"), "");
    EXPECT_EQ(Text("txt_hud_jbbonus5"), "12");
    EXPECT_TRUE(Set("txt_hud_jbbonus1").IsEnabled());
    EXPECT_FALSE(Set("txt_hud_jbbonus3").IsEnabled());
    EXPECT_EQ(hud.GetJewelBoardBonusSet(5), &Set("hud_pr_jbbonus5"));
    // A short list from an old save counts as zeros.
    GameState::Instance().GetBonusCounts() = {1};
    hud.ShowJewelBoardBonuses(true);
    EXPECT_EQ(Shown(), "100000");
    hud.ShowJewelBoardBonuses(false);
    EXPECT_EQ(Shown(), "------");
    // Another mode hides them.
    hud.ShowJewelBoardBonuses(true);
    hud.SetHudMode(1);
    hud.ApplyHudMode();
    EXPECT_EQ(Shown(), "------");
}

// The map asked for on a board comes after a while, and till then the HUD
// takes no press; the map's screen entered, it takes them again.
TEST_F(HudBonusTest, TheHudTakesPressesAgainOnceTheMapFromTheBoardIsEntered) {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetActive(true);
    flow->SetCurrentScreen("jb_sample");
    HudSurface& hud = Shown({1, 0, 0, 0, 0, 0});
    hud.GoToMap();
    EXPECT_TRUE(Heard("map_click"));
    const KS50::TPoint pause = CentreOf("hud_pr_pause");
    Container().DispatchMouseDown(pause);
    EXPECT_FALSE(Button("pause")->IsPressed());
    Container().DispatchMouseUp(pause);
    hud_test::NamedItem map("map", 0);
    hud.OnLogicalItemActivated(&map);
    Container().DispatchMouseDown(pause);
    EXPECT_TRUE(Button("pause")->IsPressed());
}

// A board's end blocks the buttons till its way back; that way may lead to a
// scene (the hall, with a use pending), whose entry takes the block off. A
// HUD hidden at once keeps its block through an entry.
TEST_F(HudBonusTest, TheHudTakesPressesAgainInTheSceneABoardsWayBackLeadsTo) {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetActive(true);
    flow->SetCurrentScreen("jb_sample");
    const struct {
        bool hidden;
        bool pressed;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hidden ? "hidden" : "shown");
        HudSurface& hud = Shown({1, 0, 0, 0, 0, 0});
        hud.SetButtonsBlocked(true);
        if (c.hidden) hud.HideHudImmediately(false);
        const KS50::TPoint pause = CentreOf("hud_pr_pause");
        Container().DispatchMouseDown(pause);
        EXPECT_FALSE(Button("pause")->IsPressed());
        Container().DispatchMouseUp(pause);
        hud_test::NamedItem hall("sample_hall", 0);
        hud.OnLogicalItemActivated(&hall);
        Container().DispatchMouseDown(pause);
        EXPECT_EQ(Button("pause")->IsPressed(), c.pressed);
        EXPECT_EQ(hud.AreButtonsBlocked(), !c.pressed);
        Container().DispatchMouseUp(pause);
        CloseGame();
    }
}

TEST_F(HudBonusTest, ClicksArmDisarmAndRefund) {
    Shown({1, 2, 1, 1, 1, 1});
    Press(2);
    EXPECT_EQ(Armed(), 2u);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(Calls("advance pattern"), 1);
    EXPECT_EQ(Text("txt_hud_jbbonus2"), "");
    EXPECT_EQ(sounds, (std::vector<std::string>{"jb_upgrades_loop", "jb_prismatic"}));
    // The armed one again: disarmed and given back, nothing else.
    sounds.clear();
    Press(2);
    EXPECT_EQ(Armed(), 0u);
    EXPECT_EQ(Counts()[1], 2);
    EXPECT_EQ(Calls("advance pattern"), 1);
    EXPECT_EQ(Calls("cursors off"), 1);
    EXPECT_TRUE(sounds.empty());
    // Chosen again, the pattern moves on once more.
    Press(2);
    EXPECT_EQ(Calls("advance pattern"), 2);
    // Another bonus gives the first back and arms itself; its count reaches
    // 0 and its grayed twin shows.
    Press(1);
    EXPECT_EQ(Armed(), 1u);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{0, 2, 1, 1, 1, 1}));
    EXPECT_EQ(Shown(), "011111");
    EXPECT_EQ(Text("txt_hud_jbbonus2"), "2");
    // The twin takes the click and does nothing.
    Press("jbbonus1disabled");
    EXPECT_EQ(Armed(), 1u);
    EXPECT_EQ(Counts()[0], 0);
    // The free swap arms like the others.
    Press(3);
    EXPECT_EQ(Armed(), 3u);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 2, 0, 1, 1, 1}));
    EXPECT_EQ(Calls("quadrant"), 0);
}

TEST_F(HudBonusTest, TheQuadrantActsAtOnceOrComesBack) {
    HudSurface& hud = Shown({1, 0, 0, 2, 0, 0});
    Press(1);
    Press(4);
    // The armed bonus goes back first; the quadrant is never armed.
    EXPECT_EQ(Calls("quadrant"), 1);
    EXPECT_EQ(Armed(), 0u);
    EXPECT_EQ(Counts(), (std::vector<int32_t>{1, 0, 0, 1, 0, 0}));
    EXPECT_FALSE(hud.GetBonusLoop());
    // A board not in play gives it back.
    boost::dynamic_pointer_cast<hud_test::KindSurface>(
        Container().GetSurfaceByType(ContainerSurfaceType::kScene))
        ->quadrantUsed = false;
    Press(4);
    EXPECT_EQ(Calls("quadrant"), 2);
    EXPECT_EQ(Counts()[3], 1);
    EXPECT_EQ(Armed(), 0u);
    EXPECT_FALSE(hud.GetBonusLoop());
    EXPECT_TRUE(Heard("jb_prismatic"));
}

TEST_F(HudBonusTest, TheCursorTakesTheButtonsSecondaryUntilTheBonusEnds) {
    dialog_test::ServeDataFolder("cursors");
    std::unique_ptr<KS50::TLuaTable> table = Table(
        "{ items = { Textures = { { image = 'jbbonus2.png', width = 16, height = 16 } },"
        " Items = { { name = 'cursors_pr_default', image = { image = 'jbbonus2.png', x = 0, y = 0 } },"
        " { name = 'cursors_pr_jbbonus2', image = { image = 'jbbonus2.png', x = 0, y = 0 } } } },"
        " items_texts = { Items = { { name = 'cursors_pr_tooltip',"
        " text = { text = '', x = 0, y = 0, width = 240, height = 40 } } } },"
        " families = { { family_name = 'default', { class_name = 'default', set_name = 'cursors_pr_default',"
        " hotspot = { x = 0, y = 0 }, { secondary_name = 'jbbonus2', set_name = 'cursors_pr_jbbonus2',"
        " offset = { x = 24, y = 24 } } } } } }");
    Cursor::Instance()->LoadPersistent(*table, "items", "families", "cursors/");
    HudSurface& hud = Shown({0, 1, 0, 0, 0, 0});
    Press(2);
    EXPECT_EQ(std::string(Cursor::Instance()->GetSecondaryName().c_str()), "jbbonus2");
    // Used up on the board: no refund, the cursor back to plain.
    hud.CancelJewelBoardBonus(false);
    EXPECT_EQ(std::string(Cursor::Instance()->GetSecondaryName().c_str()), "");
    EXPECT_EQ(Counts()[1], 0);
    EXPECT_EQ(Armed(), 0u);
    EXPECT_FALSE(hud.GetBonusLoop());
    EXPECT_EQ(Shown(), "000000");
    // Nothing armed: nothing to cancel.
    hooks.clear();
    hud.CancelJewelBoardBonus(true);
    EXPECT_EQ(Counts()[1], 0);
    EXPECT_TRUE(hooks.empty());
}

// The pointer left the button while the bonus was armed: once the bonus is
// used (or the board ends it), the screen's message comes back.
TEST_F(HudBonusTest, TheBonusMessageGoesWhenTheBonusEnds) {
    HudSurface& hud = Shown({0, 1, 0, 0, 0, 0});
    if (!PuzzleLogicalSequence::GetInstance()) PuzzleLogicalSequence::Create();
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("jb_sample");
    hud.OnButtonHovered("jbbonus2");
    hud.OnSetMessage();
    EXPECT_EQ(std::string(hud.GetMessageKey().c_str()), "jbbonus2");
    Press(2);
    hud.OnButtonHovered("");
    hud.OnSetMessage();
    EXPECT_EQ(std::string(hud.GetMessageKey().c_str()), "jbbonus2");
    hud.CancelJewelBoardBonus(false);
    hud.OnSetMessage();
    EXPECT_EQ(std::string(hud.GetMessageKey().c_str()), "jb_sample");
    // Hovered again, the button names its bonus again.
    hud.OnButtonHovered("jbbonus2");
    hud.OnSetMessage();
    EXPECT_EQ(std::string(hud.GetMessageKey().c_str()), "jbbonus2");
}

// A place left (a screen or a close-up going, a close-up coming over the
// screen) takes its status bar's words and the hovered power-up's message
// along; a dialog, the HUD or a screen coming in takes nothing. Words said
// after the leave show.
TEST_F(HudBonusTest, APlaceLeftTakesItsWordsAndTheHoveredBonusAlong) {
    using Visibility = SurfaceVisibility::Visibility;
    const struct {
        const char* what;
        ContainerSurfaceType::Type layer;
        Visibility visibility;
        bool leaves;
    } cases[] = {
        {"a screen going", ContainerSurfaceType::kScene, SurfaceVisibility::kDisappearing, true},
        {"a close-up going", ContainerSurfaceType::kZoomin, SurfaceVisibility::kDisappearing, true},
        {"a close-up coming", ContainerSurfaceType::kZoomin, SurfaceVisibility::kAppearing, true},
        {"a screen coming", ContainerSurfaceType::kScene, SurfaceVisibility::kAppearing, false},
        {"a screen shown", ContainerSurfaceType::kScene, SurfaceVisibility::kShown, false},
        {"a close-up hidden", ContainerSurfaceType::kZoomin, SurfaceVisibility::kHidden, false},
        {"a dialog coming", ContainerSurfaceType::kDialogue, SurfaceVisibility::kAppearing, false},
        {"a dialog going", ContainerSurfaceType::kDialogue, SurfaceVisibility::kDisappearing, false},
        {"the HUD going", ContainerSurfaceType::kHud, SurfaceVisibility::kDisappearing, false},
    };
    HudSurface& hud = Shown({0, 0, 0, 1, 0, 0});
    if (!PuzzleLogicalSequence::GetInstance()) PuzzleLogicalSequence::Create();
    const Sequencer::Ptr bar = AnimationRegistry::GetInstance().FindAnimation("ShowStatusbar", false)->GetSequencer();
    const Sequencer::Ptr words =
        AnimationRegistry::GetInstance().FindAnimation("ShowStatusbartxt", false)->GetSequencer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("jb_sample");
        hud.OnButtonHovered("");
        hud.OnButtonHovered("jbbonus4");
        // From the power-up straight onto the Map: its name is not a power-up's.
        hud.OnButtonHovered("map");
        hud.PublishStatusText("said here");
        Run(400);
        ASSERT_TRUE(bar->IsRunning());
        // The flow names the place gone to before the old one goes.
        PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("map");
        const auto surface = boost::make_shared<surface_test::RecordingSurface>("place", nullptr);
        surface->SetContainerType(c.layer);
        hud.OnSurfaceVisibilityChanged(surface, c.visibility);
        EXPECT_EQ(!c.leaves, bar->IsRunning());
        EXPECT_EQ(!c.leaves, words->IsRunning());
        if (c.leaves) {
            EXPECT_EQ(0.0f, bar->GetProgress());
            EXPECT_EQ(0.0f, words->GetProgress());
        }
        hud.OnSetMessage();
        EXPECT_EQ(c.leaves ? "map" : "jbbonus4", std::string(hud.GetMessageKey().c_str()));
        hud.PublishStatusText("said there");
        EXPECT_TRUE(bar->IsRunning());
        Run(3600);
    }
    // Through the container: the scene layer's surface going.
    PuzzleLogicalSequence::GetInstance()->SetCurrentScreen("jb_sample");
    hud.OnButtonHovered("jbbonus4");
    hud.PublishStatusText("said here");
    Run(400);
    Container().GetSurfaceByType(ContainerSurfaceType::kScene)->Show(false);
    EXPECT_FALSE(bar->IsRunning());
    hud.OnSetMessage();
    EXPECT_EQ("jb_sample", std::string(hud.GetMessageKey().c_str()));
}

TEST_F(HudBonusTest, TheLoopPlaysWhileArmedAndFadesWhenTheBonusEnds) {
    game_test::ServeFile("sounds/jb_upgrades_loop.ogg",
                         surface_test::DataFile("sounds/jb_upgrades_loop.ogg"));
    std::unique_ptr<KS50::TLuaTable> files = Table("{ 'sounds/jb_upgrades_loop.ogg' }");
    ExtendedSoundManager::Instance()->GetDatabase().AddEntry("jb_upgrades_loop", *files, svtActionSounds);
    HudSurface& hud = Shown({1, 0, 0, 2, 0, 0});
    const auto fadesOut = [this](const ExtendedSoundInstance::Ptr& loop) {
        SoundFrames(150);
        if (loop->HasEnded()) return false;
        SoundFrames(210);
        return loop->HasEnded();
    };
    Press(1);
    const ExtendedSoundInstance::Ptr armed = hud.GetBonusLoop();
    ASSERT_TRUE(armed);
    // Looped: it plays on while the bonus stays armed.
    SoundFrames(1500);
    EXPECT_FALSE(armed->HasEnded());
    hud.CancelJewelBoardBonus(false);
    EXPECT_FALSE(hud.GetBonusLoop());
    EXPECT_TRUE(fadesOut(armed));
    // The quadrant's loop fades as soon as it has acted.
    sounds.clear();
    Press(4);
    EXPECT_TRUE(Heard("jb_upgrades_loop"));
    const std::list<ExtendedSoundInstance::Ptr> all = ExtendedSoundManager::Instance()->GetInstances();
    ASSERT_FALSE(all.empty());
    EXPECT_TRUE(fadesOut(all.back()));
}

TEST_F(HudBonusTest, PauseGivesTheBonusBack) {
    game_test::ServeFile("scripts/window/pause_window.lua",
                         surface_test::DataFile("scripts/window/pause_window.lua"));
    Shown({0, 0, 0, 0, 1, 0});
    Press(5);
    ASSERT_EQ(Armed(), 5u);
    Click(CentreOf("hud_pr_pause"));
    EXPECT_EQ(Armed(), 0u);
    EXPECT_EQ(Counts()[4], 1);
    EXPECT_TRUE(Heard("button_click1"));
}

TEST_F(HudBonusTest, TheSingleTileShowsTheRiversTipOnItsScreenOnly) {
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetCurrentScreen("jb_sample");
    Shown({0, 0, 0, 0, 0, 3});
    Press(6);
    EXPECT_EQ(Armed(), 6u);
    EXPECT_EQ(Calls("river tip"), 0);
    Press(6);
    flow->SetCurrentScreen("jb_underground_river");
    Press(6);
    EXPECT_EQ(Calls("river tip"), 1);
    EXPECT_EQ(Counts()[5], 2);
}

}  // namespace
