// Delayed statements of the scene API on the sample screens.
#include <gtest/gtest.h>

#include "engine/core/GameStateFile.h"
#include "engine/lo/FlowTestKit.h"
#include "engine/visualitem/Effects.h"

using namespace lantern_works;
using flow_test::Lines;
using KS50::str;

namespace {

// The map without its door to the notebook: the plain screens here do not
// take the switch from the room to the hall with it.
const char kWithoutNotebookDoor[] = R"(
local items, links = {}, {}
for _, entry in ipairs(location[1].LogicalItems) do
  if entry.item == "map" then entry.items = nil end
  if entry.item ~= "map_notebook" then table.insert(items, entry) end
end
for _, link in ipairs(location[1].SceneConnections) do
  if link.from ~= "map_notebook" then table.insert(links, link) end
end
location[1].LogicalItems, location[1].SceneConnections = items, links
)";

// Fixture that leaves the player in sample_room, so a call queued without a surface name starts
// out on that room. The two readers cover the two places a call can be: Delays lists the effects
// of one live surface, Stored the calls kept in the game state for a surface that was left or is
// not open. Both skip the room's own visit counter, which would upset the counts and indexes.
class DelayedCallTest : public flow_test::FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        // Items whose names a statement must carry whole.
        Location(std::string(kWithoutNotebookDoor) + R"(
          table.insert(location[1].LogicalItems, { item = "it's", states = { { state = 2000 } } })
          table.insert(location[1].LogicalItems, { item = "'); x = 1; ('", states = { { state = 2000 } } })
          table.insert(location[1].LogicalItems, { item = '"); y = 1; ("', states = { { state = 2000 } } }))");
        OpenGame();
        GoTo("sample_room");
    }
    void GoTo(const std::string& screen) {
        Run("PrecacheAndSwitchTo('" + screen + "')");
        // ShowsScreen may run up to 400 updates of 16 ms, so a switch uses game time as well.
        ASSERT_TRUE(ShowsScreen(screen)) << screen;
    }
    // The sample room's own call, which counts the visits.
    static bool Visits(const str& statement) { return statement.find(str("sample_room_visits")) >= 0; }
    // The delay effects on the surface but the visit counter: "<id> <statement>".
    Lines Delays(const std::string& surface) {
        Lines delays;
        const BasicSurface::Ptr found = Container().FindSurface(surface.c_str(), true);
        // A surface not found gives a null pointer, which the cast passes on, so a missing surface
        // and one of another class both give an empty list.
        VisualItemSurface* visual = dynamic_cast<VisualItemSurface*>(found.get());
        if (!visual) return delays;
        for (const LwEffect::Ptr& effect : *visual->GetEffectList())
            if (DelayEffect* delay = dynamic_cast<DelayEffect*>(effect.get()))
                if (delay->GetStatement().length() != 0 && !Visits(delay->GetStatement()))
                    delays.push_back(std::to_string(delay->GetCallId()) + " " +
                                     delay->GetStatement().c_str());
        return delays;
    }
    // The stored calls but the visit counter: "<id> <surface> <statement>".
    Lines Stored() {
        Lines stored;
        for (const auto& call : GameState::Instance().GetDelayedCalls())
            if (!Visits(call.second.statement))
                stored.push_back(std::to_string(call.first) + " " + call.second.surface.c_str() + " " +
                                 call.second.statement.c_str());
        return stored;
    }
    // Game time passes on the shown screen.
    void Wait(uint32_t ms) { Frames(int(ms / 16) + 1); }
};

}  // namespace

