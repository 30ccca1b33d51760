// The parallax area: feeding misplaced items into view, parking those the
// layers carry away, the counter and the refill, on the scene kit with
// pictures placed where each case needs them.
#include <boost/make_shared.hpp>
#include <string>

#include "SceneObjectsKit.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/ParalaxAreaItem.h"
#include "engine/visualitem/Image.h"
#include "support/StubTexture.h"
#include "tests/implementation/minigame/MiniGameFakes.h"

using namespace lantern_works;
using KS50::TVec2;
using scene_objects_test::Lines;

namespace {

// The area "scene" over misplaced items m1..mN and one clickable.
std::string Location(int misplaced) {
    // One loop fills both strings: the area's list of names, where 'c1' follows the last comma,
    // and the definitions of the items themselves.
    std::string items;
    std::string entries;
    for (int i = 1; i <= misplaced; ++i) {
        const std::string name = "m" + std::to_string(i);
        items += "'" + name + "', ";
        entries += "{ item = '" + name + "', states = { { state = 1, sets = { { asset = 'scene_pr_" + name +
                   "', screen = 'scene' } } } } },";
    }
    return "{ { LogicalItems = {"
           "  { item = 'scene', items = { " +
           items +
           "'c1' }, states = { { state = 3500, paralax = true } } },"
           "  { item = 'c1', states = { { state = 2000, sets = { { asset = 'scene_pr_c1', screen = 'scene' } "
           "} } } }," +
           entries + "} } }";
}

// These names must match the assets that Location writes, or the items find no sets in the scene.
Lines SetNames(int misplaced) {
    Lines names{"scene_pr_c1"};
    for (int i = 1; i <= misplaced; ++i) names.push_back("scene_pr_m" + std::to_string(i));
    return names;
}

class ParalaxAreaItemTest : public scene_objects_test::SceneObjectsTest {
protected:
    // Starts the location and subscribes to the new area's events. It has to run again for each
    // case of a table, since the area goes with its sequence.
    ParalaxAreaItem& Area(int misplaced) {
        // The cases of a table share the scene: only the sets it lacks are added.
        Lines missing;
        for (const std::string& name : SetNames(misplaced))
            if (!scene->GetVisualItemManager()->GetSet(name.c_str(), true)) missing.push_back(name);
        Play(Location(misplaced), missing);
        ParalaxAreaItem* area = Item<ParalaxAreaItem>("scene");
        EXPECT_NE(nullptr, area);
        Subscribe(area->setEnteredEvent, new ParametricHandler<ParalaxAreaItemTest, VisualItemSet*>(
                                             this, &ParalaxAreaItemTest::OnEntered));
        Subscribe(area->refilledEvent,
                  new SimpleHandler<ParalaxAreaItemTest>(this, &ParalaxAreaItemTest::OnRefilled));
        // Drops what the start logged, so a test sees just the lines it causes itself.
        log.clear();
        return *area;
    }
    void OnEntered(VisualItemSet* set) {
        log.push_back(std::string("entered ") + (set ? set->GetName().c_str() : "none"));
    }
    void OnRefilled() { log.push_back("refilled"); }
    // An 8 x 8 picture centred at the point.
    void Picture(const std::string& set, const TVec2& at) {
        VisualItem* item = new VisualItem();
        item->image.reset(new Image(boost::make_shared<StubTexture>(8, 8)));
        item->image->sourceRect = KS50::TRect(0, 0, 8, 8);
        item->image->baseScale = TVec2(1, 1);
        item->image->SetScale(TVec2(1, 1));
        Set(set.c_str())->PutItem(item);
        Set(set.c_str())->SetPosition(at);
        // Remembered so that the pictures can be deleted again between cases and in TearDown; the
        // sets themselves stay in the scene.
        pictured.push_back(Set(set.c_str()));
    }
    LogicalItem& M(int i) { return *Item(("m" + std::to_string(i)).c_str()); }
    void TearDown() override {
        for (VisualItemSet* set : pictured) set->DeleteItems();
        scene_objects_test::SceneObjectsTest::TearDown();
    }
    // The main layer becomes a scrolling puzzle holding the scene's sets.
    boost::shared_ptr<minigame_test::FakeScrollingPuzzle> ScrollingPuzzle() {
        // The fake gets the test's own log, so its lines stand in order with those of the area's
        // events.
        const auto puzzle = boost::make_shared<minigame_test::FakeScrollingPuzzle>("puzzle/", &log);
        puzzle->SetName("puzzle");
        // The fixture keeps its own pointer to the scene, so the scene outlives this and can be
        // added back later.
        Container().Clear();
        puzzle->SetContainerType(ContainerSurfaceType::kScene);
        Container().AddSurface(puzzle);
        return puzzle;
    }
    std::vector<VisualItemSet*> pictured;
};

TEST_F(ParalaxAreaItemTest, PopulateShowsTheFirstFiveOnScreen) {
    ParalaxAreaItem& area = Area(6);
    // The six stand at x = 100 to 600, all in view, so it is the limit of five and not the place
    // that keeps m6 waiting.
    for (int i = 1; i <= 6; ++i) Picture("scene_pr_m" + std::to_string(i), TVec2(100.0f * i, 300));
    area.Populate();
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(1u, M(i).GetState()) << i;
    EXPECT_EQ(6u, M(6).GetState());
    EXPECT_EQ(6u, area.GetSeen());
    EXPECT_EQ(5u, area.GetShown());
    // The clickable shows, and its set takes no pick off the layer.
    EXPECT_EQ(2000u, Item("c1")->GetState());
    EXPECT_FALSE(Set("scene_pr_c1")->IsSelectable());
    // Five in view: nothing is fed.
    Set("scene_pr_m6")->SetPosition(TVec2(900, 300));
    // From x = 900 an item can be fed, as the next test shows, so m6 is held back here by the five
    // already in view.
    EXPECT_FALSE(area.CheckCompletion());
    EXPECT_EQ(6u, M(6).GetState());
}

TEST_F(ParalaxAreaItemTest, FeedingTakesItemsAtTheEdges) {
    // At 900 an item enters and is announced through setEnteredEvent; at -20 it enters without an
    // announcement. Neither 600, in the middle of the view, nor 1030, too far out, is taken.
    const struct {
        float x;
        bool enters;
        bool announced;
    } cases[] = {{900, true, true}, {600, false, false}, {-20, true, false}, {1030, false, false}};
    for (const auto& c : cases) {
        ParalaxAreaItem& area = Area(1);
        Picture("scene_pr_m1", TVec2(c.x, 300));
        M(1).SetState(6, false);
        area.FeedNext();
        EXPECT_EQ(c.enters ? 1u : 6u, M(1).GetState()) << c.x;
        EXPECT_EQ(c.announced, std::find(log.begin(), log.end(), "entered scene_pr_m1") != log.end()) << c.x;
        // The scene and its sets serve the next case too, so a picture left behind would join the
        // next one in the same set.
        for (VisualItemSet* set : pictured) set->DeleteItems();
        pictured.clear();
        PuzzleLogicalSequence::Destroy();
    }
}

TEST_F(ParalaxAreaItemTest, CounterAndRefillFromParkedAndSentAway) {
    // The counter is the number of parked items less those a wrap sent away, and the refill comes
    // at 20. With 21 parked, two of them by the wrap, it shows 21 - 2 = 19 and nothing is
    // refilled.
    const struct {
        int parked;
        int sentAway;  // wide items in view parked by a wrap
        const char* counter;
        bool refilled;
    } cases[] = {{20, 0, "scrolling counter 20", true},
                 {19, 0, "scrolling counter 19", false},
                 {21, 2, "scrolling counter 19", false},
                 // More sent away than parked counts as none, not as a wrap.
                 {0, 0, "scrolling counter 0", false}};
    for (const auto& c : cases) {
        ParalaxAreaItem& area = Area(24);
        for (int i = 1; i <= 24; ++i) M(i).SetState(i <= c.parked ? 3 : 6, false);
        for (int i = 1; i <= c.sentAway; ++i) {
            // Overrides the parked state set above: the wrap takes items that are in view, so m1
            // and m2 must be in state 1 first. It parks them again, which keeps the total at 21.
            M(i).SetState(1, false);
            Picture("scene_pr_m" + std::to_string(i), TVec2(1100, 300));
        }
        area.SendAwayWide("scene_pr_layer");
        EXPECT_EQ(unsigned(c.sentAway), area.GetSentAway());
        log.clear();
        // True in all of these cases, refilled or not; the refill shows in the event and in
        // CanScroll.
        EXPECT_TRUE(area.CheckCompletion()) << c.parked;
        EXPECT_NE(log.end(), std::find(log.begin(), log.end(), c.counter)) << c.parked;
        EXPECT_EQ(c.refilled, std::find(log.begin(), log.end(), "refilled") != log.end()) << c.parked;
        EXPECT_EQ(c.refilled, area.CanScroll()) << c.parked;
        for (VisualItemSet* set : pictured) set->DeleteItems();
        pictured.clear();
        PuzzleLogicalSequence::Destroy();
    }
    // More sent away than parked.
    ParalaxAreaItem& area = Area(3);
    for (int i = 1; i <= 3; ++i) {
        M(i).SetState(1, false);
        Picture("scene_pr_m" + std::to_string(i), TVec2(1100, 300));
    }
    area.SendAwayWide("scene_pr_layer");
    // Takes the three out of the parked state while the area still counts them as sent away. The
    // counter is then 0 - 3, which must show as 0.
    for (int i = 1; i <= 3; ++i) M(i).SetState(6, false);
    log.clear();
    area.CheckCompletion();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "scrolling counter 0"));
    EXPECT_FALSE(area.CanScroll());
}

