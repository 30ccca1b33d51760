// The HUD on the sample data in a game window's container.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "core/lua/TScript.h"
#include "engine/core/GameHooks.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/PickEffects.h"
#include "implementation/BorderSurface.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/dialogs/CommonExitContent.h"
#include "implementation/dialogs/InfoContent.h"
#include "implementation/dialogs/ScrollingPuzzleExitContent.h"
#include "implementation/surfaces/DialogueSurface.h"
#include "implementation/surfaces/hud/HoContainer.h"
#include "implementation/surfaces/hud/HudTestKit.h"

using namespace lantern_works;
using hud_test::HudTest;

namespace {

// Gives a SimpleHandler a method to call, so a test can tell how often an event was fired. The
// handler keeps a plain pointer to it, so it has to outlive the subscription.
struct Counter {
    void Count() { ++count; }
    int count = 0;
};

// Counts the two events of a control separately and ignores which control fired them; a test that
// watches two controls therefore needs one of these for each.
struct ControlEvents {
    void Shown(const IControl::Ptr&) { ++shown; }
    void Hidden(const IControl::Ptr&) { ++hidden; }
    int shown = 0;
    int hidden = 0;
};

// The animation is used without a check, so the HUD that registers it must be open when this is
// called.
Sequencer::Ptr SequencerOf(const char* animation) {
    return AnimationRegistry::GetInstance().FindAnimation(animation, false)->GetSequencer();
}

}  // namespace

TEST_F(HudTest, TheFactoryRowMakesTheHudAndFindHudReachesEachMember) {
    HudSurface& hud = OpenHud();
    EXPECT_TRUE(hud.IsKindOf(SurfaceKind::kHudSurface));
    EXPECT_TRUE(hud.IsKindOf(SurfaceKind::kVisualItemSurface));
    EXPECT_TRUE(hud.IsKindOf(SurfaceKind::kBasicSurface));
    HudLink& link = FindHud();
    // The HUD is cast to its HudLink base before the comparison, since a base part may lie at
    // another address than the whole object.
    ASSERT_EQ(&link, static_cast<HudLink*>(&hud));
    GameState& state = GameState::Instance();

    // The lambdas capture by reference and run later, in the loop below, so each sees the state
    // that the earlier rows left. The row for OnSetClicked, for one, needs the highlight set just
    // before it.
    struct Row {
        const char* member;
        std::function<void()> call;
        std::function<bool()> reached;
    } rows[] = {
        {"SetHudMode", [&] { link.SetHudMode(2); }, [&] { return link.GetHudMode() == 2; }},
        {"SetInventoryHiding", [&] { link.SetInventoryHiding(false); },
         [&] { return !link.GetInventoryHiding(); }},
        {"SetStayDuration", [&] { link.SetStayDuration(500); },
         [&] { return link.GetStayDuration() == 500; }},
        {"SetCounterPaused", [&] { link.SetCounterPaused(false); }, [&] { return !link.IsCounterPaused(); }},
        {"SetInventoryLock", [&] { link.SetInventoryLock(true); }, [&] { return link.IsInventoryLocked(); }},
        {"SetMessage", [&] { link.SetMessage("sample_hall"); },
         [&] {
             // The message's body and its title are two texts, and one key must fill both.
             return Text("txt_hud_info") == "<b>Look around</b>" && Text("txt_hud_info_title") == "The hall";
         }},
        {"PublishStatusText", [&] { link.PublishStatusText("Hello"); },
         [&] { return Text("txt_hud_statusbar") == "Hello"; }},
        {"UpdateScoreCounter",
         [&] {
             state.AddScore(1500, 0);
             link.UpdateScoreCounter();
         },
         [&] { return Text("txt_hud_score") == "<b>1,500</b>"; }},
        {"UpdateJewelsCounter",
         [&] {
             state.SetJewels(7);
             link.UpdateJewelsCounter();
         },
         [&] { return Text("txt_hud_jewels") == "<b>7</b>"; }},
        {"UpdateSpecialsCounter",
         [&] {
             // The specials counter shows the sixth bonus, which has index 5 in the counts.
             state.GetBonusCounts()[5] = 4;
             link.UpdateSpecialsCounter();
         },
         [&] { return Text("txt_hud_specials") == "4"; }},
        {"UpdateHudCoinsCounter",
         [&] {
             // Of 4 coins three are converted and one stays, so the state holds 1 and the first
             // gold coin is shown.
             state.SetCoins(4);
             link.UpdateHudCoinsCounter(false, true);
         },
         [&] { return state.GetCoins() == 1u && Set("hud_pr_gcoin1").IsEnabled(); }},
        {"SetTimerKind",
         [&] {
             // The time is stored first because choosing the kind loads the countdown from the
             // game state.
             state.SetTimer(2, 9000);
             link.SetTimerKind(2);
         },
         [&] { return hud.GetCountdownState().kind == 2u && hud.GetCountdownState().remaining == 9000u; }},
        {"ResumeCounter",
         [&] {
             // Paused on purpose first, since an earlier row has already set the counter running;
             // otherwise the check would hold without ResumeCounter doing anything.
             link.SetCounterPaused(true);
             link.ResumeCounter();
         },
         [&] { return !hud.GetCountdownState().paused; }},
        {"ShowTooltipAt", [&] { link.ShowTooltipAt(KS50::TVec2(300, 200), "MouseClick"); },
         [&] {
             // The dot's own animation moves it about, so its present offset is taken off to get
             // back to the place asked for.
             VisualItemSet& dot = Set("hud_pr_tooltipdot");
             return dot.GetCenter() - dot.GetPositionAnimationOffset() == KS50::TVec2(300, 200);
         }},
        {"HighlightSet", [&] { link.HighlightSet(&Set("hud_pr_gem")); },
         [&] { return hud.GetHighlightedSet() == &Set("hud_pr_gem"); }},
        {"OnSetClicked", [&] { link.OnSetClicked(hud.shared_from_this(), &Set("hud_pr_gem")); },
         [&] { return hud.GetHighlightedSet() == nullptr; }},
        {"StopHighlight", [&] { link.StopHighlight(); }, [&] { return true; }},
        {"ShowHud", [&] { link.ShowHud(); }, [&] { return hud.IsHudVisible() && !hud.IsInputBlocked(); }},
        {"ApplyHudMode",
         [&] {
             // SetHudMode just notes the mode; the sets and buttons change with ApplyHudMode.
             link.SetHudMode(HudRules::kSceneMode);
             link.ApplyHudMode();
         },
         [&] { return Set("txt_hud_score").IsEnabled() && Button("hint")->IsVisible(); }},
        {"OpenHudBook", [&] { link.OpenHudBook(); }, [&] { return SequencerOf("OpenDiary")->IsRunning(); }},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.member);
        row.call();
        EXPECT_TRUE(row.reached());
    }
}

// The same press on the same spot is tried before and after ShowHud, so the difference can come
// from nothing but the HUD being shown. Before that, both the block and the disabled sets have to
// hold.
TEST_F(HudTest, BuiltHiddenAndBlockedNoPressReachesAButton) {
    HudSurface& hud = OpenHud();
    EXPECT_FALSE(hud.IsHudVisible());
    EXPECT_TRUE(hud.IsInputBlocked());
    EXPECT_FALSE(Button("skip")->IsVisible());
    EXPECT_FALSE(Set("hud_pr_hintdisabled").IsEnabled());
    for (const char* name :
         {"txt_hud_score", "txt_hud_timer", "txt_hud_info", "hud_pr_coins1", "hud_ef_hintmask"})
        EXPECT_FALSE(Set(name).IsEnabled()) << name;
    Container().DispatchMouseDown(CentreOf("hud_pr_pause"));
    EXPECT_FALSE(Button("pause")->IsPressed());

    hud.ShowHud();
    // The press is made after the show animation has had time to bring the button to its place,
    // since the point is taken from the set.
    Run(600);
    Container().DispatchMouseDown(CentreOf("hud_pr_pause"));
    EXPECT_TRUE(Button("pause")->IsPressed());
}

