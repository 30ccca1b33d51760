/*
 * Checks the loading, sharing and teardown of the assets that outlive single screens: the named
 * item managers, the cursor, the location's logical sequence and the sounds. Most cases run on the
 * small fixture script that the base class serves, and the last one swaps in the sample's own
 * scripts. The first call of GetPersistentManagers runs the script and later calls return the same
 * map, until DestroyPersistentAssets takes everything down. A script therefore has to be served
 * before that first call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/lua/TScript.h"
#include "engine/core/ExtendedSoundManager.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "implementation/EntryHooks.h"
#include "implementation/FontManager.h"
#include "implementation/PersistentTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;

namespace {

// Notes at the icon store's release what the teardown has already done.
struct TeardownWatch : EntryHooks {
    // Called from within DestroyPersistentAssets, so the four lines show the state halfway through
    // the teardown. Peek, HasInstance and the others are asked because the check must not create
    // what it looks for.
    void DestroyIconStore() override {
        seen.push_back(std::string("cursor ") + (Cursor::Peek() ? "alive" : "gone"));
        seen.push_back(std::string("sequence ") + (PuzzleLogicalSequence::HasInstance() ? "alive" : "gone"));
        seen.push_back(std::string("sounds ") + (ExtendedSoundManager::Instance() ? "alive" : "gone"));
        seen.push_back(std::string("managers ") + (ArePersistentAssetsLoaded() ? "alive" : "gone"));
    }
    std::vector<std::string> seen;
};

class PersistentAssetsTest : public persistent_test::PersistentTest {
protected:
    // The hooks are taken out first: the base teardown destroys the assets again, and a
    // TeardownWatch local to the test body no longer exists by then.
    void TearDown() override {
        InstallEntryHooks(nullptr);
        persistent_test::PersistentTest::TearDown();
    }
    // How often the script has run, from a global that the fixture script counts up: 0 when the
    // global is not set, -1 when there is no table of globals.
    double Runs() {
        std::unique_ptr<KS50::TLuaTable> globals(windowManager->GetScript()->GetGlobalTable("_G"));
        return globals ? globals->GetNumber("persistent_runs", 0) : -1;
    }
};

TEST_F(PersistentAssetsTest, ManagerMapEntriesAndOneLoad) {
    PersistentManagerMap& managers = GetPersistentManagers();
    const struct {
        const char* name;
        const char* set;  // one set it holds, or "" for an empty manager
    } rows[] = {{"shared", "shared_pr_star"}, {"empty", ""}, {"", ""}, {"twice", "second_pr_b"}};
    ASSERT_EQ(4u, managers.size());
    for (const auto& row : rows) {
        ASSERT_EQ(1u, managers.count(row.name)) << row.name;
        const VisualItemManager* manager = managers[row.name];
        // An empty string in the row means that the manager must exist but hold no sets.
        if (*row.set)
            EXPECT_NE(nullptr, manager->GetSet(row.set, true)) << row.name;
        else
            EXPECT_TRUE(manager->GetSetMap().empty()) << row.name;
    }
    // The later "twice" replaced the first.
    EXPECT_EQ(nullptr, managers["twice"]->GetSet("first_pr_a", true));
    // The second call gives the same map without running the script again, so the run count stays
    // 1.
    EXPECT_EQ(&managers, &GetPersistentManagers());
    EXPECT_EQ(1, Runs());
    EXPECT_NE(nullptr, ExtendedSoundManager::Instance());
}

TEST_F(PersistentAssetsTest, ReferenceItemsCloneFromTheLoadedMap) {
    std::unique_ptr<KS50::TLuaTable> definition(
        Table("{ Items = { { name = 'copy', reference = { manager = 'shared', set = 'shared_pr_star', x = 5, "
              "y = 6 } } } }"));
    VisualItemManager screen;
    // The definition has no textures of its own. The image comes from the manager named 'shared',
    // which LoadItems reaches through the source installed in SetUp.
    screen.LoadItems(*definition, "", -1, false);
    VisualItemSet* copy = screen.GetSet("copy", false);
    ASSERT_EQ(1u, copy->GetSize());
    ASSERT_TRUE(copy->GetItem(0)->image);
    // 16 x 16 is the size the fixture gives "pics/star.png", so the copy carries the original's
    // picture.
    EXPECT_EQ(KS50::TPoint(16, 16), copy->GetItem(0)->image->GetSize());
}

TEST_F(PersistentAssetsTest, ScriptFailures) {
    // Each script fails one stage later than the one before: it does not parse, it runs without
    // defining the table, or its map holds a plain string where an entry belongs.
    const struct {
        const char* script;
        const char* message;
    } rows[] = {
        {"this is not Lua", "Can not execute persistent script"},
        {"Other = {}", "Can not find \"PersistentAssets\" in scripts/persistents.lua"},
        {"PersistentAssets = { ManagerMap = { 'shared' } }", "Malformed entry within ManagerMap table"},
    };
    for (const auto& row : rows) {
        game_test::ServeFile("scripts/persistents.lua", row.script);
        EXPECT_EQ(row.message, FatalMessageOf([] { GetPersistentManagers(); })) << row.script;
        // Drops whatever the failed load left behind, so that the next row reads its own script.
        DestroyPersistentAssets();
    }
}

TEST_F(PersistentAssetsTest, TeardownOrder) {
    TeardownWatch watch;
    InstallEntryHooks(&watch);
    GetPersistentManagers();
    FontManager::Instance();
    DestroyPersistentAssets();
    // When the icon store goes, the cursor, the sequence and the sounds are already destroyed, but
    // the managers still stand; they go after it.
    EXPECT_EQ((std::vector<std::string>{"cursor gone", "sequence gone", "sounds gone", "managers alive"}),
              watch.seen);
    EXPECT_FALSE(ArePersistentAssetsLoaded());
    // Nothing left to tear down a second time.
    DestroyPersistentAssets();
    // Each call of the hook adds four lines, so a size still at 4 means it was not called again.
    EXPECT_EQ(4u, watch.seen.size());
}

TEST_F(PersistentAssetsTest, SampleDefinitions) {
    // Replaces the fixture script served in SetUp. This has to happen before GetPersistentManagers
    // below, which reads it.
    game_test::ServeFile("scripts/persistents.lua", surface_test::DataFile("scripts/persistents.lua"));
    game_test::ServeFile("scripts/locations.lua", surface_test::DataFile("scripts/locations.lua"));
    // The inventory icons' bag, polaroid, holder and badge.
    Picture("icons/images/aux_bag.png", 64, 64);
    Picture("icons/images/aux_polaroid.png", 64, 76);
    Picture("icons/images/aux_holder.png", 48, 48);
    Picture("icons/images/aux_inventorycounter.png", 72, 29);
    Picture("icons/images/aux_jbshard.png", 32, 32);
    // The cursor's tooltip ground and its edge.
    Picture("cursors/tooltip_ground.png", 8, 8);
    Picture("cursors/tooltip_edge.png", 4, 4);
    PersistentManagerMap& managers = GetPersistentManagers();
    ASSERT_EQ(1u, managers.count("auxilary"));
    for (const char* set : {"auxilary_pr_bag", "auxilary_rg_bagarea", "auxilary_pr_bagholder",
                            "auxilary_pr_polaroid", "auxilary_rg_polaroidarea", "auxilary_pr_polaroidholder",
                            "auxilary_pr_inventorycounter", "aux_pr_jbshard"})
        EXPECT_TRUE(managers["auxilary"]->GetSet(set, true)) << set;
    // The sample location: one block, current and restoring until the flow
    // starts, with an area for each sample screen.
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    ASSERT_NE(nullptr, sequence);
    // Asserted, not just expected, because the loop below goes through the current block.
    ASSERT_EQ(1u, sequence->GetBlocks().size());
    EXPECT_EQ(0u, sequence->GetCurrentBlockIndex());
    EXPECT_TRUE(sequence->IsRestoringState());
    const struct {
        const char* area;
        unsigned state;
    } areas[] = {{"menu", 3500}, {"sample_hall", 3500}, {"sample_room", 3500}, {"sample_zoom", 3501}};
    // Both lookups must lead to the same object: the block finds the area among its own, the
    // sequence by item name.
    for (const auto& row : areas) {
        LogicalAreaItem* area = sequence->GetCurrentBlock()->FindArea(row.area);
        ASSERT_NE(nullptr, area) << row.area;
        EXPECT_EQ(row.state, area->GetState()) << row.area;
        EXPECT_EQ(area, sequence->FindItem(row.area)) << row.area;
    }
    Cursor& cursor = *Cursor::Instance();
    EXPECT_EQ("default", std::string(cursor.GetCursorClassName().c_str()));
    // The default cursor has no "look" mark, so setting it is refused; further down the hand
    // accepts the same name.
    EXPECT_FALSE(cursor.SetSecondaryCursor("look", false));
    // The arrow carries the marks of the scene's objects.
    for (const char* secondary : {"board", "zoomin", "flavourspot", "door", "use", "hotspot"})
        EXPECT_TRUE(cursor.SetSecondaryCursor(secondary, false)) << secondary;
    // And the jewel board's armed bonus, named like its HUD button.
    for (const char* secondary : {"jbbonus1", "jbbonus2", "jbbonus3", "jbbonus4", "jbbonus5", "jbbonus6"})
        EXPECT_TRUE(cursor.SetSecondaryCursor(secondary, false)) << secondary;
    ASSERT_TRUE(cursor.SetCursor("hand", false));
    // The hand's one-shot grow plays first.
    EXPECT_TRUE(cursor.IsSwitching());
    // 30 steps of 10 move the driven clock by 300, enough for the one-shot to end and the switch
    // to finish.
    for (int frame = 0; frame < 30; ++frame) {
        Advance(10);
        cursor.OnTimer();
    }
    EXPECT_FALSE(cursor.IsSwitching());
    EXPECT_EQ("hand", std::string(cursor.GetCursorClassName().c_str()));
    EXPECT_TRUE(cursor.SetSecondaryCursor("look", false));
    // The hand's hotspot is its fingertip, the middle of the top edge.
    EXPECT_FLOAT_EQ(0, cursor.GetClassOffset().x);
    // The offset counts from the picture's centre: the hand is 32 pixels high, so its top edge
    // lies 16 above.
    EXPECT_FLOAT_EQ(-16, cursor.GetClassOffset().y);
}

}  // namespace
