// The scene API's functions on visual item sets, the pointer and the clock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "SceneApiTestKit.h"
#include "engine/visualitem/DynamicTexture.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "support/StubTexture.h"

using namespace lantern_works;
using KS50::TRect;
using KS50::TVec2;

namespace {

// One logical item marked as the location and nothing more, so the sets that the cases name are
// ones they add themselves.
const char kSetsLocation[] =
    "{ { LogicalItems = { { item = 'scene', states = { { state = 3500 } }, location = true } } } }";

class VisualSetBindingsTest : public scene_api_test::SceneApiTest {
protected:
    void SetUp() override {
        scene_api_test::SceneApiTest::SetUp();
        Start(kSetsLocation);
        // The numbers expected below rest on this size. Half of 64 x 32 is 32 x 16, the distance
        // from a picture's corner to its centre.
        texture = MakeDynamicTextureInfo("pic", "", 64, 32, boost::make_shared<StubTexture>(64, 32));
    }
    // A set of the scene (layer 1) whose item 0 is a 64 x 32 picture with
    // its top-left corner at (x, y).
    VisualItemSet* Picture(const char* name, float x, float y) {
        // The image goes in after the manager already has the set. That works because Item hands
        // back the very object the manager took.
        VisualItem* item = Item(name);
        item->image.reset(new Image());
        item->image->Init(*texture, TVec2(x, y), nullptr, TVec2(1, 1));
        return scene->GetVisualItemManager()->GetSet(name, false);
    }
    // A set of the scene whose item 0 is hit in the region alone.
    VisualItemSet* Region(const char* name, const TRect& region) {
        Item(name)->hitTestRegion = region;
        return scene->GetVisualItemManager()->GetSet(name, false);
    }
    // The returned pointer is only borrowed: the manager owns the item, so a test must not delete
    // it. Sets are looked up by name afterwards, so each name should be used once within a test.
    VisualItem* Item(const char* name) {
        VisualItem* item = new VisualItem();
        VisualItemSet* set = new VisualItemSet(name);
        set->PutItem(item);
        // The manager takes the set and its items.
        scene->GetVisualItemManager()->AddSet(set, nullptr);
        return item;
    }