// A press on the shown strip where no button lies stays in the HUD: the scene
// under the strip never takes it for a press on an empty spot. Its top edge
// and one row above it; a button still takes a press on its picture.
TEST_F(HudTest, APressOnTheShownStripNeverReachesTheScene) {
    HudSurface& hud = OpenHud();
    hud.SetHudMode(HudRules::kSceneMode);
    hud.ApplyHudMode();
    hud.ShowHud();
    // The strip is measured after the show animation has had time to end.
    Run(1200);
    const KS50::TRect strip = Set("hud_pr_strip").GetBoundingRect();
    // Some rows below use fixed points such as (172, 760), which lie on the strip just as long as
    // its top is here. A moved strip should stop the test at once and not give puzzling failures
    // further down.
    ASSERT_EQ(strip.top, 683);
    struct Row {
        const char* where;
        KS50::TPoint at;
        bool taken;
    } rows[] = {
        {"the strip's top left corner", {strip.left, strip.top}, true},
        {"the strip's bottom right corner", {strip.right - 1, strip.bottom - 1}, true},
        {"the scene just above the strip", {170, strip.top - 1}, false},
        {"the scene where the open bar reaches above the strip", {512, strip.top - 20}, false},
        {"between the diary button and the score", {172, 760}, true},
        {"the score's heading", CentreOf("txt_hud_score_heading"), true},
        {"the score", CentreOf("hud_pr_scorebcg"), true},
        {"the gem", CentreOf("hud_pr_gem"), true},
        {"the jewels' count", CentreOf("txt_hud_jewels"), true},
        {"the jewels' label", CentreOf("txt_hud_jewels_heading"), true},
        {"the shards' label", CentreOf("txt_hud_jbshards_heading"), true},
        {"the shards' count", CentreOf("txt_hud_jbshards"), true},
        {"the middle panel", CentreOf("hud_pr_middletxt"), true},
        {"the timer", CentreOf("hud_pr_righttimebcg"), true},
        {"the timer's label", CentreOf("txt_hud_timer_heading"), true},
        {"the coins' panel", CentreOf("hud_pr_hintbg"), true},
        {"the first coin slot", CentreOf("hud_pr_coins1"), true},
        {"the last coin slot", CentreOf("hud_pr_coins3"), true},
    };
    // The result of DispatchMouseDown tells whether a surface took the press. A strip row must be
    // taken and yet leave all buttons unpressed, which shows that the strip itself took it. The
    // release follows at the same point so that no press is carried into the next row.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        EXPECT_EQ(Container().DispatchMouseDown(row.at), row.taken);
        Container().DispatchMouseUp(row.at);
        for (const ItemButton::Ptr& button : hud.GetButtons())
            EXPECT_FALSE(button->IsPressed()) << button->GetName().c_str();
    }
    // The counterpart of the rows: the strip must not swallow presses meant for a button. The
    // release is then sent far away over the scene, so the pause button is not clicked.
    EXPECT_TRUE(Container().DispatchMouseDown(CentreOf("hud_pr_pause")));
    EXPECT_TRUE(Button("pause")->IsPressed());
    Container().DispatchMouseUp(KS50::TPoint(512, 100));

    // Where the map's button stands hidden, on the map, the strip takes the press.
    hud.SetHudMode(HudRules::kMapMode);
    hud.ApplyHudMode();
    Run(1200);
    // The next press says something about the strip only if the button is really hidden there.
    ASSERT_FALSE(Button("map")->IsVisible());
    EXPECT_TRUE(Container().DispatchMouseDown(CentreOf("hud_pr_map")));
    EXPECT_FALSE(Button("map")->IsPressed());
    Container().DispatchMouseUp(KS50::TPoint(512, 100));

    // Where the closed bar's region reaches above the strip, moves and presses go on to the map.
    const KS50::TPoint above(512, strip.top - 20);
    EXPECT_FALSE(Container().DispatchMouseMove(above));
    EXPECT_FALSE(Container().DispatchMouseDown(above));
    Container().DispatchMouseUp(above);
}

// Each round loads a HUD whose definition lacks one set and expects loading to end in a fatal
// message that names this set. The names are taken from the items and the texts alike, and the Lua
// below drops a name from whichever list holds it.
TEST_F(HudTest, EachRequiredSetIsFatalWhenMissing) {
    const char* required[] = {"txt_hud_info",        "txt_hud_info_title", "hud_pr_hintdisabled",
                              "hud_rg_advcontainer", "txt_hud_score",      "hud_pr_gcoin3",
                              "txt_hud_statusbar",   "hud_ef_hintmask",    "hud_pr_diaryopenedcl",
                              "hud_pr_pausemo"};
    // The cut definition's pictures are the sample's.
    for (const std::filesystem::directory_entry& entry :
         std::filesystem::directory_iterator(surface_test::DataFolder() + "surfaces/hud/images")) {
        // The cut HUD has its own root folder and looks for its pictures there, so they are served
        // again under that path.
        game_test::ServeFile("surfaces/hudcut/images/" + entry.path().filename().string(),
                             game_test::ReadFixture(entry.path().string()));
    }
    for (const char* name : required) {
        SCOPED_TRACE(name);
        // Each round serves the definition anew under the same path. It runs the sample's own
        // definition and removes one entry by name; the Lua loop goes from the last index down
        // because table.remove shifts the entries behind the removed one.
        game_test::ServeFile("surfaces/hudcut/surface.lua",
                             std::string("local t = dofile('surfaces/hud/surface.lua')\n"
                                         "local function drop(list)\n"
                                         "  for i = #list, 1, -1 do if list[i].name == '") +
                                 name +
                                 "' then table.remove(list, i) end end\n"
                                 "end\n"
                                 "drop(t.surface_items.Items) drop(t.surface_texts.Items)\n"
                                 "return t\n");
        // Built by hand and not through OpenHud, so that the fatal error comes inside
        // FatalMessageOf, where its text can be caught.
        const boost::shared_ptr<HudSurface> cut = boost::make_shared<HudSurface>("surfaces/hudcut/");
        const std::string message = game_test::FatalMessageOf([&] { cut->LoadRecursive(); });
        EXPECT_NE(message.find(name), std::string::npos) << message;
        // A load that broke off may have left animations in the shared registry; they must be gone
        // before the next round registers its own under the same names.
        AnimationRegistry::Destroy();
    }
}

// For each mode the table names sets that must be enabled, sets that must not be, and which of the
// four buttons hint, reset, skip and map are visible. The whole table is run for an unfinished and
// for a completed game, with a new HUD for each case.
TEST_F(HudTest, ModesShowAndHideTheirParts) {
    struct Case {
        uint32_t mode;
        std::vector<const char*> on;
        std::vector<const char*> off;
        std::vector<const char*> buttons;
    } cases[] = {
        {0,
         {},
         {"txt_hud_score", "txt_hud_jewels", "txt_hud_timer", "txt_hud_info", "hud_pr_coins1"},
         {"map"}},
        {1,
         {"txt_hud_jewels", "hud_pr_gem", "txt_hud_score", "hud_pr_scorebcg", "txt_hud_timer",
          "hud_pr_righttimebcg", "txt_hud_jbshards", "txt_hud_hints", "hud_pr_hintbgshade", "hud_pr_coins1",
          "hud_pr_coins3"},
         {"txt_hud_spcounter", "txt_hud_specials", "txt_hud_info", "txt_hud_info_title"},
         {"map", "hint"}},
        {2,
         {"txt_hud_score", "txt_hud_specials", "txt_hud_specials_title", "txt_hud_info",
          "txt_hud_info_title"},
         {"txt_hud_hints", "txt_hud_jewels", "txt_hud_spcounter", "txt_hud_jbshards", "hud_pr_coins1"},
         {"map"}},
        {3,
         {"txt_hud_spcounter", "txt_hud_spcounter_heading", "txt_hud_info"},
         {"txt_hud_specials", "txt_hud_hints", "txt_hud_jewels", "txt_hud_jbshards", "hud_pr_coins2"},
         {"map"}},
        {4,
         {"txt_hud_score", "txt_hud_info"},
         {"txt_hud_spcounter", "txt_hud_specials", "txt_hud_hints", "txt_hud_jewels", "txt_hud_timer"},
         {"map", "reset", "skip"}},
        {5,
         {"txt_hud_info"},
         {"txt_hud_jewels", "txt_hud_score", "txt_hud_specials", "txt_hud_jbshards", "txt_hud_hints",
          "hud_pr_coins1", "txt_hud_spcounter"},
         {}},
    };
    for (const bool complete : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.mode) + (complete ? " complete" : ""));
            HudSurface& hud = OpenHud();
            GameState::Instance().SetGameCompleted(complete);
            // Every counter shown first, so that hiding shows too.
            hud.SetHudMode(1);
            hud.ApplyHudMode();
            hud.SetHudMode(2);
            hud.ApplyHudMode();
            Run(1200);
            // Mode 0 is checked on a HUD that has shown no counters yet, so the passes through
            // modes 1 and 2 are thrown away by opening it again.
            if (c.mode == 0) {
                CloseGame();
                OpenHud();
            }
            // The local reference named hud hides the fixture's member and, for mode 0, belongs to
            // the HUD that was just closed. The qualified name reaches the one that is open now.
            hud_test::HudTest::hud->SetHudMode(c.mode);
            hud_test::HudTest::hud->ApplyHudMode();
            // Parts may fade in or out, so they are looked at after the animations have had time
            // to finish.
            Run(1200);
            for (const char* name : c.on) EXPECT_TRUE(Set(name).IsEnabled()) << name;
            for (const char* name : c.off) EXPECT_FALSE(Set(name).IsEnabled()) << name;
            for (const char* name : {"hint", "reset", "skip", "map"}) {
                bool expected = false;
                for (const char* shown : c.buttons) expected = expected || std::string(shown) == name;
                // A completed game takes away the map and the skip button whatever the mode's row
                // says; hint and reset follow the row.
                if (complete && (std::string(name) == "map" || std::string(name) == "skip")) expected = false;
                EXPECT_EQ(Button(name)->IsVisible(), expected) << name;
            }
            CloseGame();
        }
    }
}

