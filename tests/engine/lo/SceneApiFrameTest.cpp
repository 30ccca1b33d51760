// The scene API's installation and removal, and the flow's start in the game
// window.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/lo/FlowTestKit.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/visualitem/Effects.h"
#include "engine/visualitem/ParticlesEffect.h"
#include "implementation/EntryHooks.h"
#include "implementation/dialogs/guide/GuideLink.h"

using namespace lantern_works;
using flow_test::Lines;
using KS50::str;

namespace {

class SceneApiFrameTest : public flow_test::FlowTest {
protected:
    // Asks the helper for its bindings instead of keeping a list here, so a binding added later is
    // covered by the teardown test without a change. The rows are copied out as names, which stay
    // usable after the flow is destroyed.
    Lines InstalledNames() {
        ScriptHelper::Table table(Helper());
        Helper().CollectBindings(table);
        Lines names;
        for (const ScriptBinding& row : table.GetRows()) names.push_back(row.name);
        return names;
    }
};

// Notes what the flow looks like when the guide starts to follow it.
struct FlowWatchingGuide : GuideLink {
    // Taken at the moment of the call, because a later look could not tell whether the flow or the
    // guide came first. Without a flow the chain stops at its first test and started stays false.
    void FollowLocationFlow() override {
        PuzzleLogicalSequence* flow = PuzzleLogicalSequence::GetInstance();
        started = flow && !flow->IsRestoringState() && flow->GetScriptHelper();
    }
    bool started = false;
};

// Keeps a plain pointer to the guide it hands out, so that a test can read started. The pointer is
// null until the window asks for a guide.
struct GuideEntry : EntryHooks {
    GuideLink* MakeGuide(SurfaceContainer*) override { return guide = new FlowWatchingGuide(); }
    FlowWatchingGuide* guide = nullptr;
};

// An interesting item, not done yet: its set gets the marker particles.
// "guide" is a tutorial's item; "door" an open door that leads to itself.
class InterestingItem : public lo_test::RecordingItem {
public:
    explicit InterestingItem(PuzzleLogicalBlock* block) : RecordingItem(block, 2000) { done = false; }
    bool IsInteresting() override { return true; }
    bool IsTutorial() override { return GetName() == "guide"; }
    // The item's name decides its role, so one creator serves the chest, the guide and the door.
    // The door counts as an access controller in addition to the kinds of the base class.
    bool IsKindOf(unsigned kind) const override {
        return (kind == LogicalItemStates::kAccessController && GetName() == "door") ||
               RecordingItem::IsKindOf(kind);
    }
    LogicalItem* GetTargetArea() const override {
        return GetName() == "door" ? const_cast<InterestingItem*>(this) : nullptr;
    }
};

// Fits SetItemClass, which chooses the creator by an item's state number.
LogicalItem* MakeInteresting(PuzzleLogicalBlock* block) { return new InterestingItem(block); }

}  // namespace

