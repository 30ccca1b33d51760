/*
 * Checks the HUD's item list at its limit of twelve and in its lookups, and the states one entry
 * accepts.
 */
#include <gtest/gtest.h>

#include <string>

#include "implementation/FontManager.h"
#include "implementation/surfaces/hud/HoContainer.h"
#include "support/GameTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

// The entries' text asks the font manager, which stays made: it goes after each test.
class HoContainerTest : public ::testing::Test {
protected:
    void TearDown() override { FontManager::Destroy(); }
};

TEST_F(HoContainerTest, TwelveEntriesAtMostFoundByName) {
    game_test::FatalErrorTrap trap;
    HoContainer list;
    for (int i = 1; i <= 12; ++i) list.AddEntry(("item" + std::to_string(i)).c_str());
    EXPECT_EQ(std::string("item3"), list.FindEntry("item3", false)->GetItemName().c_str());
    // The second argument says whether a missing name is acceptable: true gives null, false is
    // fatal. The fatal check asks for some message without fixing its text.
    EXPECT_EQ(nullptr, list.FindEntry("other", true));
    EXPECT_NE("(none)", FatalMessageOf([&] { list.FindEntry("other", false); }));
    EXPECT_EQ("HoContainer overflowed maximum limit of items 12 by item item13",
              FatalMessageOf([&] { list.AddEntry("item13"); }));
}

TEST_F(HoContainerTest, AnEntryShowsToFindFoundOrBlocked) {
    game_test::FatalErrorTrap trap;
    CollectEntry entry("key");
    // The order ends on 0, so the later check can show that the refused type 3 left the last valid
    // value in place.
    for (uint32_t type : {2u, 1u, 0u}) {
        entry.SetVisualizationType(type);
        EXPECT_EQ(type, entry.GetVisualizationType());
    }
    EXPECT_EQ("Unknown visualization type", FatalMessageOf([&] { entry.SetVisualizationType(3); }));
    EXPECT_EQ(0u, entry.GetVisualizationType());
    entry.SetCount(4);
    EXPECT_EQ(4u, entry.GetCount());
}

}  // namespace