namespace {

// The set drawn last over the point among the HUD's shown pictures, where
// their animations have put them.
std::string TopPictureAt(HudSurface& hud, const KS50::TPoint& at) {
    // Stays empty when no enabled set covers the point.
    std::string top;
    VisualItemManager& manager = *hud.GetVisualItemManager();
    // The list is in drawing order, so a later hit replaces an earlier one and the name left at
    // the end is the picture on top.
    for (const VisualItem* item : manager.GetDrawList()) {
        const VisualItemSet* set = manager.FindSetOfItem(item);
        // Items that belong to no set and those of disabled sets are not seen by the player and
        // must not count.
        if (!set || !set->IsEnabled()) continue;
        const KS50::TVec2 offset = set->GetPositionAnimationOffset();
        const KS50::TRect rect = item->GetBoundingRect();
        // The item's box is its place at rest, so the point is moved back by the offset instead of
        // moving the box. With a set shifted down by 80, a point at y 760 is compared with the box
        // at y 680.
        const KS50::TPoint p(at.x - int32_t(offset.x), at.y - int32_t(offset.y));
        // Left and top belong to the box, right and bottom do not, so two boxes side by side do
        // not both claim the point on their common edge.
        if (!rect.IsEmpty() && p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom)
            top = set->GetName().c_str();
    }
    return top;
}

}  // namespace

// A search's collect list is left in its shown pose when the area clears the
// slot; the map's message must still stand on the middle panel, as on a map
// that no search came before.
TEST_F(HudTest, TheMapsMessageKeepsItsPanelAfterACollectList) {
    // The map is shown twice, first with no search before it and then after a collect list has
    // been in the slot. The same point is probed both times, and the first result is the measure
    // for the second.
    HudSurface& hud = OpenHud();
    hud.ShowHud();
    Run(1200);
    const KS50::TPoint message = CentreOf("txt_hud_info");
    hud.SetHudMode(HudRules::kMapMode);
    hud.ApplyHudMode();
    Run(1200);
    EXPECT_EQ(TopPictureAt(hud, message), "hud_pr_middletxt");

    hud.SetHudMode(HudRules::kSceneMode);
    hud.ApplyHudMode();
    const boost::shared_ptr<HoContainer> list = hud.CreateHoContainer();
    hud.SetActiveControl(list);
    Run(1200);
    // 0.5 is the list's shown pose. Reaching it first matters, because it is the pose the
    // animation is left in when the slot is cleared.
    EXPECT_EQ(SequencerOf("HoHud")->GetProgress(), 0.5f);
    // The search's grid lies over the panel.
    const KS50::TRect grid = Set("hud_rg_hocontainer").GetBoundingRect();
    const KS50::TRect panel = Set("hud_pr_middletxt").GetBoundingRect();
    // The panel encloses the whole grid, so the two do share the same place and the drawing order
    // decides which of them is seen.
    EXPECT_TRUE(panel.left <= grid.left && panel.top <= grid.top && panel.right >= grid.right &&
                panel.bottom >= grid.bottom);
    // An empty pointer clears the slot.
    hud.SetActiveControl(boost::shared_ptr<HoContainer>());
    hud.SetHudMode(HudRules::kMapMode);
    hud.ApplyHudMode();
    Run(1200);
    EXPECT_EQ(TopPictureAt(hud, message), "hud_pr_middletxt");
}

// Entering a search from a screen with a message: the collect list waits below
// the strip while the message fades out (20 updates, however long they are;
// an update moves an animation by at most 30 ms), then rises onto the panel,
// so that the two never lie on each other. Frames of 30 ms and one past.
TEST_F(HudTest, TheCollectListRisesOnlyOnceTheMessageHasFaded) {
    // 10, 16 and 30 ms are within what one update may move an animation by, 31 and 100 ms lie
    // beyond it. At 100 ms a wait measured in clock time would be over after far fewer updates
    // than the fade needs, so the list would come up into the message.
    for (const uint32_t frame : {10u, 16u, 30u, 31u, 100u}) {
        SCOPED_TRACE(frame);
        HudSurface& hud = OpenHud();
        hud.ShowHud();
        hud.SetHudMode(HudRules::kMapMode);
        hud.ApplyHudMode();
        Run(1500);
        // Without a message on screen there would be nothing for the list to wait for, and the
        // loop below would prove nothing.
        ASSERT_TRUE(Set("txt_hud_info").IsEnabled());
        hud.SetHudMode(HudRules::kSceneMode);
        hud.ApplyHudMode();
        hud.SetActiveControl(hud.CreateHoContainer());
        VisualItemSet& list = Set("hud_rg_hocontainer");
        int frames = 0;
        // The list is up once its offset is 0. The bound of 300 frames ends the loop if it does
        // not come up, and the check after the loop tells the two endings apart.
        for (; frames < 300 && list.GetPositionAnimationOffset().y != 0.0f; ++frames) {
            Advance(frame);
            hud.UpdateVisibility();
            if (Set("txt_hud_info").IsEnabled() || Set("txt_hud_info_title").IsEnabled()) {
                // As long as either text is still enabled the list must stand at its full 80
                // below, not merely be on its way; the exact value catches a rise that starts one
                // frame early.
                ASSERT_EQ(list.GetPositionAnimationOffset().y, 80.0f) << "frame " << frames;
            }
        }
        EXPECT_FALSE(Set("txt_hud_info").IsEnabled());
        EXPECT_LT(frames, 300);
        hud.SetActiveControl(IControl::Ptr());
        CloseGame();
    }
}

// In every mode with a message, no shown button lies on the message's texts
// (a bonus puzzle's reset and skip among them).
TEST_F(HudTest, ShownButtonsLeaveTheMessageClear) {
    // Each mode gets a new HUD, long texts in the message and a check of each visible button's
    // picture against both texts. Boxes are compared, not pixels, so a transparent corner over a
    // text counts as lying on it.
    for (const uint32_t mode : {HudRules::kJewelBoardMode, HudRules::kScrollingPuzzleMode,
                                HudRules::kBonusPuzzleMode, HudRules::kMapMode}) {
        SCOPED_TRACE(mode);
        HudSurface& hud = OpenHud();
        hud.SetHudMode(mode);
        hud.ApplyHudMode();
        Run(1200);
        // Texts as long as a puzzle's, wrapped across their boxes.
        Set("txt_hud_info_title").GetItem(0)->SetText("<b>The bonus puzzle of the sample chapter</b>");
        Set("txt_hud_info").GetItem(0)->SetText(
            "<b>Turn the pipes until the water can flow to the valve, then turn the valve.</b>");
        int shown = 0;
        const std::pair<const char*, const char*> buttons[] = {
            {"pause", "hud_pr_pause"}, {"hint", "hud_pr_hint"}, {"reset", "hud_pr_reset"},
            {"skip", "hud_pr_skip"},   {"map", "hud_pr_map"},   {"notebook", "hud_pr_diary"}};
        for (const auto& [name, set] : buttons) {
            // A hidden button may share its place with the message; just the visible ones matter.
            if (!Button(name)->IsVisible()) continue;
            ++shown;
            const KS50::TRect picture = Set(set).GetBoundingRect();
            for (const char* text : {"txt_hud_info", "txt_hud_info_title"}) {
                ASSERT_TRUE(Set(text).IsEnabled()) << text;
                // An empty or very short text has a small box that hardly anything could touch.
                // The width check makes sure that the long texts really spread out before the
                // overlap is tested.
                ASSERT_GT(Set(text).GetBoundingRect().right - Set(text).GetBoundingRect().left, 300) << text;
                EXPECT_TRUE(KS50::TRect::Intersection(picture, Set(text).GetBoundingRect()).IsEmpty())
                    << name << " on " << text;
            }
        }
        // If the buttons were hidden by mistake the loop would skip them and pass. A bonus puzzle
        // has to show at least four, with reset and skip among them, the other modes at least two.
        EXPECT_GE(shown, mode == HudRules::kBonusPuzzleMode ? 4 : 2);
        CloseGame();
    }
}