    boost::shared_ptr<DynamicTextureInfo> texture;
};

// The cases run in order on one scene, and SetUp is not repeated between them. Sets left by an
// earlier case are still there, which is why every case picks names of its own.
TEST_F(VisualSetBindingsTest, TheSetFunctionsEdgeCases) {
    const struct {
        const char* name;
        std::function<void()> run;
    } cases[] = {
        {"the centre of a missing set is the screen's",
         [&] {
             // The screen is 1024 x 768, so its centre is (512, 384).
             EXPECT_EQ(Eval("GetCenterX('nothing', 1)"), "512");
             EXPECT_EQ(Eval("GetCenterY('nothing', 1)"), "384");
             Picture("scene_pr_box", 100, 200);
             // The centre is the corner plus half the size: 100 + 32 = 132 across and 200 + 16 =
             // 216 down.
             EXPECT_EQ(Eval("GetCenterX('scene_pr_box', 1)"), "132");
             EXPECT_EQ(Eval("GetCenterY('scene_pr_box', 1)"), "216");
             // The picture is on layer 1, so asking on layer 0 finds no such set and gives the
             // screen's centre again.
             EXPECT_EQ(Eval("GetCenterX('scene_pr_box', 0)"), "512");
         }},
        {"a point past the screen misses without a look at the set",
         [&] {
             // The region reaches past the 1024 x 768 screen on purpose. The first two points lie
             // inside it, so only the screen's bounds can turn them down: 1025 is past the width
             // in one, 769 past the height in the other.
             VisualItemSet* edge = Region("scene_rg_edge", TRect(1000, 700, 1100, 800));
             edge->SetEnabled(false);
             EXPECT_EQ(Eval("IsPointOnItem('scene_rg_edge', 1, 1025, 750)"), "false");
             EXPECT_EQ(Eval("IsPointOnItem('scene_rg_edge', 1, 1010, 769)"), "false");
             // The edges themselves pass; a disabled set is hit all the same.
             EXPECT_EQ(Eval("IsPointOnItem('scene_rg_edge', 1, 1024, 768)"), "true");
             // On the screen but left of the region's edge at 1000, so this miss comes from the
             // region itself.
             EXPECT_EQ(Eval("IsPointOnItem('scene_rg_edge', 1, 990, 750)"), "false");
         }},
        {"a clipping rectangle the wrong way round changes nothing",
         [&] {
             VisualItem* item = Picture("scene_pr_clip", 0, 0)->GetItem(0);
             // The left side 50 is greater than the right side 10. The call is dropped whole, so
             // the item does not even become clipped.
             Run("SetClippingRectangle('scene_pr_clip', 1, 50, 0, 10, 100)");
             EXPECT_FALSE(item->clipping);
             // The right side 5000 is cut to the screen's width of 1024, while 700 is within the
             // height of 768 and stays.
             Run("SetClippingRectangle('scene_pr_clip', 1, 10, 20, 5000, 700)");
             EXPECT_TRUE(item->clipping);
             EXPECT_EQ(item->clipRect, TRect(10, 20, 1024, 700));
         }},
        {"pictures that share an edge are over each other",
         [&] {
             // The left picture covers 0 to 64 across and the right one begins at 64, so they
             // touch without overlapping. The far one leaves a gap from 64 to 200.
             Picture("scene_pr_left", 0, 0);
             Picture("scene_pr_right", 64, 0);
             Picture("scene_pr_far", 200, 0);
             EXPECT_EQ(Eval("IsItemOverItem('scene_pr_left', 'scene_pr_right')"), "true");
             EXPECT_EQ(Eval("IsItemOverItem('scene_pr_right', 'scene_pr_left')"), "true");
             EXPECT_EQ(Eval("IsItemOverItem('scene_pr_left', 'scene_pr_far')"), "false");
             EXPECT_EQ(Eval("IsItemOverItem('scene_pr_left', 'nothing')"), "false");
         }},
        {"a position without its layer reads layer 0 and does nothing",
         [&] {
             VisualItemSet* set = Picture("scene_pr_moved", 0, 0);
             // Without the last argument the layer reads as 0, where this set is not found. It
             // keeps its place: the centre (32, 16) of a picture put at (0, 0).
             Run("ChangeXYPosition('scene_pr_moved', 300, 200)");
             EXPECT_EQ(set->GetCurrentImage()->GetPosition(false), TVec2(32, 16));
             Run("ChangeXYPosition('scene_pr_moved', 300, 200, 1)");
             EXPECT_EQ(set->GetCurrentImage()->GetPosition(false), TVec2(300, 200));
             // A shift is added to the present centre: 300 + 5 and 200 - 5.
             Run("ShiftVS('scene_pr_moved', 1, 5, -5)");
             EXPECT_EQ(set->GetCurrentImage()->GetPosition(false), TVec2(305, 195));
         }},
        {"a set is enabled and read back; a missing one reads 0",
         [&] {
             VisualItemSet* set = Picture("scene_pr_shown", 0, 0);
             // Both calls are in one chunk, so naming a missing set must not stop the script.
             Run("SetVSEnabled('scene_pr_shown', 1, 0) SetVSEnabled('nothing', 1, 1)");
             EXPECT_FALSE(set->IsEnabled());
             EXPECT_EQ(Eval("GetVSState('scene_pr_shown', 1)"), "0");
             // Any number but 0 enables, and the state reads back as 1 and not as the 7 that was
             // passed.
             Run("SetVSEnabled('scene_pr_shown', 1, 7)");
             EXPECT_EQ(Eval("GetVSState('scene_pr_shown', 1)"), "1");
             EXPECT_EQ(Eval("GetVSState('nothing', 1)"), "0");
             EXPECT_EQ(Eval("OnActiveSurface('scene_pr_shown')"), "true");
             EXPECT_EQ(Eval("OnActiveSurface('nothing')"), "false");
         }},
        {"a set with neither picture nor text keeps its movements",
         [&] {
             Item("scene_pr_empty");
             VisualItemSet* set = scene->GetVisualItemManager()->GetSet("scene_pr_empty", false);
             // Freezing would have added a holding animation.
             Run("CreateUniqueMovementTo('scene_pr_empty', 10, 10, 100) DoClearMovements('scene_pr_empty')");
             EXPECT_TRUE(set->GetAnimations(AnimationType::atPosition).empty());
         }},
        {"a movement starts from where the set was frozen",
         [&] {
             VisualItemSet* set = Picture("scene_pr_glide", 100, 100);
             // Freezing adds one position animation that holds the set at its present place, and
             // the glide is added on top of it.
             Run("CreateUniqueMovementTo('scene_pr_glide', 300, 116, 1000)");
             // The frozen place and the glide.
             ASSERT_EQ(set->GetAnimations(AnimationType::atPosition).size(), 2u);
             // Clearing takes the glide away but does not leave the list empty: one position
             // animation remains to hold the set.
             Run("DoClearMovements('scene_pr_glide')");
             EXPECT_EQ(set->GetAnimations(AnimationType::atPosition).size(), 1u);
         }},
        {"a synced set is held where the other stands",
         [&] {
             Picture("scene_pr_anchor", 200, 100);
             VisualItemSet* follower = Picture("scene_pr_follower", 0, 0);
             Run("SyncVS('scene_pr_anchor', 'scene_pr_follower', 1)");
             ASSERT_EQ(follower->GetAnimations(AnimationType::atPosition).size(), 1u);
             // Nothing is expected afterwards; the call only has to get through with no follower
             // to hold.
             Run("SyncVS('scene_pr_anchor', 'nothing', 1)");
         }},
    };
    // The trace puts the case's name into a failure. A failed ASSERT returns from its own lambda
    // only, so the later cases still run.
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        each.run();
    }
}

TEST_F(VisualSetBindingsTest, ThePointerAndTheClock) {
    EXPECT_EQ(Eval("IsMouseHeld()"), "false");
    // The holding time counts from this call on the driven clock, which stands still until NowUs
    // is moved.
    Helper().SetMouseHeld(true);
    EXPECT_EQ(Eval("IsMouseHeld()"), "true");
    // The press is read now: no time has passed.
    EXPECT_EQ(Eval("GetMouseHoldingTime()"), "0");
    // The clock is in microseconds, so this is 500 ms, far more than the limit of 30 checked next.
    game_test::NowUs() += 500000;
    // Held at 30 however long it was.
    EXPECT_EQ(Eval("GetMouseHoldingTime() <= 30"), "true");
    EXPECT_EQ(Eval("GetActualTime() >= 0"), "true");
    // Without a game cursor.
    EXPECT_EQ(Eval("GetMousePositionX()"), "0");
    EXPECT_EQ(Eval("CurrentCursor()"), "");
}

}  // namespace
