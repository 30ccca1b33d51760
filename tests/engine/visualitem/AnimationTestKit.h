#pragma once
// What the keyed animation tests share: driven time, the throwing fatal
// handler, a Lua state to write definition tables in, and teardown of the
// registry, the game state and the clocks they leave behind.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/lua/TLuaTable.h"
#include "core/lua/TScript.h"
#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "support/GameTestKit.h"

namespace game_test {

class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override { lantern_works::GetClockStack(); }
    void TearDown() override {
        lantern_works::AnimationRegistry::Destroy();
        lantern_works::GameState::Destroy();
        lantern_works::ClockStack::Destroy();
    }

    // The table the chunk evaluates to.
    std::unique_ptr<KS50::TLuaTable> Table(const std::string& chunk) {
        tables.DoLuaString(("t = " + chunk).c_str());
        return std::unique_ptr<KS50::TLuaTable>(tables.GetGlobalTable("t"));
    }
    // Waiting, paused, at progress 0.
    static lantern_works::Sequencer::Ptr Idle(uint32_t duration) {
        return lantern_works::MakeBasicSequencer(duration, 0, true, true);
    }
    static lantern_works::Sequencer::Ptr Running(uint32_t duration, uint32_t pause = 0, bool oneShot = true) {
        lantern_works::Sequencer::Ptr sequencer = lantern_works::MakeBasicSequencer(duration, pause, oneShot, true);
        sequencer->Start();
        return sequencer;
    }
    lantern_works::KeyedAnimation::Ptr FromTable(const std::string& chunk, const lantern_works::Sequencer::Ptr& s,
                                                 lantern_works::EffectList* effects = nullptr) {
        return lantern_works::MakeKeyedAnimationFromTable(*Table(chunk), s, effects);
    }
    // The value at a progress of a paused sequencer.
    static KS50::TVec3 ValueAt(lantern_works::KeyedAnimation& animation, float progress) {
        animation.GetSequencer()->SetProgress(progress);
        animation.Update(true);
        return animation.GetValue();
    }

    DrivenTime time;
    FatalErrorTrap trap;
    KS50::TScript tables;
};

}  // namespace game_test