TEST_F(SceneApiFrameTest, TeardownRemovesEveryInstalledNameAndKeptCopiesAnswerEmpty) {
    Location();
    OpenGame();
    const Lines names = InstalledNames();
    // Precache is bound twice, so the list holds rows rather than distinct names, and the loops
    // below check that name twice.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Precache"), 2);
    for (const std::string& name : names) EXPECT_EQ(Eval("type(" + name + ")"), "function") << name;
    EXPECT_EQ(Eval("type(SpawnParticles)"), "function");
    EXPECT_EQ(Eval("DuringInit()"), "false");
    EXPECT_EQ(Eval("type(Precache)"), "function");
    // Replaces two bindings, one by another function and one by a string. After the teardown
    // SetAvatar is gone and Modulo still reads 'mine', so the removal goes by whether a name holds
    // a function, not by whose function it is.
    Run("SetAvatar = function() end; Modulo = 'mine'; keptState = GetLOState; keptInit = DuringInit");
    Run("keptScreen = InScene; keptName = Localize");
    // The menu's real state, to compare with the 0 that the same kept copy answers once the flow
    // is gone.
    EXPECT_EQ(Eval("keptState('menu')"), "3500");

    PuzzleLogicalSequence::Destroy();
    for (const std::string& name : names)
        if (name != "Modulo") {
            EXPECT_EQ(Eval(name), "nil") << name;
        }
    EXPECT_EQ(Eval("Modulo"), "mine") << "a script's own value stays";
    EXPECT_EQ(Eval("SpawnParticles"), "nil");
    EXPECT_EQ(Eval("DuringInit"), "nil");
    EXPECT_EQ(Eval("SetAvatar"), "nil");
    // Copies a script kept answer their empty result.
    EXPECT_EQ(Eval("keptState('menu')"), "0");
    EXPECT_EQ(Eval("keptInit()"), "false");
    EXPECT_EQ(Eval("keptScreen('menu')"), "false");
    EXPECT_EQ(Eval("keptName('label') == ''"), "true");
    // The game window's frames no longer reach a flow.
    Frames(3);
}

TEST_F(SceneApiFrameTest, TheGameWindowStartsTheFlowBeforeTheGuideFollowsIt) {
    GuideEntry entry;
    // The hooks point at a local of this test, so they are taken out again at its end. They go in
    // before OpenGame, during which the guide is made.
    InstallEntryHooks(&entry);
    Location();
    EXPECT_EQ(Eval("type(SpawnParticles)"), "function");
    EXPECT_EQ(Eval("GetLOState"), "nil") << "the rest comes when the flow starts";
    EXPECT_EQ(Eval("DuringInit()"), "true");
    OpenGame();
    ASSERT_TRUE(entry.guide);
    EXPECT_TRUE(entry.guide->started);
    EXPECT_EQ(Eval("DuringInit()"), "false");
    // Without a start-up option the flow stays on the menu, switching nowhere.
    EXPECT_EQ(Flow().GetCurrentScreen(), "menu");
    EXPECT_TRUE(Container().GetPendingExchanges().empty());
    InstallEntryHooks(nullptr);
}

TEST_F(SceneApiFrameTest, TheStartupOptionsScreenBecomesCurrent) {
    // Set before the location and the window exist, since the start of the flow reads it.
    GameState::Instance().SetStartScreen("sample_room");
    Location();
    OpenGame();
    EXPECT_EQ(Flow().GetCurrentScreen(), "sample_room");
    // Looked at before ShowsScreen, which lets the waiting exchange take place. Until then the
    // sample room is the current screen although the scene surface is still hidden.
    EXPECT_EQ(Container().GetPendingExchanges().count(ContainerSurfaceType::kScene), 1u);
    // Its pictures in or not, the menu does not fade in and out first.
    EXPECT_EQ(Container().GetSurfaceByType(ContainerSurfaceType::kScene)->GetVisibility(),
              SurfaceVisibility::kHidden);
    EXPECT_TRUE(GameState::Instance().IsCheatMode());
    EXPECT_TRUE(ShowsScreen("sample_room"));
}

TEST_F(SceneApiFrameTest, TheMenuOptionSwitchesNowhere) {
    GameState::Instance().SetStartScreen("menu");
    Location();
    OpenGame();
    EXPECT_EQ(Flow().GetCurrentScreen(), "menu");
    EXPECT_TRUE(Container().GetPendingExchanges().empty());
    // The option turns cheat mode on even when it names the screen that the flow starts on anyway.
    EXPECT_TRUE(GameState::Instance().IsCheatMode());
}

