// The location flow and the scene API on the sample location and screens.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/files/SafeSave.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/Random.h"
#include "engine/lo/FlowTestKit.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalSoundManager.h"
#include "engine/lo/SceneBindings.h"
#include "engine/lo/ScrollingPuzzleRequest.h"
#include "engine/visualitem/Effects.h"

using namespace lantern_works;
using flow_test::Lines;
using flow_test::RecordingHud;
using KS50::str;

namespace {

// Adds screens of the names (plain scenes of layer 1) and their areas, in
// place of the sample's notebook and the map's door to it.
const char kExtraScreens[] = R"(
local kept = {}
for _, entry in ipairs(location[1].LogicalItems) do
  if entry.item ~= "map_notebook" and entry.item ~= "notebook" then table.insert(kept, entry) end
  if entry.item == "map" then entry.items = nil end
end
location[1].LogicalItems = kept
location[1].SceneConnections = nil
for _, name in ipairs(extra_screens) do
  table.insert(location[1].LogicalItems, { item = name, states = { { state = 3500 } } })
end)";

// A clickable on the room's chest, which takes clicks (while the room's
// search has objects left).
const char kChest[] = R"(
table.insert(location[1].LogicalItems,
  { item = "chest", states = { { state = 2000, sets = { { asset = "room_pr_chest", screen = "sample_room" } } } } })
table.insert(location[1].LogicalItems[3].items, "chest"))";

// The sample screens alone, without the room's search and the objects and
// doors of the screens, which are never done.
const char kNoSearch[] = R"(
local kept = {}
for _, entry in ipairs(location[1].LogicalItems) do
  local state = entry.states[1].state
  if state >= 3500 and state <= 3508 then
    entry.items = {}
    table.insert(kept, entry)
  end
end
location[1].LogicalItems = kept
location[1].SceneConnections = nil)";

class SceneFlowTest : public flow_test::FlowTest {
protected:
    // Screens beyond the sample's, served before the factory reads the list.
    void ExtraScreens(const Lines& names) {
        // Starts from the sample's own list and appends to it, so the sample screens stay
        // available next to the new ones.
        std::string list = surface_test::DataFile("scripts/surfaces.lua");
        std::string lua = "extra_screens = {";
        for (const std::string& name : names) {
            list += "table.insert(Surfaces, { name = '" + name + "', script = 'extra/" + name + ".lua' })\n";
            game_test::ServeFile(
                "extra/" + name + ".lua",
                "SurfaceInfo = { ContainerSurfaceType = 1, Visible = false, Load = { SurfaceType = "
                "'visual_item_surface', SurfaceRoot = 'extra/" +
                    name + "/' } }");
            lua += "'" + name + "',";
        }
        game_test::ServeFile("scripts/surfaces.lua", list);
        Run(lua + "}");
    }
    // The change is a Lua chunk that edits the location table. It goes in with Location, before
    // the window opens and the flow starts on the result.
    void Started(const std::string& change = std::string()) {
        Location(change);
        OpenGame();
    }
    // Asks for the switch as a script would and then lets it finish, so the next statement finds
    // the screen shown. A failed assertion leaves this helper but not the calling test.
    void GoTo(const std::string& screen) {
        Run("PrecacheAndSwitchTo('" + screen + "')");
        ASSERT_TRUE(ShowsScreen(screen)) << screen;
    }
    VisualItemSurface& Surface(const std::string& name) {
        // The cast to a reference throws for a surface of another class, so a wrong name of that
        // sort does not go unnoticed.
        return dynamic_cast<VisualItemSurface&>(*Container().FindSurface(name.c_str()));
    }
    VisualItemSet* Set(const std::string& surface, const std::string& set) {
        return Surface(surface).GetVisualItemManager()->GetSet(set.c_str(), false);
    }
    // The statements of the delay effects on the surface.
    Lines Delays(const std::string& surface) {
        Lines statements;
        EffectList* effects = Surface(surface).GetEffectList();
        for (const LwEffect::Ptr& effect : *effects)
            if (DelayEffect* delay = dynamic_cast<DelayEffect*>(effect.get()))
                statements.push_back(delay->GetStatement().c_str());
        return statements;
    }
    // Fires the container's event directly, with no mouse position or hit test involved. What the
    // flow does with the click is thus tested apart from how the click was found.
    void Click(const std::string& surface, const std::string& set) {
        FireEvent<BasicSurface::Ptr, VisualItemSet*>(Container().GetItemSetClickedEvent(),
                                                     Container().FindSurface(surface.c_str()),
                                                     Set(surface, set));
    }
};

}  // namespace