// Goes through the same choice of mode as the rules' table, but by way of the HUD's entry for
// activated items, and looks at the sets to tell whether the chosen mode was also applied.
TEST_F(HudTest, ActivatedItemsChooseTheMode) {
    HudSurface& hud = OpenHud();
    hud_test::NamedItem board("jb_sample", 0);
    hud_test::NamedItem bonus("bp_pipes", 0);
    hud_test::NamedItem room("sample_room", 0);
    hud.OnLogicalItemActivated(&board);
    EXPECT_EQ(hud.GetHudMode(), 2u);
    Run(1200);
    EXPECT_TRUE(Set("txt_hud_specials").IsEnabled());
    // A bonus puzzle leaves the board's mode as it is, unapplied.
    Set("txt_hud_specials").SetEnabled(false);
    // The specials text was switched off by hand. Applying the board's mode would switch it on
    // again, so its staying off shows that the mode was kept without being applied.
    hud.OnLogicalItemActivated(&bonus);
    EXPECT_EQ(hud.GetHudMode(), 2u);
    EXPECT_FALSE(Set("txt_hud_specials").IsEnabled());
    hud.OnLogicalItemActivated(&room);
    EXPECT_EQ(hud.GetHudMode(), 1u);
    Run(1200);
    Set("txt_hud_score").SetEnabled(false);
    // The reverse case: the scene's mode is current already but is applied again on entry, which
    // brings back the score that was switched off by hand.
    hud.OnLogicalItemActivated(&room);
    EXPECT_TRUE(Set("txt_hud_score").IsEnabled());
}

// The state is filled first and a single call then has to bring all these texts up to date. Most
// counters are bold and the score is grouped by thousands, while the specials are a plain number.
TEST_F(HudTest, RefreshCountersWritesEveryText) {
    HudSurface& hud = OpenHud();
    GameState& state = GameState::Instance();
    state.AddScore(1234567, 0);
    state.SetJewels(12);
    state.SetShards(2);
    state.SetHints(4);
    // The sixth bonus, index 5, is the one behind the specials text.
    state.GetBonusCounts()[5] = 5;
    hud.RefreshCounters();
    EXPECT_EQ(Text("txt_hud_score"), "<b>1,234,567</b>");
    EXPECT_EQ(Text("txt_hud_jewels"), "<b>12</b>");
    // The number of shards needed is read from the state, so the check holds whatever the sample
    // data ask for.
    EXPECT_EQ(Text("txt_hud_jbshards"), "<b>2/" + std::to_string(state.GetShardsNeeded()) + "</b>");
    EXPECT_EQ(Text("txt_hud_hints"), "<b>4</b>");
    EXPECT_EQ(Text("txt_hud_specials"), "5");
    // This counter is handed its value directly and is not one of those that RefreshCounters reads
    // from the state.
    hud.SetScrollingPuzzleCounter(17);
    EXPECT_EQ(Text("txt_hud_spcounter"), "<b>17</b>");
}

// Puts a HintHud in the place of the usual HUD, so a test can choose what the hint points at and
// the facts that decide whether it leads elsewhere. The factory is shared by all tests, hence the
// swap in SetUp and the way back in TearDown.
class HintTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // Registering a creator returns the one it replaces, which is kept for TearDown. This has
        // to happen before a test opens the HUD, since OpenHud gets its surface from the factory.
        previousHud = SurfaceFactory::RegisterSurfaceType("hud_surface", [](const KS50::str& root) {
            return BasicSurface::Ptr(boost::make_shared<hud_test::HintHud>(root));
        });
    }
    void TearDown() override {
        // Without this, later tests in the same run would get a HintHud from the factory.
        SurfaceFactory::RegisterSurfaceType("hud_surface", previousHud);
        HudTest::TearDown();
    }
    hud_test::HintHud& OpenHintHud() {
        // The cast relies on the creator registered in SetUp; with the usual one the object would
        // be of another type.
        hud_test::HintHud& hintHud = static_cast<hud_test::HintHud&>(OpenHud());
        hintHud.target = &Set("hud_pr_gem");
        // Hints are used and recharged in scene mode, so the HUD is brought there and shown. The
        // number of hints must be set before this call, because showing the meter with none left
        // starts a recharge.
        hintHud.SetHudMode(1);
        hintHud.ApplyHudMode();
        hintHud.ShowHud();
        Run(1200);
        // Sounds made by opening are dropped, so Heard speaks of the test's own clicks.
        sounds.clear();
        return hintHud;
    }
    SurfaceCreator previousHud;
};

// Spending the last hint starts the long recharge of 45000 ms, against the 15000 ms of a meter
// that is shown with no hints to begin with. The button then gives way to its disabled picture.
TEST_F(HintTest, TheLastHintStartsAFortyFiveSecondRecharge) {
    GameState::Instance().SetHints(1);
    hud_test::HintHud& hud = OpenHintHud();
    ASSERT_TRUE(Button("hint")->IsVisible());
    // With a hint left no recharge may be running, so the one found after the click was started by
    // it.
    EXPECT_FALSE(hud.GetHintRecharge());
    Click(CentreOf("hud_pr_hint"));
    EXPECT_EQ(GameState::Instance().GetHints(), 0u);
    EXPECT_EQ(hud.GetHighlightedSet(), &Set("hud_pr_gem"));
    EXPECT_TRUE(Heard("hint_used"));
    ASSERT_TRUE(hud.GetHintRecharge());
    EXPECT_EQ(hud.GetHintRecharge()->GetDuration(), 45000u);
    EXPECT_FALSE(Button("hint")->IsVisible());
    EXPECT_TRUE(Set("hud_pr_hintdisabled").IsEnabled());
    EXPECT_EQ(guides.shown.back(), "IslandMuseumHintClose");
}

// Follows one recharge through its life: it starts as the empty meter is shown, grows, stands
// still in another mode, goes on in scene mode and ends by giving one hint.
TEST_F(HintTest, TheMeterShownWithNoHintsRechargesInSceneModeOnly) {
    GameState::Instance().SetHints(0);
    hud_test::HintHud& hud = OpenHintHud();
    ASSERT_TRUE(hud.GetHintRecharge());
    EXPECT_EQ(hud.GetHintRecharge()->GetDuration(), 15000u);
    VisualItem& mask = *Set("hud_ef_hintmask").GetItem(0);
    const KS50::TRect full = mask.GetImageRect();
    Run(3000);
    EXPECT_TRUE(Set("hud_ef_hintmask").IsEnabled());
    // The mask shows its picture up to a right edge that moves with the progress. Partway through,
    // that edge lies strictly between the picture's left and right sides.
    const int32_t first = mask.clipRect.right;
    EXPECT_GT(first, full.left);
    EXPECT_LT(first, full.right);
    Run(3000);
    EXPECT_GT(mask.clipRect.right, first);

    // Elsewhere the recharge stands still.
    const float progress = hud.GetHintRecharge()->GetProgress();
    hud.SetHudMode(2);
    hud.ApplyHudMode();
    Run(3000);
    // After 3000 ms in the board's mode the progress must be the very same, and the mask is hidden
    // with the rest of the meter.
    EXPECT_FLOAT_EQ(hud.GetHintRecharge()->GetProgress(), progress);
    EXPECT_FALSE(Set("hud_ef_hintmask").IsEnabled());

    hud.SetHudMode(1);
    hud.ApplyHudMode();
    // Longer than the whole 15000 ms, so the recharge ends however far it had come before the
    // pause.
    Run(16000);
    // The finished recharge is let go, so the HUD can start a new one when the hints run out
    // again.
    EXPECT_FALSE(hud.GetHintRecharge());
    EXPECT_EQ(GameState::Instance().GetHints(), 1u);
    EXPECT_TRUE(Heard("hint_charged"));
    EXPECT_TRUE(Button("hint")->IsVisible());
}

