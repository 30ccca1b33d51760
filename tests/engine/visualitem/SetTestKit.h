#pragma once
// What the set, manager, pick and parallax tests share: the item fixture on a
// driven clock, with the font script served, constant animations, and the
// singletons the animations and texts touch released after each test.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameState.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/BasicSequencer.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/KeyedAnimation.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "engine/visualitem/VisualItemTestKit.h"
#include "implementation/FontManager.h"

namespace set_test {

class SetTest : public item_test::ItemTest {
protected:
    void SetUp() override {
        item_test::ItemTest::SetUp();
        game_test::ServeFile("fonts/scripts/font.lua",
                             game_test::ReadFixture(KS50_TEST_DIR "/../core/fixtures/font.lua"));
        lantern_works::GetClockStack();
    }
    void TearDown() override {
        for (lantern_works::VisualItemSet* set : owned) {
            set->DeleteItems();
            delete set;
        }
        owned.clear();
        lantern_works::AnimationRegistry::Destroy();
        lantern_works::GameState::Destroy();
        lantern_works::ClockStack::Destroy();
        lantern_works::FontManager::Destroy();
        item_test::ItemTest::TearDown();
    }

    // An item read from the Lua table; the caller places it.
    lantern_works::VisualItem* Item(const std::string& table) {
        lantern_works::VisualItem* item = new lantern_works::VisualItem();
        item->ReadFromTable(*Table(table), textures);
        return item;
    }
    // A set, deleted with its items after the test, holding one item per
    // table, each at the index its table gives.
    lantern_works::VisualItemSet* Set(const char* name, const std::vector<std::string>& items) {
        owned.push_back(new lantern_works::VisualItemSet(name));
        for (const std::string& table : items) owned.back()->PutItem(Item(table));
        return owned.back();
    }
    // Takes a set to delete after the test.
    lantern_works::VisualItemSet* Own(lantern_works::VisualItemSet* set) {
        owned.push_back(set);
        return set;
    }
    // An "Opaque" picture (64 x 32) whose top-left corner is at (x, y).
    static std::string Picture(int index, int x, int y) {
        return "{index = " + std::to_string(index) + ", selectable = true, image = {image = 'Opaque', x = " +
               std::to_string(x) + ", y = " + std::to_string(y) + "}}";
    }
    // Holds (x, y, z) whatever its sequencer does.
    static lantern_works::KeyedAnimation::Ptr Constant(float x, float y, float z = 0) {
        lantern_works::KeyedAnimation::Key key;
        key.x = x;
        key.y = y;
        key.z = z;
        return lantern_works::MakeKeyedAnimation(&key, 1, lantern_works::MakeBasicSequencer(1000, 0, true, true),
                                                 KS50::str());
    }

    game_test::DrivenTime time;
    std::vector<lantern_works::VisualItemSet*> owned;
};

}  // namespace set_test