TEST_F(ParalaxAreaItemTest, SendAwayWideParksWideItems) {
    ParalaxAreaItem& area = Area(2);
    Picture("scene_pr_m1", TVec2(1100, 300));
    Picture("scene_pr_m2", TVec2(500, 300));
    // The clickable is placed as far out as m1, to show that the wrap treats it differently.
    Picture("scene_pr_c1", TVec2(1100, 300));
    M(1).SetState(1, false);
    M(2).SetState(1, false);
    // Without a layer name the call must leave even the wide items where they are.
    area.SendAwayWide("");
    EXPECT_EQ(1u, M(1).GetState()) << "no layer name: nothing";
    area.SendAwayWide("scene_pr_layer");
    EXPECT_EQ(3u, M(1).GetState());
    EXPECT_EQ(1u, M(2).GetState());
    // The clickable is hidden in state 6 instead of being parked in 3, and it is not counted as
    // sent away, so the count below stays at 1.
    EXPECT_EQ(6u, Item("c1")->GetState());
    EXPECT_EQ(1u, area.GetSentAway());
}

TEST_F(ParalaxAreaItemTest, UpdateFeedsEvery31stWhileAScrollingPuzzleRuns) {
    // Feeding needs both a scrolling puzzle as the main layer and that puzzle running; either one
    // missing leaves the item waiting.
    const struct {
        bool puzzle;
        bool running;
        bool fed;
    } cases[] = {{false, false, false}, {true, false, false}, {true, true, true}};
    for (const auto& c : cases) {
        ParalaxAreaItem& area = Area(1);
        // At -20 an item is ready to be fed, so the outcome depends on the puzzle and the number
        // of updates alone.
        Picture("scene_pr_m1", TVec2(-20, 300));
        M(1).SetState(6, false);
        boost::shared_ptr<minigame_test::FakeScrollingPuzzle> puzzle;
        if (c.puzzle) {
            puzzle = ScrollingPuzzle();
            puzzle->running = c.running;
        }
        // Thirty updates must change nothing in any case; the single one after them is the 31st,
        // which feeds.
        for (int i = 0; i < 30; ++i) area.Update();
        EXPECT_EQ(6u, M(1).GetState()) << c.puzzle << c.running;
        area.Update();
        EXPECT_EQ(c.fed ? 1u : 6u, M(1).GetState()) << c.puzzle << c.running;
        for (VisualItemSet* set : pictured) set->DeleteItems();
        pictured.clear();
        PuzzleLogicalSequence::Destroy();
        // Puts the plain scene back as the main layer, since the next case starts from it.
        if (puzzle) {
            Container().Clear();
            Container().AddSurface(scene);
        }
    }
}