// The facts describe a door to a close-up, which HintLeadsElsewhere answers with true. The sound
// is heard and a guide explains, but no set is highlighted and the count stays at 2.
TEST_F(HintTest, AHintLeadingElsewhereKeepsTheHint) {
    GameState::Instance().SetHints(2);
    hud_test::HintHud& hud = OpenHintHud();
    hud.facts.present = true;
    hud.facts.door = true;
    hud.facts.doorTarget = "sample_zoomin_desk";
    Click(CentreOf("hud_pr_hint"));
    EXPECT_EQ(GameState::Instance().GetHints(), 2u);
    EXPECT_EQ(hud.GetHighlightedSet(), nullptr);
    EXPECT_TRUE(Heard("hint_used"));
    // Asserted first, because back() on an empty list is undefined.
    ASSERT_FALSE(guides.shown.empty());
    EXPECT_EQ(guides.shown.back(), "OtherScenes");
}

// Where nothing seen has anything left to give (a place searched through, a
// puzzle), the button says so in the status bar and the hint is kept, as
// one that leads elsewhere is.
TEST_F(HintTest, WithNothingToPointAtTheButtonSaysSoAndKeepsTheHint) {
    GameState::Instance().SetHints(2);
    hud_test::HintHud& hud = OpenHintHud();
    // OpenHintHud gave the HUD a target, so it is taken away again here. Unlike a hint that leads
    // elsewhere, this case is silent: hint_used is not heard.
    hud.target = nullptr;
    Click(CentreOf("hud_pr_hint"));
    EXPECT_EQ(GameState::Instance().GetHints(), 2u);
    EXPECT_EQ(Text("txt_hud_statusbar"), "Nothing to point at");
    EXPECT_EQ(hud.GetHighlightedSet(), nullptr);
    EXPECT_FALSE(Heard("hint_used"));
    EXPECT_TRUE(Button("hint")->IsVisible());
}

// The hint button is the whole hint meter: a press on its count or its label
// uses a hint, from the picture's top left corner to its bottom right one (a
// picture's box holds both); one step past its edge the strip takes the press
// and no hint goes. With no
// hints the meter still takes the press and spends nothing.
TEST_F(HintTest, TheWholeHintMeterIsTheHintButton) {
    // Five hints: the first four rows each use one, the last two none, and one is left for the
    // press after the loop. The rows therefore depend on their order.
    GameState::Instance().SetHints(5);
    OpenHintHud();
    const KS50::TRect meter = Set("hud_pr_hint").GetBoundingRect();
    // The button's picture and the meter's background must have the same box, otherwise part of
    // the meter would look like the button without acting as one.
    EXPECT_EQ(meter, Set("hud_pr_hintbgshade").GetBoundingRect());
    struct Row {
        const char* where;
        KS50::TPoint at;
        uint32_t hintsAfter;
    } rows[] = {
        {"the count", CentreOf("txt_hud_hints"), 4},
        {"the label", CentreOf("txt_hud_hints_heading"), 3},
        {"the top left corner", {meter.left, meter.top}, 2},
        {"the bottom right corner", {meter.right, meter.bottom}, 1},
        {"left of the meter", {meter.left - 1, meter.top + 30}, 1},
        {"below the meter", {meter.left + 30, meter.bottom + 1}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.where);
        // Taken in every row: on the meter by the button, beside it by the strip. The count of
        // hints is what tells the two apart.
        EXPECT_TRUE(Container().DispatchMouseDown(row.at));
        Container().DispatchMouseUp(row.at);
        EXPECT_EQ(GameState::Instance().GetHints(), row.hintsAfter);
        EXPECT_EQ(Text("txt_hud_hints"), "<b>" + std::to_string(row.hintsAfter) + "</b>");
    }
    // The sixth press uses the last hint, which turns the meter to its disabled picture for the
    // presses that follow.
    Click(CentreOf("txt_hud_hints_heading"));
    ASSERT_EQ(GameState::Instance().GetHints(), 0u);
    ASSERT_TRUE(Set("hud_pr_hintdisabled").IsEnabled());
    sounds.clear();
    for (const char* where : {"txt_hud_hints", "txt_hud_hints_heading"}) {
        EXPECT_TRUE(Container().DispatchMouseDown(CentreOf(where))) << where;
        Container().DispatchMouseUp(CentreOf(where));
    }
    EXPECT_EQ(GameState::Instance().GetHints(), 0u);
    EXPECT_FALSE(Heard("hint_used"));
}

TEST_F(HudTest, TheCountdownFollowsTheActiveTimer) {
    // The wiring lives on the stack of the test while the hooks are global, so the hooks that were
    // there before have to be put back at the end.
    GameWiring wiring;
    GameHooks* previousHooks = InstallGameHooks(&wiring);
    HudSurface& hud = OpenHud("gameplay");
    GameState& state = GameState::Instance();
    // Both times are stored before a kind is chosen, since choosing one loads its time from the
    // state.
    state.SetTimer(1, 60000);
    state.SetTimer(2, 30000);
    state.SetActiveTimer(1);
    EXPECT_EQ(hud.GetCountdownState().kind, 1u);
    EXPECT_EQ(hud.GetCountdownState().remaining, 60000u);
    Run(1200);
    EXPECT_TRUE(Set("txt_hud_timer").IsEnabled());
    EXPECT_EQ(hud.GetCountdownState().remaining, 60000u);  // paused until play resumes it
    // The frames before this took nothing from the countdown, so the 2000 ms that follow are
    // counted from the full 60000. The bounds allow 20 ms either way for how the frames fall.
    hud.ResumeCounter();
    Run(2000);
    const uint32_t left = hud.GetCountdownState().remaining;
    EXPECT_LE(left, 58020u);
    EXPECT_GE(left, 57980u);
    EXPECT_EQ(Text("txt_hud_timer"), "0:58");

    // A change of kind saves the old time and loads the new one.
    state.SetActiveTimer(2);
    // The time left is written to the kind that is being given up, before the new kind's 30000 is
    // loaded.
    EXPECT_EQ(state.GetTimer(1), left);
    EXPECT_EQ(hud.GetCountdownState().remaining, 30000u);
    // The same kind again reloads it.
    state.SetTimer(2, 5000);
    // Choosing the same kind again must not first save the 30000 on show, which would overwrite
    // the 5000 just stored.
    state.SetActiveTimer(2);
    EXPECT_EQ(hud.GetCountdownState().remaining, 5000u);

    // Running out on a gameplay screen raises one time-up.
    Run(6000);
    auto& gameplay =
        static_cast<hud_test::CountingGameplay&>(*Container().GetSurfaceByType(ContainerSurfaceType::kScene));
    EXPECT_EQ(gameplay.timeUps, 1);
    EXPECT_TRUE(hud.IsCounterPaused());
    EXPECT_EQ(Text("txt_hud_timer"), "0:00");
    // A timer that ran out is not written back.
    state.SetActiveTimer(1);
    // The countdown ended at 0, yet the stored time stays at 5000, so this timer can be started
    // again with time on it.
    EXPECT_EQ(state.GetTimer(2), 5000u);

    // Deactivating saves the chapter's time.
    hud.ResumeCounter();
    Run(1000);
    hud.Deactivate();
    EXPECT_EQ(state.GetTimer(1), hud.GetCountdownState().remaining);
    EXPECT_LT(state.GetTimer(1), left);
    state.SetActiveTimer(0);
    EXPECT_EQ(hud.GetCountdownState().kind, 0u);
    InstallGameHooks(previousHooks);
}

