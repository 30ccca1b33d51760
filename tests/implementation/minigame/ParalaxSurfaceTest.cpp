// The parallax surface over a location whose area of its name is a parallax
// area: its layers from the surface table, the armed press and the pick
// passed to the area.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/ParalaxAreaItem.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/ParalaxLayer.h"
#include "engine/visualitem/VisualItemManager.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/ParalaxSurface.h"
#include "support/StubTexture.h"
#include "tests/implementation/minigame/MiniGameTestKit.h"

using namespace lantern_works;
using KS50::TPoint;
using KS50::TVec2;
using minigame_test::Lines;

namespace {

// The shore: a parallax area with one misplaced item on a still layer, or
// the same name as a clickable.
const char kShore[] =
    "{ { LogicalItems = {"
    "  { item = 'shore', items = { 'shell' }, states = { { state = 3500, paralax = true } } },"
    "  { item = 'shell', states = { { state = 1, sets = { { asset = 'shore_pr_shell', screen = 'shore' } } } "
    "} },"
    "} } }";
// The item carries the area's name, but its state has no paralax flag, so the surface finds no
// parallax area here and GetAreaItem() gives null. It also has no shell, so Shell() must not be
// used with this location.
const char kNotParalax[] =
    "{ { LogicalItems = {"
    "  { item = 'shore', states = { { state = 2000 } } },"
    "} } }";
// One still layer carrying the shell.
const char kLayers[] =
    "{ vertical_movement = 1000, foreground_layers = { { set = 'shore_pr_shell', own_speed = 0, tiled = "
    "false,"
    " random_offset = false } } }";

class ParalaxSurfaceTest : public minigame_test::MiniGameTest {
protected:
    void SetUp() override {
        MiniGameTest::SetUp();
        // The served script just hands over the global paralax_fixture. Make() therefore sets that
        // global before it builds the surface, which lets each test choose its own surface table.
        game_test::ServeFile("scripts/surfaces/paralax_surface.lua", "surface = paralax_fixture");
        Open();
    }
    void TearDown() override {
        // The surface goes first, while the window manager and the flow it was attached to still
        // exist.
        surface.reset();
        MiniGameTest::TearDown();
    }
    // The surface of the location's name, its surface table holding the
    // maps (none when empty), after the flow.
    ParalaxSurface& Make(const char* location, const std::string& maps) {
        Flow(location);
        // Empty maps leave the key out altogether, giving "paralax_fixture = {  }", which is a
        // different case from a paralax_maps table whose layer lists are empty.
        windowManager->GetScript()->DoLuaString(
            ("paralax_fixture = { " + (maps.empty() ? std::string() : "paralax_maps = " + maps) + " }")
                .c_str());
        surface = boost::make_shared<ParalaxSurface>("t/");
        surface->SetName("shore");
        surface->SetRectangle(KS50::TRect(0, 0, 1024, 768));
        // Picture() adds to the surface's item manager, so the surface must exist by now. The set
        // is put in before Initialize(), so a layer naming shore_pr_shell can find it.
        Picture("shore_pr_shell", TVec2(300, 300));
        surface->Initialize();
        PuzzleLogicalSequence::GetInstance()->GetCurrentBlock()->AttachAreas("shore", true, surface.get());
        return *surface;
    }
    // A set of one 20 x 20 picture at the point, hit wherever it covers.
    VisualItemSet* Picture(const char* name, const TVec2& at) {
        // The set is handed to the surface's manager below and is not deleted here. The returned
        // pointer is for moving or inspecting it while the surface lives.
        VisualItemSet* set = new VisualItemSet(name);
        VisualItem* item = new VisualItem();
        item->image.reset(new Image(boost::make_shared<StubTexture>(20, 20)));
        item->image->sourceRect = KS50::TRect(0, 0, 20, 20);
        item->image->baseScale = TVec2(1, 1);
        item->image->SetScale(TVec2(1, 1));
        item->image->alphaThreshold = 0;
        item->selectable = true;
        set->PutItem(item);
        // The position is not the left top corner: a picture placed at (300, 300) is hit by a
        // press at (295, 292).
        set->SetPosition(at);
        surface->GetVisualItemManager()->AddSet(set, nullptr);
        return set;
    }
    LogicalItem& Shell() { return *PuzzleLogicalSequence::GetInstance()->FindItem("shell"); }
    // Matches part of a line anywhere in the platform log, so a test clears the log first when
    // older lines could match.
    bool Logged(const std::string& line) {
        for (const std::string& each : TPlatformTestEnv::Log())
            if (each.find(line) != std::string::npos) return true;
        return false;
    }