TEST_F(SceneFlowTest, ASwitchPreparesTheTargetAndExchangesItFromTheCursor) {
    Started();
    PuzzleLogicalSequence& flow = Flow();
    EXPECT_FALSE(flow.IsRestoringState());
    EXPECT_EQ(flow.GetCurrentScreen(), "menu");
    EXPECT_EQ(flow.GetPreparedScreens(), std::vector<str>{"menu"});
    EXPECT_TRUE(Container().FindSurface("menu", true));

    // The start of the flow has made HUD calls of its own; without this the exact list below would
    // not match.
    RecordingHud::Calls().clear();
    Run("PrecacheAndSwitchTo('sample_room')");
    EXPECT_EQ(RecordingHud::Calls(), (Lines{"inventory close forced", "unlock", "stop highlight"}));
    EXPECT_EQ(flow.GetCurrentScreen(), "sample_room");
    EXPECT_EQ(flow.GetPreviousScreen(), "menu");
    // The room's door makes the hall a neighbour.
    EXPECT_EQ(flow.GetPreparedScreens(), (std::vector<str>{"sample_room", "sample_hall"}));
    EXPECT_TRUE(Container().FindSurface("sample_room", true));
    // Asserted first because at() in the next statement throws without an entry. The exchange can
    // be inspected just until ShowsScreen lets it take place.
    ASSERT_EQ(Container().GetPendingExchanges().count(ContainerSurfaceType::kScene), 1u);
    const ExchangeStructure& exchange = Container().GetPendingExchanges().at(ContainerSurfaceType::kScene);
    EXPECT_TRUE(exchange.useAlt);
    EXPECT_EQ(KS50::TPoint(exchange.x, exchange.y), window->GetMousePosition());
    // The sound area changes with the request, while the exchange is still waiting.
    EXPECT_EQ(LogicalSoundManager::GetInstance().GetCurrentArea(), "sample_room");
    // Input waits from the request until the exchange.
    EXPECT_FALSE(flow.IsActive());
    EXPECT_TRUE(ShowsScreen("sample_room"));
    EXPECT_EQ(Container().FindSurface("sample_room")->GetVisibility(), SurfaceVisibility::kShown);
    EXPECT_EQ(flow.GetBlocks()[0]->GetMainArea()->GetName(), "sample_room");
}

// The notebook's Back hands the flow its own previous screen by reference.
TEST_F(SceneFlowTest, ASwitchToThePreviousScreenGoesBackThere) {
    ExtraScreens({"map", "notebook"});
    Started(kExtraScreens);
    GoTo("sample_room");
    GoTo("sample_hall");
    // Before this call the current screen is the hall and the previous one the room. The switch
    // makes the hall the previous screen, so it would overwrite the name it was given: used after
    // that, the argument would read sample_hall and the flow would stay where it is.
    Flow().SwitchToScreen(Flow().GetPreviousScreen(), nullptr, true, str());
    EXPECT_EQ(Flow().GetCurrentScreen(), "sample_room");
    EXPECT_EQ(Flow().GetPreviousScreen(), "sample_hall");
    EXPECT_TRUE(ShowsScreen("sample_room"));
}