// The map's Time box says one thing however the player came: no clock counts
// there, whichever countdown ran before (none, the chapter's, the board's),
// and whether the screen left drops its countdown before the map comes in or
// after (a board that goes once the map has shown).
TEST_F(HudTest, TheMapsTimeBoxSaysNoClockCountsThere) {
    // Three routes to the map are each walked twice, once with the countdown dropped before the
    // map comes in and once after. All six must end with the box shown and the idle text in it.
    GameWiring wiring;
    GameHooks* previousHooks = InstallGameHooks(&wiring);
    HudSurface& hud = OpenHud("gameplay");
    GameState& state = GameState::Instance();
    hud_test::NamedItem map("map", 0);
    hud_test::NamedItem room("sample_room", 0);
    hud_test::NamedItem board("jb_sample", 0);
    const struct {
        const char* before;
        hud_test::NamedItem* place;
        uint32_t kind;
        const char* paused;
        const char* shown;
    } routes[] = {{"nothing", &room, 0, "--:--", "--:--"},
                  {"the chapter", &room, 1, "--:--", "0:59"},
                  {"the board", &board, 2, "--:--", "3:24"}};
    for (const auto& route : routes) {
        for (const bool mapFirst : {false, true}) {
            SCOPED_TRACE(std::string(route.before) +
                         (mapFirst ? ", the map first" : ", the countdown first"));
            // Earlier passes have used up part of the times and may have saved them, so both are
            // stored afresh for each pass.
            state.SetTimer(1, 60000);
            state.SetTimer(2, 205000);
            hud.OnLogicalItemActivated(route.place);
            state.SetActiveTimer(route.kind);
            // Before play resumes it the countdown stands and shows no time.
            hud.SetCounterPaused(true);
            // The counter may still be running from the pass before, hence the pause above; the
            // expected text is then the idle one on all routes.
            Run(500);
            EXPECT_EQ(Text("txt_hud_timer"), route.paused);
            hud.ResumeCounter();
            Run(500);
            // Half a second has gone and the rest of the second is dropped: 60000 becomes 59500
            // and reads 0:59, 205000 becomes 204500 and reads 3:24. With no kind chosen the resume
            // changes nothing.
            EXPECT_EQ(Text("txt_hud_timer"), route.shown);
            // This line and the one two below it are the two orders under test; exactly one of
            // them runs.
            if (mapFirst) hud.OnLogicalItemActivated(&map);
            state.SetActiveTimer(0);
            if (!mapFirst) hud.OnLogicalItemActivated(&map);
            Run(1200);
            for (const char* name : {"txt_hud_timer", "hud_pr_righttimebcg", "txt_hud_timer_heading"})
                EXPECT_TRUE(Set(name).IsEnabled()) << name;
            EXPECT_EQ(Text("txt_hud_timer"), "--:--");
        }
    }
    InstallGameHooks(previousHooks);
}

// A countdown that stops (a board's time-out, a drift run over) leaves the
// box on a board or a drift, saying no clock counts; a bonus puzzle shows no
// box until a countdown counts there.
TEST_F(HudTest, TheTimeBoxStaysWhereNoCountdownCounts) {
    // Each case starts a countdown in a mode, sees the box, stops the countdown and looks again.
    // It is the table of ChooseTimerBox seen on the real sets: a bonus puzzle loses its box with
    // kind 0, the other modes keep it.
    GameWiring wiring;
    GameHooks* previousHooks = InstallGameHooks(&wiring);
    HudSurface& hud = OpenHud("gameplay");
    GameState& state = GameState::Instance();
    const struct {
        uint32_t mode;
        uint32_t kind;
        bool boxWithout;
    } cases[] = {{2, 2, true}, {3, 3, true}, {1, 1, true}, {4, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        state.SetTimer(c.kind, 30000);
        // The mode is applied before the countdown starts, so in a bonus puzzle the box comes up
        // because of the countdown and not because of the mode.
        hud.SetHudMode(c.mode);
        hud.ApplyHudMode();
        state.SetActiveTimer(c.kind);
        Run(1200);
        EXPECT_TRUE(Set("txt_hud_timer").IsEnabled());
        // Kind 0 means no countdown, which takes away the reason for the box in a bonus puzzle.
        state.SetActiveTimer(0);
        Run(1200);
        for (const char* name : {"txt_hud_timer", "hud_pr_righttimebcg", "txt_hud_timer_heading"})
            EXPECT_EQ(Set(name).IsEnabled(), c.boxWithout) << name;
        if (c.boxWithout) {
            EXPECT_EQ(Text("txt_hud_timer"), "--:--");
        }
    }
    InstallGameHooks(previousHooks);
}

// The chapter's clock counts in a search; once a search ends it stands, and
// once the chapter's searches are all done it is frozen: neither shows a time
// standing still. A countdown that ran out shows 0:00.
TEST_F(HudTest, AClockThatStandsShowsNoTime) {
    // One countdown goes through running, paused, running again, frozen and run out. A time is
    // shown while it runs and once it is at 0; in between, the idle text stands in for it.
    GameWiring wiring;
    GameHooks* previousHooks = InstallGameHooks(&wiring);
    HudSurface& hud = OpenHud("gameplay");
    GameState& state = GameState::Instance();
    hud_test::NamedItem room("sample_room", 0);
    hud.OnLogicalItemActivated(&room);
    state.SetTimer(1, 60000);
    state.SetActiveTimer(1);
    hud.ResumeCounter();
    Run(500);
    EXPECT_EQ(Text("txt_hud_timer"), "0:59");
    // A search ends: the countdown is paused.
    hud.SetCounterPaused(true);
    Run(500);
    EXPECT_EQ(Text("txt_hud_timer"), "--:--");
    hud.ResumeCounter();
    Run(500);
    EXPECT_EQ(Text("txt_hud_timer"), "0:59");
    // The chapter's last search ends: its time is kept, frozen, and not shown.
    hud.SaveRemainingTime(1);
    state.SetChapterTimerFrozen(true);
    Run(500);
    EXPECT_EQ(Text("txt_hud_timer"), "--:--");
    EXPECT_EQ(hud.GetCountdownState().remaining, state.GetTimer(1));
    state.SetChapterTimerFrozen(false);
    // Run out: 0:00 stays.
    hud.SetCountdown(200);
    Run(1200);
    // The time-up pauses the counter too, so the pause alone cannot decide the text: at 0 the time
    // is shown, with anything left it is not.
    EXPECT_TRUE(hud.IsCounterPaused());
    EXPECT_EQ(Text("txt_hud_timer"), "0:00");
    state.SetActiveTimer(0);
    InstallGameHooks(previousHooks);
}

// The HUD outlives a game: a game whose first location is still to visit
// starts with the timer's idle text of the definition ("--:--", no clock
// running), a game under way keeps its time.
TEST_F(HudTest, AFreshGameShowsNoEarlierTime) {
    for (const bool fresh : {true, false}) {
        SCOPED_TRACE(fresh ? "fresh" : "under way");
        HudSurface& hud = OpenHud();
        EXPECT_EQ(Text("txt_hud_timer"), "--:--");
        // Writes a time into the text without a countdown, as an earlier game would have left it:
        // 144000 ms is 2:24.
        hud.UpdateTimerText(144000);
        ASSERT_EQ(Text("txt_hud_timer"), "2:24");
        // A visited first location is what makes the game count as under way, and then Refresh
        // leaves the text alone.
        if (!fresh) GameState::Instance().MarkVisited(1);
        hud.Refresh();
        EXPECT_EQ(Text("txt_hud_timer"), fresh ? "--:--" : "2:24");
        CloseGame();
    }
}

TEST_F(HudTest, MessagesAndTheStatusBar) {
    HudSurface& hud = OpenHud();
    // Covers a known key, an unknown key, three status texts in a row and a click on a placement
    // that has its own words.
    hud.SetMessage("sample_hall");
    EXPECT_EQ(Text("txt_hud_info"), "<b>Look around</b>");
    hud.SetMessage("nothing");
    // An unknown key clears the texts instead of leaving the old message up. The body keeps its
    // empty bold tags while the title is wholly empty, and the key is remembered all the same.
    EXPECT_EQ(Text("txt_hud_info"), "<b></b>");
    EXPECT_EQ(Text("txt_hud_info_title"), "");
    EXPECT_EQ(std::string(hud.GetMessageKey().c_str()), "nothing");

    hud.PublishStatusText("first");
    EXPECT_EQ(sounds, std::vector<std::string>{"info"});
    Run(1000);
    // Not yet past 0.57: the bar starts again.
    hud.PublishStatusText("second");
    // 1000 ms in, the bar has not reached 0.57, so the new text starts the animation over and
    // plays the sound a second time.
    EXPECT_LT(SequencerOf("ShowStatusbar")->GetProgress(), 0.1f);
    EXPECT_EQ(sounds.size(), 2u);
    Run(2200);
    const float progress = SequencerOf("ShowStatusbar")->GetProgress();
    // The third text is meant for a bar that is past 0.57, so the test stops here if the timing no
    // longer gets it there.
    ASSERT_GT(progress, 0.57f);
    hud.PublishStatusText("third");
    EXPECT_EQ(Text("txt_hud_statusbar"), "third");
    // Past that point the words are exchanged in place: the animation goes on from where it was
    // and no further sound is played.
    EXPECT_FLOAT_EQ(SequencerOf("ShowStatusbar")->GetProgress(), progress);
    EXPECT_EQ(sounds.size(), 2u);

    // A placement that takes nothing now says so.
    hud_test::NamedItem chest("room_chest", 5);
    hud.OnPlacementClicked(&chest);
    EXPECT_EQ(Text("txt_hud_statusbar"), "The chest is locked.");
    EXPECT_TRUE(Heard("empty_click"));
}

TEST_F(HudTest, TheInfoWindowShowsItsPortraitByLocationIndex) {
    HudSurface& hud = OpenHud();
    DialogueSurface& dialogue = *Container().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    // The key "hidden" opens no window, so the dialog layer stays without content.
    hud.ShowInfoWindow("hidden");
    EXPECT_EQ(dialogue.GetContent(), nullptr);

    struct Case {
        const char* key;
        const char* portrait;
    } cases[] = {
        {"welcome", "notebook.png"}, {"island_museum_0", "emma_happy.png"}, {"somewhere", "emma_orig.png"}};
    // One content object serves all keys, and each key brings its own portrait and voice.
    // "somewhere" belongs to no known location and gets the plain portrait.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        hud.ShowInfoWindow(c.key);
        EXPECT_EQ(dialogue.GetContent(), hud.GetInfoContent());
        EXPECT_EQ(std::string(hud.GetInfoPortrait().c_str()), c.portrait);
        EXPECT_TRUE(hud.GetInfoContent()->HasPortrait());
        EXPECT_EQ(std::string(hud.GetInfoContent()->voice.c_str()), std::string("dialogue_cnt_") + c.key);
        EXPECT_EQ(Container().GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
        // Taken out again so that the next key has to open the window itself and does not find it
        // already open.
        dialogue.RemoveContent(hud.GetInfoContent());
    }
}

TEST_F(HudTest, ExitQuestions) {
    {
        HudSurface& hud = OpenHud("menu");
        // From the menu there is nothing to leave, so no question is asked and the answer is
        // false; the empty handler is not needed.
        EXPECT_FALSE(hud.AskExitToMenu(boost::shared_ptr<SimpleSubscriber>()));
        CloseGame();
    }
    HudSurface& hud = OpenHud();
    Counter yes;
    // The yes button is not pressed here. What is checked is that the question holds this very
    // handler, ready to be called.
    const boost::shared_ptr<SimpleSubscriber> handler(new SimpleHandler<Counter>(&yes, &Counter::Count));
    EXPECT_TRUE(hud.AskExitToMenu(handler));
    DialogueSurface& dialogue = *Container().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue);
    EXPECT_EQ(dialogue.GetContent(), hud.GetCommonExitContent());
    EXPECT_EQ(hud.GetCommonExitContent()->yesHandler, handler);
    EXPECT_EQ(Container().GetActiveSurfaceType(), ContainerSurfaceType::kDialogue);
    BorderSurface* border = dynamic_cast<BorderSurface*>(dialogue.GetOverSurface().get());
    // The cast gives null if another kind of surface lies over the dialog, so it is checked before
    // use. The question has to be answered with its own buttons, hence no close button on the
    // border.
    ASSERT_TRUE(border);
    EXPECT_FALSE(border->IsCloseVisible());
    CloseGame();

    // A scrolling puzzle asks its own question; a jewel board its own.
    HudSurface& puzzleHud = OpenHud("scrolling");
    EXPECT_TRUE(puzzleHud.AskExitToMenu(handler));
    EXPECT_EQ(Container().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue)->GetContent(),
              puzzleHud.GetScrollingExitContent());
    CloseGame();
    HudSurface& boardHud = OpenHud("board");
    // Opening may have noted calls already; the count below is for the question alone.
    hooks.clear();
    EXPECT_TRUE(boardHud.AskExitToMenu(handler));
    // A board asks through its own code: the HUD passes the request on once and puts nothing into
    // the dialog itself, yet still answers true.
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "board:ask exit"), 1);
    EXPECT_EQ(Container().GetSurface<DialogueSurface>(ContainerSurfaceType::kDialogue)->GetContent(),
              nullptr);
}

