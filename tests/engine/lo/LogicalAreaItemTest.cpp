/*
 * Checks how an area item passes clicks, pointer movement, attaching and entering on to the items
 * it lists. The fixture loads one location with the areas hall, zoom and button_menu, whose
 * sub-items are recorders, so a test reads what was forwarded from a shared call list. Control
 * goes from the block or the area to the sub-items' components and on to the surface's activity
 * registry, while Lua callbacks count the entries in globals. The call list is static, so it is
 * cleared before the calls of a step are compared.
 */
#include <gtest/gtest.h>

#include "tests/engine/lo/LoTestKit.h"

using namespace lantern_works;
using lo_test::Lines;
using lo_test::RecordingItem;
using lo_test::Registration;

namespace {

class LogicalAreaItemTest : public lo_test::LoTest {
protected:
    void SetUp() override {
        // The base puts the recorders in place for kinds 2000 and 5, so it must run before the
        // location builds lamp, chest and lid.
        lo_test::LoTest::SetUp();
        Location(
            "{ { LogicalItems = {"
            "  { item = 'hall', items = { 'lamp', 'chest' }, states = { { state = 3500 }, { state = 3600 },"
            "    { state = 3502 }, { state = 3700 } }, lua_callback_on_enter = 'entered = (entered or 0) + "
            "1' },"
            "  { item = 'zoom', items = { 'lid' }, states = { { state = 3501 } },"
            "    lua_callback_on_enter = 'zoomed = (zoomed or 0) + 1' },"
            "  { item = 'button_menu', items = { 'lamp' }, states = { { state = 3500 } } },"
            "  { item = 'lamp', states = { { state = 2000, sets = { { asset = 'hall_pr_lamp', screen = "
            "'hall' } } } } },"
            "  { item = 'chest', states = { { state = 5 } } },"
            "  { item = 'lid', states = { { state = 2000, sets = { { asset = 'zoom_pr_lid', screen = 'zoom' "
            "} } } } },"
            "} } }");
        sequence = PuzzleLogicalSequence::GetInstance();
        sequence->GetCurrentBlock()->ResetItems();
        block = sequence->GetCurrentBlock();
        hall = block->FindArea("hall");
        // Whatever the items noted while they were built and reset is dropped here, so the tests
        // start from an empty list.
        RecordingItem::Calls().clear();
    }