TEST_F(SceneFlowTest, AClickTakenIsLoggedAndClicksWaitWhileRestoringInactiveOrLocked) {
    Started(kChest);
    GoTo("sample_room");
    PuzzleLogicalSequence& flow = Flow();
    lo_test::RecordingItem* chest = dynamic_cast<lo_test::RecordingItem*>(flow.FindItem("chest"));
    ASSERT_TRUE(chest);
    // Without this the recording item would turn the click down by itself, and the rows could not
    // show what the flow holds back.
    chest->takesClicks = true;
    // The rows set one obstacle, click, and lift it again. The same click is expected to reach the
    // chest, the log and the held-mouse flag together, or none of them.
    const struct {
        const char* what;
        std::function<void()> before;
        std::function<void()> after;
        bool taken;
    } cases[] = {
        {"restoring", [&] { flow.SetRestoringState(true); }, [&] { flow.SetRestoringState(false); }, false},
        {"inactive", [&] { flow.SetActive(false); }, [&] { flow.SetActive(true); }, false},
        {"locked by a GUI item", [&] { flow.SetOpenGuiItem(chest, true); }, [&] { flow.CloseOpenGuiItem(); },
         false},
        {"a GUI item that does not lock", [&] { flow.SetOpenGuiItem(chest, false); }, [] {}, true},
        {"free", [] {}, [] {}, true},
    };
    for (const auto& c : cases) {
        // Both records are emptied for a new row, as they would otherwise still show a click taken
        // by an earlier one.
        lo_test::RecordingItem::Calls().clear();
        TPlatformTestEnv::Log().clear();
        c.before();
        Click("sample_room", "room_pr_chest");
        // Undone before the checks, which is fine since they read what was recorded during the
        // click.
        c.after();
        EXPECT_EQ(!lo_test::RecordingItem::Calls().empty(), c.taken) << c.what;
        EXPECT_EQ(Logged("Clicked on room_pr_chest"), c.taken) << c.what;
        EXPECT_EQ(Helper().IsMouseHeld(), c.taken) << c.what;
        // The release comes with no set, as when the mouse is let go over nothing, and still ends
        // the hold. In the rows where the click was not taken there is no hold to end.
        FireEvent<BasicSurface::Ptr, VisualItemSet*>(Container().GetItemSetReleasedEvent(),
                                                     Container().FindSurface("sample_room"), nullptr);
        EXPECT_FALSE(Helper().IsMouseHeld());
    }
    // The press time is the game clock's.
    Helper().SetMouseHeld(true);
    // No frame runs between the press and this check, so the two times can be compared exactly.
    EXPECT_EQ(Helper().GetMouseDownTime(), GetClockStack()->GetCurrentClock()->GetTime());
}

TEST_F(SceneFlowTest, APoppedZoominReentersTheScreensSoundArea) {
    Started();
    GoTo("sample_room");
    Run("EnterZoomin(1, 'sample_zoom')");
    // Entering stops input and changes the sound area at once, while the close-up's name becomes
    // current some frames later. The loop waits for that, for at most 200 frames.
    EXPECT_FALSE(Flow().IsActive());
    EXPECT_EQ(LogicalSoundManager::GetInstance().GetCurrentArea(), "sample_zoom");
    for (int i = 0; i < 200 && Flow().GetCurrentZoomin() != "sample_zoom"; ++i) Frames(1);
    EXPECT_EQ(Flow().GetCurrentZoomin(), "sample_zoom");
    EXPECT_TRUE(Flow().IsActive());
    EXPECT_EQ(Eval("ZoominActive('sample_zoom')"), "true");
    RecordingHud::Calls().clear();
    Run("CloseZoomin(3)");
    // The drawer opened for the close-up closes with it.
    const Lines& calls = RecordingHud::Calls();
    // Looks for the one call instead of comparing the list, so other HUD calls made on closing do
    // not matter.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "inventory close forced"), calls.end());
    // The flow forgets the close-up as soon as it is told to close, although its surface goes on
    // disappearing for a while.
    EXPECT_EQ(Flow().GetCurrentZoomin(), "");
    EXPECT_EQ(LogicalSoundManager::GetInstance().GetCurrentArea(), "sample_room");
    EXPECT_EQ(Eval("ZoominActive('sample_zoom')"), "false");
    EXPECT_EQ(Container().GetActiveTypes().front(), ContainerSurfaceType::kScene);
    // Still disappearing: hidden again; the stack pops only with layer 3 on top.
    const size_t layers = Container().GetActiveTypes().size();
    Run("CloseZoomin(3)");
    EXPECT_EQ(Container().GetActiveTypes().size(), layers);
    // Held by pointer, so that its visibility can be followed after the flow has let go of the
    // name.
    const BasicSurface::Ptr zoom = Container().GetSurfaceByType(ContainerSurfaceType::kZoomin);
    for (int i = 0; i < 400 && zoom->GetVisibility() != SurfaceVisibility::kHidden; ++i) Frames(1);
    EXPECT_EQ(zoom->GetVisibility(), SurfaceVisibility::kHidden);
    // Hidden: nothing at all.
    Run("CloseZoomin(3)");
    EXPECT_EQ(zoom->GetVisibility(), SurfaceVisibility::kHidden);
    EXPECT_EQ(Container().GetActiveTypes().size(), layers);
}