TEST_F(DelayedCallTest, AStatementRunsAfterItsGameTime) {
    // The room counts a visit half a second after the player came in.
    EXPECT_EQ(Eval("sample_room_visits"), "nil");
    // 500 / 16 is 31, and the extra frame makes 32 updates or 512 ms, just past the half second.
    Wait(500);
    EXPECT_EQ(Eval("sample_room_visits"), "1");
    Run("DelayedLuaCall('zero = 1', 0)");
    EXPECT_TRUE(Delays("sample_room").empty()) << "a delay of 0 does nothing";
    Run("DelayedLuaCall('soon = 1', 1)");
    ASSERT_EQ(Delays("sample_room").size(), 1u);
    EXPECT_EQ(Eval("soon"), "nil");
    Frames(1);
    EXPECT_EQ(Eval("soon"), "1");
    // Queued during a switch: dropped.
    Run("PrecacheAndSwitchTo('sample_hall'); DelayedLuaCall('during = 1', 1)");
    ASSERT_TRUE(ShowsScreen("sample_hall"));
    Wait(100);
    EXPECT_EQ(Eval("during"), "nil");
    EXPECT_TRUE(Stored().empty());
    // The zoom-in close counts on the HUD, and only for layer 3.
    Run("DelayCloseZoomin(2, 500)");
    EXPECT_TRUE(Delays("hud").empty());
    Run("DelayCloseZoomin(3, 500)");
    ASSERT_EQ(Delays("hud").size(), 1u);
    // Entries read "<id> <statement>", so the leading blank in the searched text pins the start of
    // the statement without fixing the id.
    EXPECT_NE(Delays("hud")[0].find(" CloseZoomin(3)"), std::string::npos);
    // Every helper's statement is quoted.
    Helper().DelaySpawnParticles(1.5f, 2, 1, "p'.lua", 10, 20, 500, str());
    Helper().DelayShowInfoWindow("info", 500, true, false, "sample_hall");
    Run("DelayHandleAnimation('lamp', 'pause', 500); DelayAddActiveTodoItem('todo', 500); "
        "DelayShowGuide('hint', 500)");
    // No update has run since the five calls, so all are still pending, and the indexes below
    // follow the order in which they were queued. The 500 is the delay and does not show up in the
    // statement.
    const Lines delays = Delays("sample_hall");
    ASSERT_EQ(delays.size(), 5u);
    EXPECT_NE(delays[0].find(" SpawnParticles(1.500000,2.000000,1,\"p'.lua\",10,20)"), std::string::npos);
    EXPECT_NE(delays[1].find(" ShowInfoWindow(\"info\",true, false, \"sample_hall\")"), std::string::npos);
    EXPECT_NE(delays[2].find(" HandleAnimation(\"lamp\",\"pause\")"), std::string::npos);
    EXPECT_NE(delays[3].find(" AddActiveTodoItem(\"todo\")"), std::string::npos);
    EXPECT_NE(delays[4].find(" ShowGuide(\"hint\")"), std::string::npos);
}

TEST_F(DelayedCallTest, NamesAreQuotedAndFunctionsMustBeNames) {
    Run("DelaySetLOState(\"it's\", 2, 10)");
    // Pasted between single quotes as it stands, this name would close the string and run x = 1 as
    // code of its own; the next one does the same to double quotes with y.
    Run("DelaySetLOState(\"'); x = 1; ('\", 3, 10)");
    Run("DelaySetLOState('\"); y = 1; (\"', 4, 10)");
    Run("function Remember(text) remembered = text end");
    Run("DelayedParametricLuaCall('Remember', \"a'b\\\"c\", 10, '')");
    Run("DelayedImportantParametricLuaCall('print(1) or Remember', 'x', 10, '')");
    Run("DelayedParametricLuaCall('', 'x', 10, '')");
    EXPECT_TRUE(Logged("is not a function name; call dropped"));
    Wait(50);
    EXPECT_EQ(Eval("GetLOState(\"it's\")"), "2");
    EXPECT_EQ(Eval("GetLOState(\"'); x = 1; ('\")"), "3");
    EXPECT_EQ(Eval("GetLOState('\"); y = 1; (\"')"), "4");
    EXPECT_EQ(Eval("x"), "nil");
    EXPECT_EQ(Eval("y"), "nil");
    EXPECT_EQ(Eval("remembered"), "a'b\"c");
}