TEST_F(HudTest, ButtonsAndTheInputLock) {
    HudSurface& hud = OpenHud("board");
    hud.ShowHud();
    Run(600);
    // The map asks the board first, unless the open bar blocks it.
    hooks.clear();
    // The block has two sides, the disabled button and the flag that OnMapButton looks at.
    hud.DisableMapButton();
    EXPECT_TRUE(hud.IsMapBlocked());
    EXPECT_FALSE(Button("map")->IsEnabled());
    // Called directly, since a disabled button would not let a click through; this tests the check
    // inside the handler. The board must not be asked while the block holds.
    hud.OnMapButton(ItemButton::Ptr());
    EXPECT_TRUE(hooks.empty());
    hud.EnableMapButton();
    Click(CentreOf("hud_pr_map"));
    EXPECT_EQ(std::count(hooks.begin(), hooks.end(), "board:ask exit"), 1);

    // The input-lock event enables the visible buttons again, and only those.
    hud.SetButtonsEnabled(false);
    EXPECT_FALSE(Button("pause")->IsEnabled());
    // Skip is hidden in this state. It is disabled by hand so that the event below would show up
    // if it enabled hidden buttons as well.
    Button("skip")->SetEnabled(false);
    // Raises the event that the container sends when its input lock changes; the HUD is expected
    // to listen to it.
    FireSimpleEvent(Container().GetTransitionStateChangedEvent());
    EXPECT_TRUE(Button("pause")->IsEnabled());
    EXPECT_TRUE(Button("map")->IsEnabled());
    EXPECT_FALSE(Button("skip")->IsEnabled());

    hud.SetSkipButtonVisible(true);
    hud.SetResetButtonVisible(true);
    EXPECT_TRUE(Button("skip")->IsVisible());
    EXPECT_TRUE(Button("reset")->IsVisible());
}

TEST_F(HudTest, PauseFiresThePausedEvent) {
    // The pause button opens a window built from this script, so it has to be served before the
    // click.
    game_test::ServeFile("scripts/window/pause_window.lua",
                         surface_test::DataFile("scripts/window/pause_window.lua"));
    HudSurface& hud = OpenHud();
    hud.ShowHud();
    Run(600);
    Counter paused;
    Subscribe(Settings::Instance()->GetPausedEvent(), new SimpleHandler<Counter>(&paused, &Counter::Count));
    Click(CentreOf("hud_pr_pause"));
    EXPECT_EQ(paused.count, 1);
    EXPECT_TRUE(Heard("button_click1"));
    // The counter is about to go out of scope while the settings live on, so its handler must not
    // stay in the event.
    Unsubscribe(Settings::Instance()->GetPausedEvent(), new SimpleHandler<Counter>(&paused, nullptr));
}