// A close-up belongs to the screen it opens over: a switch takes it along as its Close would,
// whether it is still coming in or shown, so it is drawn over no other screen.
TEST_F(SceneFlowTest, ASwitchTakesTheOpenCloseUpWithIt) {
    ExtraScreens({"map", "notebook"});
    Started(kExtraScreens);
    const BasicSurface::Ptr zoom = Container().GetSurfaceByType(ContainerSurfaceType::kZoomin);
    // Counts the zoom-in layer in the stack of active layers. One left behind there would keep
    // taking the input although its surface is hidden.
    const auto zoomLayers = [this] {
        const auto& types = Container().GetActiveTypes();
        return std::count(types.begin(), types.end(), ContainerSurfaceType::kZoomin);
    };
    // Two rounds, the first stopping while the close-up is still coming in, the second once it is
    // shown. The second begins in the hall, where the first ended.
    for (const SurfaceVisibility::Visibility seen : {SurfaceVisibility::kAppearing, SurfaceVisibility::kShown}) {
        SCOPED_TRACE(seen);
        GoTo("sample_room");
        EXPECT_EQ(zoom->GetVisibility(), SurfaceVisibility::kHidden);
        Run("EnterZoomin(1, 'sample_zoom')");
        // Goes one frame at a time and stops on the first frame with the wanted visibility,
        // because the appearing state lasts for a limited time.
        for (int i = 0; i < 400 && zoom->GetVisibility() != seen; ++i) Frames(1);
        ASSERT_EQ(zoom->GetVisibility(), seen);
        ASSERT_EQ(Flow().GetCurrentZoomin(), "sample_zoom");
        GoTo("sample_hall");
        for (int i = 0; i < 400 && zoom->GetVisibility() != SurfaceVisibility::kHidden; ++i) Frames(1);
        EXPECT_EQ(zoom->GetVisibility(), SurfaceVisibility::kHidden);
        EXPECT_EQ(Flow().GetCurrentZoomin(), "");
        EXPECT_EQ(zoomLayers(), 0);
        EXPECT_EQ(Container().GetActiveTypes().front(), ContainerSurfaceType::kScene);
    }
}

