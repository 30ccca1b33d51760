/*
 * Runs animation, particle, flash and info window statements from Lua against one started room and
 * checks what they leave behind. The fixture starts the room and empties the record of calls, so a
 * test sees only its own. A test then reads back a Lua value, the number of effects on the room,
 * its shake frames or the recorded calls. The cases of a table share one room, so what one case
 * leaves is there for the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "SearchTestKit.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/Sequencer.h"

using namespace lantern_works;
using search_test::Lines;

namespace {

const char kRoom[] = "{ { LogicalItems = { { item = 'room', states = { { state = 3500 } } } } } }";

class EffectBindingsTest : public search_test::SearchTest {
protected:
    void SetUp() override {
        search_test::SearchTest::SetUp();
        roomSets = {"room_pr_key"};
        StartRoom(kRoom);
        Take();
    }
    // Two keys over a second, registered under the name.
    KeyedAnimation::Ptr Animation(const char* name) {
        KeyedAnimation::Key keys[2];
        keys[1].time = 1000;
        keys[1].x = 1;
        const KeyedAnimation::Ptr animation =
            MakeKeyedAnimation(keys, 2, MakeBasicSequencer(1000, 0, true, false), name);
        // The fixture holds a reference too, so an animation stays alive when the caller drops the
        // returned pointer.
        kept.push_back(animation);
        return animation;
    }
    size_t Effects() { return room->GetEffectList()->size(); }

    std::vector<KeyedAnimation::Ptr> kept;
};

TEST_F(EffectBindingsTest, AnimationStatesAndCommandsByName) {
    const KeyedAnimation::Ptr running = Animation("hud:running");
    const KeyedAnimation::Ptr stopped = Animation("hud:stopped");
    stopped->GetSequencer()->SkipToEnd();
    stopped->GetSequencer()->Pause();
    // 0 is the answer for a name with no animation, 1 for a running one and 3 for a paused one, as
    // the later pause of hud:running shows too.
    const struct {
        const char* name;
        const char* state;
    } cases[] = {{"hud:never", "0"}, {"", "0"}, {"hud:running", "1"}, {"hud:stopped", "3"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.state, Eval(std::string("GetAnimState('") + c.name + "')")) << c.name;
    // The commands are compared exactly.
    Run("HandleAnimation('hud:running', 'Pause')");
    EXPECT_EQ("1", Eval("GetAnimState('hud:running')"));
    Run("HandleAnimation('hud:running', 'pause')");
    EXPECT_EQ("3", Eval("GetAnimState('hud:running')"));
    Run("HandleAnimation('hud:running', 'resume')");
    EXPECT_EQ("1", Eval("GetAnimState('hud:running')"));
    // A command for an animation not loaded waits for it.
    Run("HandleAnimation('hud:later', 'pause')");
    // The pause was given before this animation existed; it takes effect once the animation is
    // made under that name.
    EXPECT_TRUE(Animation("hud:later")->GetSequencer()->IsPaused());
    Run("SetAnimationSpeed('hud:missing', 2)");
}

TEST_F(EffectBindingsTest, ParticlesNeedAFileASurfaceAndASet) {
    const struct {
        const char* statement;
        size_t added;
    } cases[] = {
        {"SpawnParticles(10, 20, 1, '', 100, 100)", 0},
        {"SpawnParticles(10, 20, 1, 'particles/trail.lua', 100, 100)", 1},
        {"SpawnParticlesOn('room_pr_key', 1, '', 100, 100)", 0},
        {"SpawnParticlesOn('room_pr_none', 1, 'particles/trail.lua', 100, 100)", 0},
        {"SpawnParticlesOn('room_pr_key', 0, 'particles/trail.lua', 100, 100)", 1},
        {"TransferParticles('room_pr_none', 100, 100, 1, 'room_pr_key', 1)", 0},
    };
    for (const auto& c : cases) {
        const size_t before = Effects();
        Run(c.statement);
        EXPECT_EQ(c.added, Effects() - before) << c.statement;
    }
    // With no active surface the active layer's form does nothing.
    Container().PopActiveType();
    const size_t before = Effects();
    // The same statement added one effect in the table above; the room is still there, only the
    // active surface is gone.
    Run("SpawnParticlesOn('room_pr_key', 0, 'particles/trail.lua', 100, 100)");
    EXPECT_EQ(before, Effects());
}

TEST_F(EffectBindingsTest, FlashAndShakeOnTheActiveSurface) {
    Run("FlashBang(300)");
    EXPECT_EQ(1u, Effects());
    EXPECT_EQ(50, room->GetShakeFrames());
    EXPECT_TRUE(Has("sound thunder"));
    Run("DebrisShake()");
    EXPECT_EQ(100, room->GetShakeFrames());
}

TEST_F(EffectBindingsTest, TheInfoWindowOpensOnceUnlessForced) {
    GameState& state = GameState::Instance();
    const uint32_t index = state.GetLocationIndex("island_museum_0");
    ASSERT_NE(0u, index);
    // Play is off at the start so that the check after the loop can show it was turned on again.
    room->SetPlayEnabled(false);
    const struct {
        const char* statement;
        Lines calls;
    } cases[] = {
        // Only on the named screen.
        {"ShowInfoWindow('island_museum_0', true, false, 'hall')", {}},
        {"ShowInfoWindow('island_museum_0', true, false, 'room')", {"info window island_museum_0"}},
        // Visited: the search's clock goes on instead.
        {"ShowInfoWindow('island_museum_0', true, false, '')", {"counter resumed"}},
        {"ShowInfoWindow('island_museum_0', false, true, '')", {"info window island_museum_0"}},
        {"ShowInfoWindow('nowhere', false, true, '')", {"counter resumed"}},
    };
    // The order matters: the first case opens nothing and so leaves the visit unused, the second
    // opens the window and marks the place visited, and the third gets the clock resumed for that
    // reason.
    for (const auto& c : cases) {
        Take();
        Run(c.statement);
        EXPECT_EQ(c.calls, Take()) << c.statement;
    }
    EXPECT_FALSE(state.IsFirstVisit(index));
    EXPECT_TRUE(room->IsPlayEnabled());
    EXPECT_EQ(1u, state.GetActiveTimer());
    // The same statement opened the window in the table; with this flag set it gives no call, not
    // even the resumed clock.
    searchHud.noMoreWindows = true;
    Run("ShowInfoWindow('island_museum_0', false, true, '')");
    EXPECT_EQ(Lines{}, Take());
}

}  // namespace