    boost::shared_ptr<ParalaxSurface> surface;
};

TEST_F(ParalaxSurfaceTest, KindsOfTheSurface) {
    ParalaxSurface& shore = Make(kShore, "");
    for (int32_t kind : {19, 2, 1, 0}) EXPECT_TRUE(shore.IsKindOf(kind)) << kind;
    // 20 is a kind that the scrolling puzzle surface answers to; a plain parallax surface must not
    // pass for one.
    for (int32_t kind : {3, 20, 22}) EXPECT_FALSE(shore.IsKindOf(kind)) << kind;
}

TEST_F(ParalaxSurfaceTest, TablesWithoutLayersGiveNoLayers) {
    // The first case has no paralax_maps at all, the second has maps with empty lists. Both must
    // give a null layer list, not an empty one, and the calls below must cope with that null.
    for (const char* maps : {"", "{ background_layers = {}, foreground_layers = {} }"}) {
        ParalaxSurface& shore = Make(kShore, maps);
        EXPECT_EQ(nullptr, shore.GetLayers()) << maps;
        shore.Update();
        shore.RestartLayers();
        // The surface is released before the flow it is attached to is destroyed; the next Make()
        // then builds both anew.
        surface.reset();
        PuzzleLogicalSequence::Destroy();
    }
    ParalaxSurface& shore = Make(kShore, kLayers);
    ASSERT_NE(nullptr, shore.GetLayers());
    EXPECT_EQ(1u, shore.GetLayers()->size());
    EXPECT_EQ(4u, shore.GetLayers()->at(0).group);
}

TEST_F(ParalaxSurfaceTest, AnotherItemOfTheNameGivesAPlainPlayScreen) {
    ParalaxSurface& shore = Make(kNotParalax, kLayers);
    EXPECT_EQ(nullptr, shore.GetAreaItem());
    bool handled = false;
    // The shell's picture is at this point, yet without a parallax area the press is taken at once
    // and never armed: the press point keeps its idle value (-1, -1).
    shore.OnMouseDown(TPoint(300, 300), handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(TPoint(-1, -1), shore.GetPressPoint());
    // A location without the name cannot play it.
    surface.reset();
    PuzzleLogicalSequence::Destroy();
    EXPECT_EQ("Area shore not found for preparing paralax based gameplay",
              game_test::FatalMessageOf([&] { Make("{ { LogicalItems = {} } }", kLayers); }));
}

TEST_F(ParalaxSurfaceTest, APressStaysArmedUntilAnItemPassesUnderIt) {
    ParalaxSurface& shore = Make(kShore, kLayers);
    ASSERT_NE(nullptr, shore.GetAreaItem());
    ASSERT_EQ(1u, Shell().GetState());
    bool handled = false;
    // The shell covers the surroundings of (300, 300), so nothing lies under this press. It is
    // remembered for later updates and reported as not handled.
    shore.OnMouseDown(TPoint(500, 300), handled);
    EXPECT_FALSE(handled);
    EXPECT_EQ(TPoint(500, 300), shore.GetPressPoint());
    // Moves and releases change nothing.
    shore.OnMouseMove(TPoint(300, 300), handled);
    shore.OnMouseUp(TPoint(300, 300), handled);
    shore.Update();
    EXPECT_EQ(TPoint(500, 300), shore.GetPressPoint());
    EXPECT_EQ(1u, Shell().GetState());
    // The shell comes under the point: picked, and the press is spent.
    TPlatformTestEnv::Log().clear();
    // The layer's own speed is 0 and would never bring the shell here, so the test moves the set
    // by hand.
    surface->GetVisualItemManager()->GetSet("shore_pr_shell", false)->SetPosition(TVec2(500, 300));
    shore.Update();
    // State 3 is what a picked item ends in; it started in state 1. The pick comes from Update(),
    // not from the press itself.
    EXPECT_EQ(3u, Shell().GetState());
    EXPECT_EQ(-1, shore.GetPressPoint().x);
    EXPECT_TRUE(Logged("Clicked on shore_pr_shell"));
}

TEST_F(ParalaxSurfaceTest, OnlyTheTopmostSetIsPicked) {
    ParalaxSurface& shore = Make(kShore, kLayers);
    // A picture over the shell.
    Picture("shore_pr_rock", TVec2(300, 300));
    bool handled = false;
    shore.OnMouseDown(TPoint(300, 300), handled);
    // The rock was added later and covers the shell. It is no item of the area, so nothing is
    // picked, but the update still spends the press on it.
    shore.Update();
    EXPECT_EQ(1u, Shell().GetState());
    EXPECT_EQ(-1, shore.GetPressPoint().x) << "disarmed all the same";
    // Beside the rock the shell is on top.
    shore.OnMouseDown(TPoint(295, 292), handled);
    // The rock is 20 wide, so at x 330 it is well clear of the press at x 295, and the shell is
    // topmost there when the update looks.
    surface->GetVisualItemManager()->GetSet("shore_pr_rock", false)->SetPosition(TVec2(330, 300));
    shore.Update();
    EXPECT_EQ(3u, Shell().GetState());
}

TEST_F(ParalaxSurfaceTest, AWrapParksWideItemsAndTheSurfaceLetsGoOfItsArea) {
    ParalaxSurface& shore = Make(kShore, kLayers);
    ParalaxAreaItem* area = shore.GetAreaItem();
    ASSERT_NE(nullptr, area);
    EXPECT_EQ(1u, area->setEnteredEvent.size());
    // x 1100 is beyond the surface's right edge at 1024, so the shell is out of sight when its
    // layer wraps.
    surface->GetVisualItemManager()->GetSet("shore_pr_shell", false)->SetPosition(TVec2(1100, 300));
    shore.OnLayerWrapped("shore_pr_shell");
    EXPECT_EQ(3u, Shell().GetState());
    // The wrap took the shell to state 3 without a press, and the area counts it as sent away.
    EXPECT_EQ(1u, area->GetSentAway());
    shore.OnAreaSetEntered(nullptr);
    surface.reset();
    // The area belongs to the flow and outlives the surface. Its event must hold no handler of the
    // destroyed surface, or the next firing would call into freed memory.
    EXPECT_TRUE(area->setEnteredEvent.empty());
}

}  // namespace