// Each visit starts with what was picked or carried off back where the layers
// bring it, and nothing counted: a pick then counts one again. A replay does
// not lay the items out.
TEST_F(ParalaxAreaItemTest, AVisitStartsWithEveryItemBackAndNoneFound) {
    ParalaxAreaItem& area = Area(3);
    Picture("scene_pr_m1", TVec2(100, 300));
    Picture("scene_pr_m2", TVec2(200, 300));
    // Outside the view, so Populate does not show m3; the test sets it to state 1 itself before
    // the wrap.
    Picture("scene_pr_m3", TVec2(1100, 300));
    area.Populate();
    ASSERT_EQ(1u, M(1).GetState());
    // m1 picked, m3 carried off to the right by a wrap.
    M(3).SetState(1, false);
    area.SendAwayWide("scene_pr_layer");
    // Two items are parked now, m1 by the pick and m3 by the wrap, so the counter is 2 - 1 = 1.
    M(1).SetState(3, true);
    log.clear();
    area.CheckCompletion();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "scrolling counter 1"));
    EXPECT_EQ(1u, area.CountFound());

    Block().SetRestoring(true);
    area.OnEnter();
    EXPECT_EQ(3u, M(1).GetState()) << "a replay lays nothing out";
    Block().SetRestoring(false);

    // Moves m3 back into view, as the layers would, so that the next visit can show it.
    Set("scene_pr_m3")->SetPosition(TVec2(300, 300));
    log.clear();
    area.OnEnter();
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(1u, M(i).GetState()) << i;
    EXPECT_EQ(0u, area.GetSentAway());
    EXPECT_EQ(0u, area.CountFound());
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "scrolling counter 0"));
    // One item is parked and none is sent away, which gives 1. Had the visit kept the old count of
    // one sent away, the counter would show 0.
    M(2).SetState(3, true);
    log.clear();
    area.CheckCompletion();
    EXPECT_NE(log.end(), std::find(log.begin(), log.end(), "scrolling counter 1")) << "a pick counts one";
    EXPECT_EQ(1u, area.CountFound());
}