TEST_F(SceneFlowTest, BlocksCompleteOnceWithTheirSoundAndAReplayPlaysNothing) {
    // A second block; the first is complete while the chest is done.
    Started(std::string(kNoSearch) + kChest +
            "\ntable.insert(location, { LogicalItems = { { item = 'later', states = { { "
            "state = 2000 } } } } })");
    PuzzleLogicalSequence& flow = Flow();
    lo_test::RecordingItem* chest = dynamic_cast<lo_test::RecordingItem*>(flow.FindItem("chest"));
    chest->done = false;
    std::vector<unsigned> completed;
    struct Listener {
        void On(unsigned index) { completed->push_back(index); }
        std::vector<unsigned>* completed;
    } listener{&completed};
    Subscribe(flow.blockCompletedEvent, new ParametricHandler<Listener, unsigned>(&listener, &Listener::On));
    // A state change is what makes the flow look at the block. The chest is not done, so nothing
    // completes.
    Run("SetLOState('chest', 2001)");
    EXPECT_TRUE(completed.empty());
    // Setting the flag alone reports nothing; the block completes with the next state change, to
    // 2002. The change to 2003 then finds it completed, so 0 is listed once.
    chest->done = true;
    Run("SetLOState('chest', 2002)");
    Run("SetLOState('chest', 2003)");
    EXPECT_EQ(completed, std::vector<unsigned>{0});
    // Block 0 completes while block 1 is still open and gets the small sound. Block 1, the last
    // one, gets scene_complete.
    EXPECT_EQ(sounds, Lines{"scene_complete_small"});
    flow.CompleteBlock(1);
    EXPECT_EQ(sounds, (Lines{"scene_complete_small", "scene_complete"}));
    flow.CompleteBlock(1);
    EXPECT_EQ(completed, (std::vector<unsigned>{0, 1}));

    // The replay of a finished block through SetLOState completes it again
    // without a sound or an event.
    ASSERT_TRUE(SaveProgress(0));
    // Done while the flow still exists, since the event is its member. The handler built here
    // carries the listener but no method, as it serves to find the subscription to remove.
    Unsubscribe(flow.blockCompletedEvent, new ParametricHandler<Listener, unsigned>(&listener, nullptr));
    PuzzleLogicalSequence::Destroy();
    Location(std::string(kNoSearch) + kChest);
    PuzzleLogicalSequence& again = Flow();
    // The sounds of the first part would otherwise fail the check below. The listener also joins
    // before the restore, so an event would be noticed.
    sounds.clear();
    Subscribe(again.blockCompletedEvent, new ParametricHandler<Listener, unsigned>(&listener, &Listener::On));
    completed.clear();
    again.RestoreBlock(0);
    // 2003 is the last of the three states set above, so the replay went through to the end of
    // what was saved.
    EXPECT_EQ(again.FindItem("chest")->GetState(), 2003u);
    EXPECT_TRUE(again.GetBlocks()[0]->IsCompleted());
    EXPECT_TRUE(sounds.empty());
    EXPECT_TRUE(completed.empty());
}

TEST_F(SceneFlowTest, ADamagedSaveStillStartsOnTheMenu) {
    // The profile's saves as damage leaves them: the hall's lever off its
    // path between two good entries, and a location that is no screen.
    const std::string log =
        EncodeStateLog({{"sample_hall_lever", 2502}, {"sample_hall_lever", 1}, {"sample_hall_lever", 2504}});
    ASSERT_TRUE(KS50::SaveFileSafely(GetLogicalStateFileName(0, str()), log.data(), log.size()));
    GameState::Instance().SetCurrentLocation("nowhere");
    ASSERT_TRUE(GameState::Instance().Save(0));
    // Creates the game state anew after the save, so that the flow meets the location from the
    // file and not one left in memory.
    GameState::Create(0);
    Location();
    OpenGameOver("'menu', 'hud'");
    // The game runs on, the menu shown and the flow on it.
    Frames(100);
    EXPECT_EQ("menu", MainName());
    EXPECT_EQ(SurfaceVisibility::kShown, Container().FindSurface("menu")->GetVisibility());
    EXPECT_EQ("menu", std::string(Flow().GetCurrentScreen().c_str()));
    EXPECT_EQ(2502u, Helper().GetLOState("sample_hall_lever"));
    EXPECT_TRUE(Logged("The saved logical state 1 of sample_hall_lever"));
    EXPECT_TRUE(Logged("The saved logical state 2504 of sample_hall_lever"));
    EXPECT_TRUE(Logged("The saved location nowhere names no area"));
}