TEST_F(HudTest, TransfersQueueTheirStatementsInTheHudContext) {
    // The HUD's transfers run with a flow that is active and has a current screen, so both are set
    // up before it is opened.
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetActive(true);
    flow->SetCurrentScreen("sample_hall");
    HudSurface& hud = OpenHud();
    struct Case {
        uint32_t kind;
        const char* statement;
        uint32_t delay;
    } cases[] = {{1, "CoinAdded()", 2450}, {2, "JewelAdded()", 1750}, {5, "OpenHudBook()", 1900},
                 {4, nullptr, 0},          {6, nullptr, 0},           {9, nullptr, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Emptied for each kind, so that the front of the list is the effect of this transfer.
        hud.GetEffectList()->Clear();
        hud.TransferItemToHud(&Set("hud_pr_gem"), c.kind);
        ASSERT_FALSE(hud.GetEffectList()->empty());
        EXPECT_EQ(hud.GetEffectList()->front()->GetKind(), LwEffect::kSimplePick);
        // The tag carries the name of the transferred set.
        EXPECT_EQ(std::string(hud.GetEffectList()->front()->GetTag().c_str()), "hud_pr_gem");
        // The flight itself is the first effect; the statement waits in a DelayEffect of its own.
        // The loop looks for one, and the kind is checked before the cast.
        const DelayEffect* call = nullptr;
        for (const LwEffect::Ptr& effect : *hud.GetEffectList()) {
            if (effect->GetKind() == LwEffect::kDelayEffect)
                call = static_cast<const DelayEffect*>(effect.get());
        }
        // Kinds 4 and 6 have no statement, and 9 has no row in the rules' table; none of them may
        // queue a call, so a null here is the expected result.
        if (!c.statement) {
            EXPECT_EQ(call, nullptr);
            continue;
        }
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(std::string(call->GetStatement().c_str()), c.statement);
        // The delay is the duration of the effect's own sequencer and must match the transfer
        // rule: 2450 ms for a coin, for example.
        EXPECT_EQ(call->GetSequencer()->GetDuration(), c.delay);
    }
    // Comes from the kind 4 case, whose rule names this sound.
    EXPECT_TRUE(Heard("jb_gold_transfer"));
    hud.GetEffectList()->Clear();
    hud.PlayPickEffect(&Set("hud_pr_gem"));
    EXPECT_EQ(hud.GetEffectList()->front()->GetKind(), LwEffect::kLogicalItemPick);
    // The HUD is closed while the flow still exists, and the flow is destroyed after it.
    CloseGame();
    PuzzleLogicalSequence::Destroy();
}

TEST_F(HudTest, TheContainersSetClickForgetsTheHighlight) {
    HudSurface& hud = OpenHud();
    VisualItemSet& set = Set("hud_pr_gem");
    hud.HighlightSet(&set);
    EXPECT_EQ(hud.GetEffectList()->front()->GetKind(), LwEffect::kParticlesEffect);
    // The event names the scene as the surface, although the set belongs to the HUD. The highlight
    // must go by way of the HUD's subscription to the container, without a direct call of
    // OnSetClicked.
    FireEvent<BasicSurface::Ptr, VisualItemSet*>(Container().GetItemSetClickedEvent(),
                                                 Container().GetSurfaceByType(ContainerSurfaceType::kScene),
                                                 &set);
    EXPECT_EQ(hud.GetHighlightedSet(), nullptr);
}

// Runs the penalty of 30 seconds twice, once with less time left than it costs and once with more.
// The stored time and the countdown have to agree afterwards.
TEST_F(HudTest, TheBadClickPenaltyReloadsTheCountdownOnASearch) {
    HudSurface& hud = OpenHud("search");
    GameState& state = GameState::Instance();
    state.SetTimer(1, 20000);
    // Loads the 20000 just stored into the countdown.
    hud.SetTimerKind(1);
    hud.ShowBadClickPenalty();
    EXPECT_EQ(Text("txt_BadClickText"),
              "<font size=\"26\"><b>!</b></font>-30<font size=\"26\"><b>!</b></font>");
    EXPECT_TRUE(Heard("bad_click"));
    Run(100);
    EXPECT_TRUE(hud.IsBadClickEffectActive());
    // Together with the 100 ms before, this is longer than the effect lasts, so the times are read
    // after it has ended.
    Run(1600);
    EXPECT_FALSE(hud.IsBadClickEffectActive());
    // Less left than the penalty: the smallest time, not weeks.
    EXPECT_EQ(state.GetTimer(1), 100u);
    EXPECT_EQ(hud.GetCountdownState().remaining, 100u);

    state.SetTimer(1, 90000);
    hud.SetTimerKind(1);
    hud.ShowBadClickPenalty();
    Run(1700);
    // 90000 less 30000, so the floor of 100 does not come in here.
    EXPECT_EQ(state.GetTimer(1), 60000u);
    EXPECT_EQ(hud.GetCountdownState().remaining, 60000u);
}

TEST_F(HudTest, ControlsShowHideAndSwitch) {
    HudSurface& hud = OpenHud();
    // The animation's key events are fired by hand, which lets the test decide when the outgoing
    // control counts as hidden and look at the moment in between.
    ControlEvents events;
    typedef ParametricHandler<ControlEvents, const IControl::Ptr&> Handler;
    // At rest in the middle: shown at once.
    const IControl::Ptr list(new hud_test::TestControl(IControl::kCollectList, "HudVisibility"));
    Subscribe(list->GetShownEvent(), new Handler(&events, &ControlEvents::Shown));
    Subscribe(list->GetHiddenEvent(), new Handler(&events, &ControlEvents::Hidden));
    hud.SetActiveControl(list);
    // The shown event comes from within SetActiveControl, with no frame run in between.
    EXPECT_EQ(events.shown, 1);
    EXPECT_EQ(hud.GetCurrentControl(), list);

    // Switching to the bar hides the list first; the bar stays hidden.
    const IControl::Ptr bar(new hud_test::TestControl(IControl::kInventoryBar, "HudVisibility"));
    ControlEvents barEvents;
    Subscribe(bar->GetShownEvent(), new Handler(&barEvents, &ControlEvents::Shown));
    hud.SetActiveControl(bar);
    // The switch is not done yet: the old control stays current until its animation reports it
    // hidden.
    EXPECT_EQ(hud.GetCurrentControl(), list);
    const KeyedAnimation::Ptr animation =
        AnimationRegistry::GetInstance().FindAnimation("HudVisibility", false);
    // A hidden key from another animation must not end the switch.
    FireEvent<const KeyedAnimationEventArg&>(animation->GetKeyEvent(),
                                             KeyedAnimationEventArg{"Other", "hidden"});
    EXPECT_EQ(events.hidden, 0);
    // Both names are written in another case than the animation's own, so the match must ignore
    // case.
    FireEvent<const KeyedAnimationEventArg&>(animation->GetKeyEvent(),
                                             KeyedAnimationEventArg{"hudvisibility", "Hidden"});
    EXPECT_EQ(events.hidden, 1);
    EXPECT_EQ(hud.GetCurrentControl(), bar);
    // The new control takes the slot but is not shown along with it, so its shown event has not
    // come.
    EXPECT_EQ(barEvents.shown, 0);
    // Once fired, the list no longer listens.
    FireEvent<const KeyedAnimationEventArg&>(animation->GetKeyEvent(),
                                             KeyedAnimationEventArg{"HudVisibility", "hidden"});
    EXPECT_EQ(events.hidden, 1);
    hud.SetActiveControl(IControl::Ptr());
    EXPECT_FALSE(hud.GetCurrentControl());
}

TEST_F(HudTest, TheGlobalsWorkFromLuaAndGoWithTheHud) {
    // While the HUD is open its functions are globals of the window manager's script. The test
    // calls them from Lua, looks for the same results that the members give, and then checks that
    // they are gone once the HUD is closed.
    HudSurface& hud = OpenHud();
    KS50::TScript* script = windowManager->GetScript();
    GameState::Instance().SetCoins(5);
    hud.SetHudMode(1);
    script->DoLuaString("UpdateHudCoinsCounter(false, true)");
    // Of the 5 coins three are converted and two remain.
    EXPECT_EQ(GameState::Instance().GetCoins(), 2u);
    EXPECT_TRUE(Heard("coins_converted"));
    script->DoLuaString("PublishStatusText('From a script')");
    EXPECT_EQ(Text("txt_hud_statusbar"), "From a script");
    PuzzleLogicalSequence* flow = PuzzleLogicalSequence::Create();
    flow->SetCurrentScreen("sample_hall");
    // Takes no key: it uses the current screen's name from the flow, which is why the flow is set
    // up first.
    script->DoLuaString("OnSetMessage()");
    EXPECT_EQ(Text("txt_hud_info"), "<b>Look around</b>");
    PuzzleLogicalSequence::Destroy();

    CloseGame();
    // The script outlives the HUD, so globals left behind could still be called. The result is put
    // into a number because it is read back with GetGlobalNumber.
    script->DoLuaString(
        "gone = ((UpdateHudCoinsCounter == nil) and (OnSetMessage == nil) and "
        "(PublishStatusText == nil)) and 1 or 0");
    EXPECT_EQ(script->GetGlobalNumber("gone"), 1.0);
}