TEST_F(ParalaxAreaItemTest, ResetRestartsTheLayersOutsideARestore) {
    ParalaxAreaItem& area = Area(2);
    const auto puzzle = ScrollingPuzzle();
    Picture("scene_pr_m1", TVec2(100, 300));
    Picture("scene_pr_m2", TVec2(200, 300));
    M(1).SetState(3, false);
    // During a restore the parked items return, but neither the counter nor the restart of the
    // layers may be logged.
    Block().SetRestoring(true);
    area.SetDoneState();
    EXPECT_EQ(Lines{}, log);
    EXPECT_EQ(1u, M(1).GetState()) << "parked items come back";
    M(1).SetState(3, false);
    Block().SetRestoring(false);
    area.SetDoneState();
    // The counter is reset before the layers restart. Just the first two lines are compared, so
    // whatever the area logs after them is left open.
    EXPECT_EQ((Lines{"scrolling counter 0", "restart layers"}), Lines(log.begin(), log.begin() + 2));
    EXPECT_EQ(1u, M(1).GetState());
    EXPECT_EQ(1u, M(2).GetState());
    // Both items are pictured in view, at x = 100 and 200, so the reset lays out the two of them.
    EXPECT_EQ(2u, area.GetShown());
    Container().Clear();
}

}  // namespace