TEST_F(SceneFlowTest, ItemBindings) {
    Started();
    // The rows run in order on one flow, so a value set in one is still there in the next: index 1
    // of the hall gets 7 first, and then -5 turns it into 0. An empty chunk runs nothing.
    const struct {
        const char* chunk;
        // Where a binding returns nothing, select('#', ...) counts its results and gives "0".
        // Passing such a call straight to tostring would be an error in Lua.
        const char* expression;
        // Several values show the limits: -5 is stored as 0 and 1e12 as 4294967295, the largest
        // unsigned 32-bit number. A reversed range such as 5 to 4 answers its first bound. 3e9
        // does not fit a signed 32-bit number, whose largest value is 2147483647, and comes out as
        // the smallest, -2147483648.
        const char* value;
    } cases[] = {
        {"", "GetLOState('nothing')", "0"},
        {"", "GetItemInt('nothing', 0)", "0"},
        {"SetItemInt('sample_hall', 1, 7)", "GetItemInt('sample_hall', 1)", "7"},
        {"SetItemInt('sample_hall', 1, -5)", "GetItemInt('sample_hall', 1)", "0"},
        {"SetItemInt('sample_hall', 2, 1e12)", "GetItemInt('sample_hall', 2)", "4294967295"},
        // Index 3 is ignored; reading it answers 0.
        {"SetItemInt('sample_hall', 3, 9)", "GetItemInt('sample_hall', 3)", "0"},
        {"SetItemFloat('sample_hall', 3, 9)", "GetItemInt('sample_hall', 0)", "0"},
        {"", "IsCheating()", "false"},
        {"", "Modulo(7, 3)", "1"},
        {"", "Modulo(7, 0)", "0"},
        {"", "Modulo(7)", "0"},
        {"", "Modulo(7, 3, 'extra')", "1"},
        {"", "GetRandomIntFromRange(1, 1)", "1"},
        {"", "GetRandomIntFromRange(5, 4)", "5"},
        {"", "GetRandomIntFromRange(3e9, 3e9)", "-2147483648"},
        {"", "Localize(3)", "3"},
        {"", "Localize(nil) == ''", "true"},
        {"", "GetChapter()", "0"},
        {"RegisterForClicks('sample_hall'); UnRegisterForMO('nothing')",
         "select('#', ClickOnLo('sample_hall'))", "0"},
        {"HandleHudButtonVisibility('x', 1); SetBadClickEffect(true); AddActiveTodoItem('a', 'b')",
         "select('#', WriteRequest('x'))", "0"},
        {"FinishActiveTodoItem('x')", "select('#', ShowMinigameDescribtion('x'))", "0"},
        // One argument: the state reads 0.
        {"SetLOState('sample_hall')", "GetLOState('sample_hall')", "0"},
        {"SetLOState('sample_hall', 3500)", "GetLOState('sample_hall')", "3500"},
    };
    for (const auto& c : cases) {
        Run(c.chunk);
        EXPECT_EQ(Eval(c.expression), c.value) << c.chunk << " / " << c.expression;
    }
    std::set<std::string> seen;
    // Comparing the whole set shows that both ends can be drawn and nothing outside them. With 400
    // draws from ten equally likely values the chance of missing one is below one in 10^17.
    for (int i = 0; i < 400; ++i) seen.insert(Eval("GetRandomIntFromRange(0, 9)"));
    EXPECT_EQ(seen, (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    // A fixed seed source repeats the draw.
    const SeedSource previous = SetSeedSource([] { return 1234u; });
    const std::string first = Eval("GetRandomIntFromRange(0, 1000000)");
    EXPECT_EQ(Eval("GetRandomIntFromRange(0, 1000000)"), first);
    SetSeedSource(previous);
}

TEST_F(SceneFlowTest, ScreenBindings) {
    ExtraScreens({"map", "notebook"});
    Started(kExtraScreens);
    GoTo("sample_hall");
    // A name that is not the current screen leaves nothing.
    Run("LeaveBackFrom('sample_room')");
    EXPECT_EQ(Flow().GetCurrentScreen(), "sample_hall");
    EXPECT_EQ(Eval("InScene('')"), "false");
    EXPECT_EQ(Eval("InScene('sample_hall')"), "true");
    // No close-up is open, so the current name is empty and equals the one asked for. InScene
    // above treats an empty name differently and answers false.
    EXPECT_EQ(Eval("ZoominActive('')"), "true");
    Run("ResetParalax(); ShowGoParticle()");
    Run("StartScrollingPuzzle()");
    EXPECT_TRUE(IsScrollingPuzzleStartRaised());
    // The request stays raised until somebody lowers it; left up, it would spoil the check made
    // while restoring.
    LowerScrollingPuzzleStart();
    // While restoring the zoom-in is prepared, not entered.
    Flow().SetRestoringState(true);
    Run("StartScrollingPuzzle()");
    EXPECT_FALSE(IsScrollingPuzzleStartRaised());
    Run("SwitchToAdvZoomin('sample_zoom')");
    // Restoring ends before the checks, so they also show that the zoom-in was not merely put off:
    // no exchange is waiting and the flow takes input.
    Flow().SetRestoringState(false);
    EXPECT_TRUE(Flow().IsActive());
    EXPECT_EQ(Container().GetPendingExchanges().count(ContainerSurfaceType::kZoomin), 0u);
    EXPECT_TRUE(Container().FindSurface("sample_zoom", true));

    // The way back, decided by the screen before.
    const struct {
        const char* via;
        bool complete;
        const char* back;
    } ways[] = {
        {"notebook", false, "map"},
        {"notebook", true, "menu"},
        {"map", false, "map"},
        {"map", true, "menu"},
        // A scene with nothing left to do.
        {"sample_room", false, "map"},
        {"sample_room", true, "menu"},
    };
    for (const auto& way : ways) {
        // Makes way.via the screen before the hall. In the fourth row the flow is already on the
        // map, where the third row left it, so this asks for the current screen and the result is
        // the same.
        GoTo(way.via);
        GoTo("sample_hall");
        // Set after both switches, so that it bears on the way back alone. The rows set it either
        // way, so none depends on the one before.
        GameState::Instance().SetGameCompleted(way.complete);
        Run("LeaveBackFrom('sample_hall')");
        EXPECT_EQ(Flow().GetCurrentScreen(), way.back) << way.via << (way.complete ? " complete" : "");
        ASSERT_TRUE(ShowsScreen(way.back)) << way.via << (way.complete ? " complete" : "");
    }
}

// The sample chapter: its end waits for both rounds, each counted once its last object is picked;
// a puzzle's way back leads to the hall, which keeps a use pending.
TEST_F(SceneFlowTest, TheSampleChapterEndsWithBothRoundsAndItsPuzzlesLeadBackToTheHall) {
    // The doors left out, as above: the ways back need none.
    ExtraScreens({"map", "notebook"});
    Started(kExtraScreens);
    for (const char* puzzle : {"pipes_sample", "jb_sample", "tokens_sample"}) {
        // The hall has to be the screen before the puzzle, since that decides the way back. Unlike
        // the room in the test above, the hall here still has something to do, so the puzzle
        // returns to it and not to the map.
        GoTo("sample_hall");
        GoTo(puzzle);
        Run(std::string("LeaveBackFrom('") + puzzle + "')");
        EXPECT_EQ(Flow().GetCurrentScreen(), "sample_hall") << puzzle;
        ASSERT_TRUE(ShowsScreen("sample_hall")) << puzzle;
    }

    // State 3 marks an object as picked. It is set through the helper, as a script would do it, so
    // the timekeepers follow without clicks or visits to the screens.
    const auto pick = [this](const Lines& instances) {
        for (const std::string& instance : instances) Helper().SetLOState(instance.c_str(), 3);
    };
    const auto state = [this](const char* item) { return Helper().GetLOState(item); };
    pick({"sample_hall_candle_1", "sample_hall_book_1"});
    // Two of the hall's three objects are picked, so its round is still running at 4001. The coin
    // is the third and brings it to 5000.
    EXPECT_EQ(state("sample_hall_timekeeper"), 4001u);
    pick({"sample_hall_coin_1"});
    EXPECT_EQ(state("sample_hall_timekeeper"), 5000u);
    // One finished round is not enough: the room's has not ended, so the chapter stays open.
    EXPECT_NE(state("Whole_chapter_toggle"), 5000u);
    // The key's second piece still lies about.
    pick({"sample_room_chest_1", "sample_room_vase_1", "sample_room_key_1", "sample_room_clock_1",
          "sample_room_gem_1"});
    EXPECT_EQ(state("sample_room_timekeeper"), 4001u);
    EXPECT_NE(state("Whole_chapter_toggle"), 5000u);
    pick({"sample_room_key_2"});
    // The last piece ends the room's round and, with the hall's already at 5000, the chapter as
    // well, without a frame in between.
    EXPECT_EQ(state("sample_room_timekeeper"), 5000u);
    EXPECT_EQ(state("Whole_chapter_toggle"), 5000u);
}