TEST_F(DelayedCallTest, ACallOnAPlayScreenLeftEarlyRunsWhenThePlayerReturns) {
    // The statement counts its runs, so the final 1 shows that the call ran once and not again.
    Run("DelayedLuaCall('back = (back or 0) + 1', 500)");
    // 13 updates, 208 of the 500 ms, so the call is still pending when the room is left.
    Wait(200);
    GoTo("sample_hall");
    const Lines stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_NE(stored[0].find(" sample_room back = (back or 0) + 1"), std::string::npos);
    // Twice the whole delay passes in the hall; it does not count for a call that belongs to the
    // room.
    Wait(1000);
    EXPECT_EQ(Eval("back"), "nil");
    GoTo("sample_room");
    Wait(1000);
    EXPECT_EQ(Eval("back"), "1");
    EXPECT_TRUE(Stored().empty());
}

TEST_F(DelayedCallTest, AStoredCallSurvivesASaveAndALoad) {
    Run("DelayedLuaCall('saved = 1', 500)");
    GoTo("sample_hall");
    ASSERT_EQ(Stored().size(), 1u);
    ASSERT_TRUE(SaveProgress(0));
    // With the old state destroyed, the entry found after loading can only come from the save.
    GameState::Destroy();
    LoadProgress(0);
    ASSERT_EQ(Stored().size(), 1u);
    GoTo("sample_room");
    Wait(600);
    EXPECT_EQ(Eval("saved"), "1");
}

TEST_F(DelayedCallTest, ACallForAZoominNotOpenWaitsForIt) {
    Run("function Flag(value) flag = value end");
    // sample_zoom is not open, so the call goes straight to the game state under that name, though
    // the room is on screen.
    Run("DelayedParametricLuaCall('Flag', 'z', 300, 'sample_zoom')");
    ASSERT_EQ(Stored().size(), 1u);
    Wait(500);
    EXPECT_EQ(Eval("flag"), "nil");
    Run("EnterZoomin(1, 'sample_zoom')");
    // This wait and the next stop after 200 updates, 3.2 s each, so a close-up that never opens
    // ends in a failed check and not in a hang.
    for (int i = 0; i < 200 && Flow().GetCurrentZoomin() != "sample_zoom"; ++i) Frames(1);
    EXPECT_EQ(Flow().GetCurrentZoomin(), "sample_zoom");
    const BasicSurface::Ptr zoom = Container().FindSurface("sample_zoom");
    for (int i = 0; i < 200 && zoom->GetVisibility() != SurfaceVisibility::kShown; ++i) Frames(1);
    EXPECT_EQ(Eval("flag"), "nil");
    Wait(400);
    EXPECT_EQ(Eval("flag"), "z");
}

// A loaded game's call for the room, pending under id 1 before this run
// queues any call of its own.
class LoadedCallTest : public DelayedCallTest {
protected:
    void SetUp() override {
        // Skips DelayedCallTest's setup, which would open the game and enter the room: calls
        // queued there could take ids before the loaded one is in place. The base setup is still
        // needed first, as it creates the game state.
        flow_test::FlowTest::SetUp();
        DelayCallState loaded;
        loaded.duration = 100;
        loaded.surface = "sample_room";
        loaded.statement = "first = 1";
        GameState::Instance().GetDelayedCalls()[1] = loaded;
        Location(kWithoutNotebookDoor);
        OpenGame();
        GoTo("sample_hall");
    }
};

TEST_F(LoadedCallTest, ANewCallTakesAnIdAboveThePendingOnes) {
    Run("function Second() second = 1 end");
    Run("DelayedParametricLuaCall('Second', '', 100, 'sample_room')");
    const Lines stored = Stored();
    // The ids are map keys, so two entries also show that the new call has not replaced the loaded
    // one.
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0], "1 sample_room first = 1");
    EXPECT_NE(stored[1].find(" sample_room Second(\"\")"), std::string::npos);
    // Two characters are compared, so an id such as 10 still differs from 1.
    EXPECT_NE(stored[1].substr(0, 2), "1 ");
    GoTo("sample_room");
    Wait(200);
    EXPECT_EQ(Eval("first"), "1");
    EXPECT_EQ(Eval("second"), "1");
}