    PuzzleLogicalSequence* sequence = nullptr;
    PuzzleLogicalBlock* block = nullptr;
    LogicalAreaItem* hall = nullptr;
};

TEST_F(LogicalAreaItemTest, EveryClickableSubItemIsAskedUnlessTheAreaIsComplete) {
    // The hall lists 3500, 3600, 3502 and 3700: 3700 lies outside the range and 3600 beats 3502,
    // so neither the first nor the last listed state wins.
    EXPECT_EQ(3600u, hall->GetState()) << "the largest state from 3500 to 3600";
    EXPECT_TRUE(hall->IsKindOf(3500));
    EXPECT_FALSE(hall->IsKindOf(2000));
    Recording("lamp")->takesClicks = true;
    const struct {
        const char* area;
        bool complete;
        bool taken;
        Lines calls;
    } cases[] = {
        // Every one is asked, also after the lamp took it.
        {"hall", false, true, {"lamp:click", "chest:click"}},
        {"hall", true, false, {}},
        {"button_menu", true, true, {"lamp:click"}},
    };
    for (const auto& c : cases) {
        LogicalAreaItem* area = block->FindArea(c.area);
        // Completion silences the hall but not button_menu, which still forwards its click to the
        // lamp while complete.
        area->SetComplete(c.complete);
        RecordingItem::Calls().clear();
        EXPECT_EQ(c.taken, area->OnClick(nullptr, false)) << c.area << c.complete;
        EXPECT_EQ(c.calls, RecordingItem::Calls()) << c.area << c.complete;
    }
}

TEST_F(LogicalAreaItemTest, EnteringWaitsForTheScreen) {
    boost::shared_ptr<GameplaySurface> surface =
        lo_test::MakeSurface<GameplaySurface>("hall", {"hall_pr_lamp"});
    lo_test::WindowOfSurfaces window({surface});
    RecordingItem& lamp = *Recording("lamp");
    // Asked for before a screen is attached, so the request is only stored; it reaches the surface
    // once the area activates its components.
    lamp.GetComponent(2000)->SetClickRegistration(true);
    hall->OnEnter();
    EXPECT_EQ(GameplaySurface::kNotRequested, surface->GetStartPhase());
    EXPECT_TRUE(hall->IsEnterPending());
    // GlobalNumber answers -1 for a global that was never set, so the callback has not run at all.
    EXPECT_EQ(-1, GlobalNumber("entered"));
    // Another screen attached is not this area's.
    block->AttachAreas("room", true, surface.get());
    EXPECT_EQ(-1, GlobalNumber("entered"));
    block->AttachAreas("hall", true, surface.get());
    EXPECT_TRUE(hall->IsActive());
    EXPECT_FALSE(hall->IsEnterPending());
    EXPECT_EQ(1, GlobalNumber("entered"));
    EXPECT_EQ(GameplaySurface::kRequested, surface->GetStartPhase()) << "the screen's play is asked to start";
    VisualItemSet* set = surface->GetVisualItemManager()->GetSet("hall_pr_lamp", false);
    EXPECT_EQ(set, lamp.GetComponent(2000)->FindVisualSet(true)) << "the sub-items are bound with the area";
    // Hit test 0, activity 2 and one request counted: just the click registration stored above.
    EXPECT_EQ((std::vector<int>{0, 2, 1}), Registration(*surface, set)) << "and their components activated";
    // Entering while attached runs at once.
    block->EnterMainArea("hall");
    EXPECT_EQ(2, GlobalNumber("entered"));
    EXPECT_EQ(hall, block->GetMainArea());
    block->AttachAreas("hall", false, nullptr);
    EXPECT_FALSE(hall->IsActive());
    EXPECT_EQ(nullptr, lamp.GetComponent(2000)->FindVisualSet(true));
}

TEST_F(LogicalAreaItemTest, AZoominAreaActivatesItsItemsAndRunsItsCallback) {
    boost::shared_ptr<VisualItemSurface> surface = lo_test::MakeSurface("zoom", {"zoom_pr_lid"});
    lo_test::WindowOfSurfaces window({surface});
    RecordingItem& lid = *Recording("lid");
    // The lid is attached directly, not through the block's areas. It is bound but not yet
    // activated, so the registry stays empty until the zoom-in area is entered.
    lid.AttachComponents("zoom", true, surface.get());
    lid.GetComponent(2000)->SetClickRegistration(true);
    VisualItemSet* set = surface->GetVisualItemManager()->GetSet("zoom_pr_lid", false);
    EXPECT_EQ(std::vector<int>{}, Registration(*surface, set));
    block->EnterZoominArea("zoom");
    EXPECT_EQ((std::vector<int>{0, 2, 1}), Registration(*surface, set));
    EXPECT_EQ(1, GlobalNumber("zoomed"));
}

TEST_F(LogicalAreaItemTest, QuestionsAboutTheSubItems) {
    RecordingItem& lamp = *Recording("lamp");
    EXPECT_TRUE(hall->ContainsItem(&lamp));
    EXPECT_FALSE(hall->ContainsItem(Recording("lid")));
    // The chest is listed with state 5, while the zoom's only sub-item, the lid, has 2000.
    EXPECT_TRUE(hall->HasSubItemInState5());
    EXPECT_FALSE(block->FindArea("zoom")->HasSubItemInState5());
    boost::shared_ptr<VisualItemSurface> surface = lo_test::MakeSurface("hall", {"hall_pr_lamp"});
    lamp.AttachComponents("hall", true, surface.get());
    VisualItemSet* set = lamp.GetComponent(2000)->FindVisualSet(true);
    // Only the lamp is bound, so the answer turns on who asks: true for the chest, false for the
    // lamp.
    EXPECT_TRUE(hall->AnotherItemOwnsSet(Recording("chest"), set, false));
    EXPECT_FALSE(hall->AnotherItemOwnsSet(&lamp, set, true)) << "the item itself does not count";
    // Pointer movement reaches every sub-item.
    RecordingItem::Calls().clear();
    EXPECT_TRUE(hall->OnMouseOver(set));
    EXPECT_TRUE(hall->OnMouseLeave(set));
    EXPECT_EQ((Lines{"lamp:over", "chest:over", "lamp:leave", "chest:leave"}), RecordingItem::Calls());
    // Applying commits the state and clears the completion.
    hall->SetComplete(true);
    // Completion is set just before, so that its clearing can be told from never having been
    // complete.
    hall->ApplyState();
    EXPECT_FALSE(hall->IsComplete());
    EXPECT_EQ(3600u, hall->GetCommittedState());
    EXPECT_TRUE(hall->IsDone());
}

}  // namespace
