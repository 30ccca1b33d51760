/*
 * Tests the saved state of one playthrough: score, chapter, timers, visits, bonuses and the Lua
 * functions that act on it. Fresh deletes the profile's saves and creates the single instance,
 * while a bare Create(0) loads what was saved, which is how the tests check persistence. Creating
 * again replaces the instance, so references have to be fetched anew. Scripts run in the window
 * script's state, and recording hooks list the calls the state makes to the rest of the game.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "core/lua/TScript.h"
#include "engine/core/ProgressKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

class GameStateTest : public game_test::ProgressTest {
protected:
    // A new game: the profile's saves go first.
    GameState& Fresh() {
        // Both save types have to be gone before Create, or the state would pick up what an
        // earlier Fresh in the same test had left on disk.
        for (int saveType : {0, 1}) std::filesystem::remove(DiskPath(GetGameStateFileName(saveType, "")));
        GameState::Create(0);
        return GameState::Instance();
    }
    // Runs a chunk in the window script's state; its error text, or "".
    std::string Run(const char* chunk) {
        // A failed chunk leaves its message on the Lua stack, so it is copied and popped. The
        // chunks used here return no values, which keeps the stack level on success too.
        lua_State* L = script->GetRootState();
        if (luaL_dostring(L, chunk) == 0) return "";
        std::string error = lua_tostring(L, -1);
        lua_pop(L, 1);
        return error;
    }
    bool IsNil(const char* global) {
        lua_State* L = script->GetRootState();
        lua_getglobal(L, global);
        const bool nil = lua_isnil(L, -1);
        lua_pop(L, 1);
        return nil;
    }
};

}  // namespace

TEST_F(GameStateTest, ANewProfileStartsANewGame) {
    GameState& state = Fresh();
    EXPECT_EQ(state.GetScore(), 0);
    EXPECT_EQ(state.GetHints(), 3u);
    EXPECT_EQ(state.GetChapter(), 0u);
    ASSERT_EQ(state.GetNotebookPages().size(), 40u);
    // Page 0 is already marked in a new game while the page after it is not.
    EXPECT_EQ(state.GetNotebookPages()[0], 1u);
    EXPECT_EQ(state.GetNotebookPages()[1], 0u);
    EXPECT_EQ(state.GetTimer(1), 999999u);
    EXPECT_EQ(state.GetBonusCounts(), std::vector<int32_t>(6, 0));
    EXPECT_EQ(state.GetBonusStates(), std::vector<uint32_t>(20, 0));
    EXPECT_EQ(state.GetLastBonus(), -1);
    EXPECT_EQ(state.GetLocationNames().size(), 48u);
    EXPECT_EQ(std::string(state.GetLocationNames()[47].c_str()), "jb_ancientcity_7");
    EXPECT_EQ(state.GetShardsNeeded(), 3u);
    EXPECT_TRUE(state.GetStartScreen().byteLength() == 0);
    EXPECT_FALSE(state.IsCheatMode());
    EXPECT_TRUE(state.IsFirstVisit(1));
}

TEST_F(GameStateTest, ScoresFeedTheirCategoriesFieldAndNeverGoBelowZero) {
    struct Case {
        int32_t score;
        int32_t scoreAfter;
        uint32_t jewelPointsAfter;
    };
    // Subtracting 100 jewel-board points.
    const Case cases[] = {{60, 0, 60}, {160, 60, 60}, {100, 0, 0}};
    // With 60 points the score stops at 0 and the jewel field keeps its 60, since 100 cannot be
    // taken from it. With 160 both end at 60, and with exactly 100 both reach 0.
    for (const Case& c : cases) {
        GameState& state = Fresh();
        state.AddScore(c.score, 1);
        state.SubtractScore(100, 1);
        EXPECT_EQ(state.GetScore(), c.scoreAfter) << c.score;
        EXPECT_EQ(state.GetChapterStats(0)[1], c.jewelPointsAfter) << c.score;
    }
    GameState& state = Fresh();
    for (int32_t category : {0, 1, 2, 3, 4}) state.AddScore(10 + category, category);
    EXPECT_EQ(state.GetScore(), 10 + 11 + 12 + 13 + 14);
    // Categories do not map straight to fields: category 2 lands in field 4, and category 4 lands
    // in no field. Its 14 points count in the score alone.
    EXPECT_EQ(state.GetChapterStats(0), (ChapterStats{10, 11, 0, 13, 12, 0}));
}

TEST_F(GameStateTest, TallyChapterTurnsHintsCoinsAndTimeIntoTheBonus) {
    GameState& state = Fresh();
    state.SetHints(2);
    state.SetCoins(3);
    state.SetTimer(1, 61500);
    // Category 4 raises the score without touching a field, so the fields tallied below hold just
    // what the test puts there.
    state.AddScore(1000, 4);
    state.GetChapterStats(0)[0] = 40;
    state.GetChapterStats(0)[1] = 7;
    state.GetChapterStats(0)[2] = 500;
    state.TallyChapter();
    const ChapterStats& stats = state.GetChapterStats(0);
    EXPECT_EQ(stats[4], 275u);
    // 61500 ms count as 61 points, with the half second dropped.
    EXPECT_EQ(stats[3], 61u);
    // The sum is 383. Field 2 with its 500 is left out.
    EXPECT_EQ(stats[5], 40u + 7u + 61u + 275u);
    EXPECT_EQ(state.GetCoins(), 0u);
    // Just the newly earned 61 and 275 are added to the 1000. The points in fields 0 and 1 are not
    // paid into the score a second time.
    EXPECT_EQ(state.GetScore(), 1336);

    // Chapter 1 counts the prologue's search points.
    state.SetChapter(1);
    state.GetChapterStats(1)[0] = 5;
    state.SetHints(0);
    state.SetTimer(1, 0);
    state.TallyChapter();
    // The chapter's own 5 and the prologue's 40 are stored back into the field, so a second tally
    // of chapter 1 would start from 45.
    EXPECT_EQ(state.GetChapterStats(1)[0], 45u);
    EXPECT_EQ(state.GetChapterStats(1)[5], 45u);
}

TEST_F(GameStateTest, RaisingTheChapter) {
    struct Case {
        uint32_t from;
        uint32_t chapter;
        uint32_t shards;
        uint32_t hints;
        uint32_t timer;
    };
    // The fixture's chapters hold 2, 1, 0, 4, 0, 1, 1, 1, 1 locations.
    const Case cases[] = {
        {8, 8, 5, 3, 1234},     // nothing happens
        {4, 5, 0, 1, 300000},   // one location in chapter 5
        {0, 1, 5, 3, 1234},     // chapter 1 sets its timer later
        {2, 3, 0, 2, 1200000},  // four locations
    };
    for (const Case& c : cases) {
        GameState& state = Fresh();
        state.SetChapter(c.from);
        state.SetShards(5);
        state.SetTimer(1, 1234);
        // The frozen flag is set so that the last check can see each real raise clear it. From
        // chapter 8 nothing is raised, so the flag stays.
        state.SetChapterTimerFrozen(true);
        state.RaiseChapter();
        EXPECT_EQ(state.GetChapter(), c.chapter) << c.from;
        EXPECT_EQ(state.GetShards(), c.shards) << c.from;
        EXPECT_EQ(state.GetHints(), c.hints) << c.from;
        EXPECT_EQ(state.GetTimer(1), c.timer) << c.from;
        EXPECT_EQ(state.IsChapterTimerFrozen(), c.from == 8) << c.from;
    }
}

TEST_F(GameStateTest, ChapterTimersTimerKindsAndVisits) {
    GameState& state = Fresh();
    state.ResetChapterTimer();
    // Chapter 0 has two locations but gets 2100000 ms, not the 600000 that 300000 for each would
    // give.
    EXPECT_EQ(state.GetTimer(1), 2100000u);
    for (uint32_t kind : {1u, 2u, 3u}) {
        state.SetTimer(kind, 100 * kind);
        EXPECT_EQ(state.GetTimer(kind), 100 * kind);
    }
    // Kinds run from 1 to 3. Setting another kind is dropped without an error, and reading one
    // gives 0.
    state.SetTimer(4, 7);
    EXPECT_EQ(state.GetTimer(4), 0u);
    EXPECT_EQ(state.GetTimer(0), 0u);

    state.MarkVisited(40);
    // Visits are bits of a 64-bit mask, indexed by location. The 1 must be 64 bits wide, because
    // shifting a plain int by 40 is undefined.
    EXPECT_EQ(state.GetVisitedLocations(), uint64_t{1} << 40);
    EXPECT_FALSE(state.IsFirstVisit(40));
    EXPECT_TRUE(state.IsFirstVisit(39));
    GameState::Create(0);
    EXPECT_FALSE(GameState::Instance().IsFirstVisit(40)) << "marking a visit saves";

    GameState& again = GameState::Instance();
    // An unknown name gives 0, the same answer as __UNDEFINED, so a caller cannot tell the two
    // apart. Names are matched by exact case.
    EXPECT_EQ(again.GetLocationIndex("nowhere"), 0u);
    EXPECT_EQ(again.GetLocationIndex("__UNDEFINED"), 0u);
    EXPECT_EQ(again.GetLocationIndex("map_3"), 31u);
    EXPECT_EQ(again.GetLocationIndex("MAP_3"), 0u);
    EXPECT_TRUE(again.IsLocationInChapter("garden", 3));
    EXPECT_FALSE(again.IsLocationInChapter("garden", 2));
}

TEST_F(GameStateTest, BonusesAnimationsAndRoundItems) {
    GameState& state = Fresh();
    // Setting a bonus to state 2 does not make it the last bonus, while setting one to state 1
    // does.
    state.SetBonusState(5, 2);
    EXPECT_EQ(state.GetLastBonus(), -1);
    state.SetBonusState(7, 1);
    EXPECT_EQ(state.GetLastBonus(), 7);
    state.SetGameCompleted(false);
    EXPECT_EQ(state.GetBonusState(0), 0u);
    state.SetGameCompleted(true);
    EXPECT_TRUE(state.IsGameComplete());
    EXPECT_EQ(state.GetBonusState(0), 1u);
    EXPECT_EQ(state.GetBonusState(1), 1u);
    // Completing the game sets bonuses 0 and 1 to state 1 but clears the last bonus, which was 7.
    // Taking completion back later resets the flag and leaves the bonuses.
    EXPECT_EQ(state.GetLastBonus(), -1);
    state.SetGameCompleted(false);
    EXPECT_FALSE(state.IsGameComplete());
    EXPECT_EQ(state.GetBonusState(0), 1u);

    AnimationState anim;
    EXPECT_FALSE(state.GetAnimationState("door", anim));
    state.SetAnimationState("door", 1, 0.5f);
    state.SetAnimationState("door", 2, 0.25f);
    ASSERT_TRUE(state.GetAnimationState("door", anim));
    EXPECT_EQ(anim, AnimationState(2, 0.25f));

    state.SetRoundItems("hall", {"cup", "key"});
    EXPECT_TRUE(state.HasRoundItems("hall"));
    std::vector<KS50::str> items;
    state.GetRoundItems("hall", items);
    EXPECT_EQ(items.size(), 2u);
    state.EraseRoundItems("hall");
    // The second erase finds nothing under the name and must be harmless.
    state.EraseRoundItems("hall");
    EXPECT_FALSE(state.HasRoundItems("hall"));
}

// A spot looked at is kept for the state it was in, beside the logical
// state's stamp, and goes through the save.
TEST_F(GameStateTest, ASpotLookedAtIsKeptForItsStateThroughTheSave) {
    GameState& state = Fresh();
    EXPECT_FALSE(state.WasSpotLookedAt("painting", 6002));
    state.SetLogicalStateStamp(7);
    state.MarkSpotLookedAt("painting", 6002);
    // A spot with this name must not overwrite the stamp, which still reads 7 afterwards.
    state.MarkSpotLookedAt("lostate", 6002);
    EXPECT_TRUE(state.WasSpotLookedAt("painting", 6002));
    EXPECT_FALSE(state.WasSpotLookedAt("painting", 6003));
    EXPECT_FALSE(state.WasSpotLookedAt("seeds", 6002));
    uint32_t stamp = 0;
    ASSERT_TRUE(state.GetLogicalStateStamp(stamp));
    EXPECT_EQ(stamp, 7u);
    ASSERT_TRUE(state.SaveToFile(GetGameStateFileName(0, "")));
    GameState::Create(0);
    EXPECT_TRUE(GameState::Instance().WasSpotLookedAt("painting", 6002));
    EXPECT_FALSE(GameState::Instance().WasSpotLookedAt("painting", 6003));
    // Looked at in a later state, the mark follows it.
    GameState::Instance().MarkSpotLookedAt("painting", 6003);
    // Each spot keeps one state, so marking 6003 replaces 6002 and does not add to it.
    EXPECT_FALSE(GameState::Instance().WasSpotLookedAt("painting", 6002));
    EXPECT_FALSE(Fresh().WasSpotLookedAt("painting", 6002)) << "a new game has none";
}

TEST_F(GameStateTest, HooksSeeTimerKindsChapterObjectsRaisesAndRefreshes) {
    game_test::RecordingHooks hooks;
    // The hooks go in before the state is made, because creating it already sends the first
    // refresh.
    InstallGameHooks(&hooks);
    hooks.gameWindow = true;
    GameState& state = Fresh();
    EXPECT_EQ(hooks.calls, std::vector<std::string>{"refresh"});
    hooks.calls.clear();
    state.SetActiveTimer(2);
    EXPECT_EQ(state.GetActiveTimer(), 2u);
    state.SetChapter(4);
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"timer 2"})) << "no logical sequence, no object";
    hooks.logic = true;
    hooks.calls.clear();
    state.RaiseChapter();
    // The order is part of the check: the timer stops and the chapter object is set before the
    // raise is announced, and both saves follow, so they hold the new chapter.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"timer 0", "lo chapter5 5000", "chapter raised",
                                                      "save logic 1", "save logic 0"}));
}

TEST_F(GameStateTest, TheScriptGlobalsWorkUntilTheStateGoes) {
    GameState& state = Fresh();
    // A failed Lua assert comes back as text from Run, so comparing with an empty string covers
    // every assert in the chunk.
    EXPECT_EQ(Run("assert(IsGameComplete() == false); SetGameCompleted(true); assert(IsGameComplete()); "
                  "SelectScreen = 1; SelectedScreen = 2; RaiseChapter()"),
              "");
    EXPECT_TRUE(state.IsGameComplete());
    EXPECT_EQ(state.GetChapter(), 1u);
    GameState::Destroy();
    EXPECT_FALSE(GameState::Exists());
    // SelectScreen and SelectedScreen were overwritten by the script with plain numbers and are
    // still cleared when the state goes.
    for (const char* name : {"SelectScreen", "SelectedScreen", "IsGameComplete", "SetGameCompleted", "RaiseChapter"}) {
        EXPECT_TRUE(IsNil(name)) << name;
    }
}

TEST_F(GameStateTest, FunctionsAScriptKeptReachTheLiveStateOrRaiseAnError) {
    Fresh();
    EXPECT_EQ(Run("kept = {IsGameComplete, SetGameCompleted, RaiseChapter}"), "");
    GameState::Destroy();
    for (const char* call : {"kept[1]()", "kept[2](true)", "kept[3]()"}) {
        // A kept function looks the state up when called and raises a Lua error if there is none,
        // so it never holds on to a destroyed state.
        EXPECT_NE(Run(call).find("no game state"), std::string::npos) << call;
    }
    // A state made since is the one they act on.
    GameState::Create(0);
    EXPECT_EQ(Run("kept[2](true); assert(kept[1]()); kept[3]()"), "");
    EXPECT_TRUE(GameState::Instance().IsGameComplete());
    EXPECT_EQ(GameState::Instance().GetChapter(), 1u);
}