TEST_F(SceneApiFrameTest, MarkerParticlesFollowTheCountdowns) {
    // Must come before Location, which creates the items. The door's first state is 2000 just so
    // that this creator makes it; its marked set belongs to its second state.
    PuzzleLogicalBlock::SetItemClass(2000, &MakeInteresting);
    GameState::Instance().SetStartScreen("sample_room");
    Location(R"(
      local function add(name, asset, state)
        local marked = { state = state, sets = { { asset = asset, screen = "sample_room" } } }
        local states = state == 2000 and { marked } or { { state = 2000 }, marked }
        table.insert(location[1].LogicalItems, { item = name, states = states })
      end
      add("chest", "room_pr_chest", 2000)
      add("guide", "room_pr_clock", 2000)
      add("door", "room_pr_vase", 3000)
      location[1].LogicalItems[3].items = { "chest", "guide", "door" })");
    OpenGame();
    // The exchange without the window's ticks: the container alone.
    for (int i = 0; i < 400 && !Flow().IsActive(); ++i) {
        Advance(16);
        Container().Update();
    }
    ASSERT_TRUE(Flow().IsActive());
    // Moves the door out of 2000, where it has no set, into the state that makes it a way in.
    Flow().FindItem("door")->SetState(LogicalItemStates::kAccessController, false);
    EffectList& effects = *dynamic_cast<VisualItemSurface&>(*Container().GetActiveSurface()).GetEffectList();
    // Counts the particles alone, as the surface's list can hold effects of other kinds.
    const auto particles = [&] {
        int count = 0;
        for (const LwEffect::Ptr& effect : effects)
            if (dynamic_cast<ParticlesEffect*>(effect.get())) ++count;
        return count;
    };
    // Each mode marks one item: the chest as a place to look, the guide as a
    // tutorial's item, the door as a way into a close-up.
    const struct {
        int mode;
        int first;
        int every;
    } modes[] = {{6002, 150, 550}, {4002, 50, 50}, {3501, 150, 75}};
    const int ticks = 1300;
    // The mode in a row is a label; first and every give the updates. With 150 and 550 the chest
    // is marked at 150, 700 and 1250. At 150 the three rows meet, so the map holds 3 there, and at
    // 700 it holds 2, from the chest and the guide.
    std::map<int, int> expected;  // update -> markers added
    for (const auto& m : modes)
        for (int tick = m.first; tick <= ticks; tick += m.every) ++expected[tick];
    std::map<int, int> fired;
    int before = particles();
    for (int tick = 1; tick <= ticks; ++tick) {
        Flow().Tick();
        // Nothing but Tick runs in this loop, so a change in the count is what this update added.
        // Updates without a change get no entry, as in expected.
        if (particles() != before) fired[tick] = particles() - before;
        before = particles();
    }
    EXPECT_EQ(fired, expected);
    // While restoring nothing counts.
    Flow().SetRestoringState(true);
    // 600 updates are more than the longest interval, 550, so a countdown still running would have
    // added a marker.
    for (int tick = 0; tick < 600; ++tick) Flow().Tick();
    EXPECT_EQ(particles(), before);
    Flow().SetRestoringState(false);
}

TEST_F(SceneApiFrameTest, SpawnParticlesAddsAnEffectToTheLayersSurface) {
    GameState::Instance().SetStartScreen("sample_room");
    Location();
    OpenGame();
    ASSERT_TRUE(ShowsScreen("sample_room"));
    EffectList& effects = *dynamic_cast<VisualItemSurface&>(*Container().GetActiveSurface()).GetEffectList();
    const size_t before = effects.size();
    Run("SpawnParticles(10, 20, 1, '', 100, 100)");
    EXPECT_EQ(effects.size(), before) << "no file, no particles";
    Flow().SetActive(false);
    Run("SpawnParticles(10, 20, 1, 'particles/spark.lua', 100, 100)");
    EXPECT_EQ(effects.size(), before) << "inactive";
    Flow().SetActive(true);
    Run("SpawnParticles(10, 20, 1, 'particles/spark.lua', 100, 100)");
    // Asserted before back() is read, and the new effect is expected at the end of the list.
    ASSERT_EQ(effects.size(), before + 1);
    EXPECT_TRUE(dynamic_cast<ParticlesEffect*>(effects.back().get()));
}
