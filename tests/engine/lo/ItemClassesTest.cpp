/*
 * Plays a small scene script and checks how the items made from it answer clicks, hints, drags,
 * state changes, a screen bound again and a replay. Items() starts the flow and subscribes to its
 * click events, so clicks land in the same log as sounds and can be compared in order. Tests then
 * set states through Helper(), click a set, or move the pointer and call Block().Tick(), and read
 * item states, set positions and the log. Drags need a picture in the set, since contact is judged
 * by bounding rectangles. The pictures and the cursor last beyond the flow and are released in
 * TearDown.
 */
#include <boost/make_shared.hpp>
#include <cmath>
#include <string>

#include "SceneObjectsKit.h"
#include "engine/lo/LogicalAccessControllerItem.h"
#include "engine/lo/LogicalChapterItem.h"
#include "engine/lo/LogicalClickableItem.h"
#include "engine/lo/LogicalGuiItem.h"
#include "engine/lo/LogicalHotspotItem.h"
#include "engine/lo/LogicalInvenoryItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalPlacementItem.h"
#include "engine/lo/LogicalRepickableItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalTravellingItem.h"
#include "engine/visualitem/Image.h"
#include "implementation/Cursor.h"
#include "support/StubTexture.h"

using namespace lantern_works;
using KS50::str;
using KS50::TVec2;
using scene_objects_test::Lines;

namespace {

// Two levers on one rail, a vase whose click moves it on, a bell that stays,
// a hotspot, a GUI item without state 3, and a door and a key for the replay.
const char kItems[] = R"({ {
  LogicalItems = {
    { item = 'scene', states = { { state = 3500 } },
      items = { 'lever', 'slider', 'vase', 'bell', 'spot', 'panel', 'door' } },
    { item = 'hall', states = { { state = 3500 } } },
    { item = 'lever', horizontal_movement = true, path = { { x = 100, y = 300 }, { x = 200, y = 300 }, { x = 300, y = 350 } },
      states = { { state = 2501, sets = { { asset = 'scene_pr_lever', screen = 'scene' } } },
                 { state = 2502, sets = { { asset = 'scene_pr_lever', screen = 'scene' } } },
                 { state = 2503, sets = { { asset = 'scene_pr_lever', screen = 'scene' } } } } },
    { item = 'slider', horizontal_movement = true, path = { { x = 150, y = 350 }, { x = 400, y = 350 } },
      states = { { state = 2501, sets = { { asset = 'scene_pr_slider', screen = 'scene' } } },
                 { state = 2502, sets = { { asset = 'scene_pr_slider', screen = 'scene' } } } } },
    { item = 'vase', states = { { state = 2000, sets = { { asset = 'scene_pr_vase', screen = 'scene' } },
        callback = 'if not vase_stays then SetLOState("vase", 2001) end' },
      { state = 2001, sets = { { asset = 'scene_pr_vase_broken', screen = 'scene' } } },
      { state = 2003, sets = { { asset = 'scene_pr_vase_glued', screen = 'scene' } } } } },
    { item = 'bell', states = { { state = 2000, sets = { { asset = 'scene_pr_bell', screen = 'scene' } } } } },
    { item = 'spot', states = {
      { state = 6002, sets = { { asset = 'scene_pr_spot', screen = 'scene' } }, callback = 'spot_clicks = (spot_clicks or 0) + 1' },
      { state = 7000, sets = { { asset = 'scene_pr_spot', screen = 'scene' } }, callback = 'spot_clicks = (spot_clicks or 0) + 1' },
      { state = 7001, sets = { { asset = 'scene_pr_spot', screen = 'scene' } }, callback = 'spot_clicks = (spot_clicks or 0) + 1' },
      { state = 3, sets = { { asset = 'scene_pr_spot', screen = 'scene' } } } } },
    { item = 'panel', gui_elements = { { state = 5002, garcia = 'g', dialogue = 'd' }, 'skipped',
                                      { state = 5002, garcia = 'later' } },
      states = { { state = 5002 } } },
    { item = 'chapter1', states = { { state = 4002 } } },
    { item = 'key', items = { 'key_1' }, states = { { state = 1002 } } },
    { item = 'key_1', states = { { state = 1 } } },
    { item = 'door', states = { { state = 3000, sets = { { asset = 'scene_pr_door', screen = 'scene' } } } } },
  },
  SceneConnections = { { from = 'door', to = 'hall' } },
} })";

// Each asset named in kItems, once. The states of the lever, the slider and the hotspot share one
// set, while each state of the vase has its own, which lets a test see the click registration move
// from one set to another.
const Lines kSets = {"scene_pr_lever",      "scene_pr_slider", "scene_pr_vase", "scene_pr_vase_broken",
                     "scene_pr_vase_glued", "scene_pr_bell",   "scene_pr_spot", "scene_pr_door"};

// Adds click logging, pictures with a known size and pointer control to the scene fixture. The
// handlers write plain text lines, so events and sounds can be checked together.
class ItemClassesTest : public scene_objects_test::SceneObjectsTest {
protected:
    // The flow has to exist before its events can be subscribed to, and the subscriptions belong
    // to that flow. A test that destroys it and calls Play directly gets a new flow whose clicks
    // are not logged.
    PuzzleLogicalSequence& Items() {
        PuzzleLogicalSequence& flow = Play(kItems, kSets);
        Subscribe(flow.itemClickedEvent,
                  new ParametricHandler<ItemClassesTest, str>(this, &ItemClassesTest::OnItem));
        Subscribe(flow.placementClickedEvent,
                  new ParametricHandler<ItemClassesTest, LogicalItem*>(this, &ItemClassesTest::OnPlacement));
        return flow;
    }
    // The prefixes "clicked" and "placement" are what ClickablesAndHotspots filters the log by, so
    // they have to match there.
    void OnItem(str name) { log.push_back(std::string("clicked ") + name.c_str()); }
    void OnPlacement(LogicalItem* item) {
        log.push_back(std::string("placement ") + item->GetName().c_str());
    }
    // An 8 x 8 picture in the set, centred at the point.
    void Picture(const char* set, const TVec2& at) {
        // The set holds the item from PutItem on, and DeleteItems in TearDown removes it again.
        VisualItem* item = new VisualItem();
        item->image.reset(new Image(boost::make_shared<StubTexture>(8, 8)));
        // The texture alone gives no size: the image takes it when loaded.
        item->image->sourceRect = KS50::TRect(0, 0, 8, 8);
        // With both scales at 1 the picture covers exactly its 8 x 8 source, so the contact
        // distances in the drag test can be worked out in whole pixels.
        item->image->baseScale = TVec2(1, 1);
        item->image->SetScale(TVec2(1, 1));
        Set(set)->PutItem(item);
        Set(set)->SetPosition(at);
        // Remembered so that TearDown can empty the set, even when an assertion ends the test
        // early.
        pictured.push_back(Set(set));
    }
    void TearDown() override {
        // The pictures go first, while the sets still exist, and the base fixture is torn down
        // last. Destroying the cursor keeps this test's pointer position from reaching the next
        // one.
        for (VisualItemSet* set : pictured) set->DeleteItems();
        Cursor::Destroy();
        SceneObjectsTest::TearDown();
    }
    // Moves only the pointer. Fractions are cut off, and a dragged item is checked after the next
    // Block().Tick().
    void PointAt(float x, float y) {
        KS50::TPoint point{static_cast<int32_t>(x), static_cast<int32_t>(y)};
        Cursor::Instance()->OnMouseMove(&point);
    }
    std::vector<VisualItemSet*> pictured;
};

TEST_F(ItemClassesTest, TheBlockMakesEachClassForItsState) {
    Items();
    // The casts run while the table is being built, so Items() has to come before it.
    const struct {
        const char* name;
        bool made;
    } cases[] = {
        {"lever", dynamic_cast<LogicalTravellingItem*>(Item("lever")) != nullptr},
        {"vase", dynamic_cast<LogicalClickableItem*>(Item("vase")) != nullptr},
        {"spot", dynamic_cast<LogicalHotspotItem*>(Item("spot")) != nullptr},
        {"panel", dynamic_cast<LogicalGuiItem*>(Item("panel")) != nullptr},
        {"chapter1", dynamic_cast<LogicalChapterItem*>(Item("chapter1")) != nullptr},
        {"key", dynamic_cast<LogicalInvenoryItem*>(Item("key")) != nullptr},
        {"door", dynamic_cast<LogicalAccessControllerItem*>(Item("door")) != nullptr},
    };
    for (const auto& c : cases) EXPECT_TRUE(c.made) << c.name;
    // Runs parallel to names: entry i is the first state the script gives names[i], which is also
    // the state the item starts in. Both arrays need the same order and the length used by the
    // loop.
    const unsigned kinds[] = {2501, 2000, 6002, 5002, 4002, 1002, 3000};
    const char* names[] = {"lever", "vase", "spot", "panel", "chapter1", "key", "door"};
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_TRUE(Item(names[i])->IsKindOf(kinds[i])) << names[i];
        EXPECT_EQ(Item(names[i])->GetState(), kinds[i]) << names[i];
    }
    // A GUI item adds no component for 3; it keeps the first name of a state.
    LogicalGuiItem* panel = Item<LogicalGuiItem>("panel");
    EXPECT_EQ(panel->GetComponent(3), nullptr);
    // The script lists only 5002 for the panel, so the component for 6000 is added by the class
    // itself.
    EXPECT_NE(panel->GetComponent(6000), nullptr);
    // Of the three gui_elements the plain string is passed over, and the later entry for 5002 does
    // not replace the "g" of the first.
    EXPECT_EQ(panel->GetCharacterElements().at(5002), "g");
    EXPECT_EQ(panel->GetDialogues().at(5002), "d");
    EXPECT_TRUE(panel->GetSelfDialogues().empty());
    EXPECT_FALSE(panel->HoldsInputLock());
    // The script gives chapter1 only 4002; the class supplies 5000, the done state, by itself.
    EXPECT_NE(Item("chapter1")->GetComponent(5000), nullptr);
}

TEST_F(ItemClassesTest, ClickablesAndHotspots) {
    Items();
    // The cases run in order on one flow, and each starts where the one before it ended. The first
    // click leaves the vase in 2001, which is why the third case sets it back to 2000.
    const struct {
        const char* what;
        const char* set;
        std::function<void()> before;
        bool taken;
        Lines heard;
    } cases[] = {
        {"a click that moves the vase on", "scene_pr_vase", [] {}, true, {"clicked vase"}},
        {"a bell that stays", "scene_pr_bell", [] {}, true, {"sound bell_Clickable", "clicked bell"}},
        {"a vase that stays, without a sound of its own",
         "scene_pr_vase",
         [this] { Run("SetLOState('vase', 2000) vase_stays = true"); },
         true,
         {"clicked vase"}},
        {"a hotspot in 6002", "scene_pr_spot", [] {}, false, {"placement spot"}},
        {"a hotspot in 7000",
         "scene_pr_spot",
         [this] { Helper().SetLOState("spot", 7000); },
         false,
         {"placement spot"}},
        {"a hotspot in 7001", "scene_pr_spot", [this] { Helper().SetLOState("spot", 7001); }, false, {}},
    };
    // Only sounds and the two click events are compared; other lines in the log are ignored. A
    // hotspot's click counts as not taken even when its event fires.
    for (const auto& c : cases) {
        c.before();
        log.clear();
        EXPECT_EQ(Click(c.set), c.taken) << c.what;
        Lines heard;
        for (const std::string& line : log)
            if (line.rfind("sound ", 0) == 0 || line.rfind("clicked ", 0) == 0 ||
                line.rfind("placement ", 0) == 0)
                heard.push_back(line);
        EXPECT_EQ(heard, c.heard) << c.what;
    }
    // The third case sets 2000 before vase_stays, and the vase is still there at the end. So the
    // callback runs on the click and not on entering the state.
    EXPECT_EQ(Item("vase")->GetState(), 2000u);
    // The hotspot was clicked in 6002, 7000 and 7001, and each of these states has the counting
    // callback. Only the first two count: in 7001 a click brings neither the event nor the
    // callback.
    EXPECT_EQ(Eval("spot_clicks"), "2");
    // By a hint, no item-clicked event.
    log.clear();
    EXPECT_TRUE(Item("bell")->OnClick(Set("scene_pr_bell"), true));
    EXPECT_FALSE(Heard("clicked bell"));

    // 2003 with notify moves the click registration; 3 leaves it.
    Helper().SetLOState("vase", 2001);
    Helper().SetLOState("vase", 2003);
    EXPECT_EQ(lo_test::Registration(*scene, Set("scene_pr_vase_broken")).size(), 0u);
    EXPECT_FALSE(lo_test::Registration(*scene, Set("scene_pr_vase_glued")).empty());
    Helper().SetLOState("vase", 3);
    EXPECT_FALSE(lo_test::Registration(*scene, Set("scene_pr_vase_glued")).empty());
}

TEST_F(ItemClassesTest, AHotspotShowsItsCursorUntilItIsDone) {
    Items();
    LoadCursor();
    // "-" stands for no secondary cursor. In 7001 the cursor still shows although a click there no
    // longer does anything; it goes only with state 3.
    const struct {
        unsigned state;
        const char* secondary;
    } cases[] = {{6002, "flavourspot"}, {7000, "flavourspot"}, {7001, "flavourspot"}, {3, "-"}};
    for (const auto& c : cases) {
        Helper().SetLOState("spot", c.state);
        EXPECT_EQ(CursorOver(Item("spot"), "scene_pr_spot"), c.secondary) << c.state;
    }
}

TEST_F(ItemClassesTest, TravellingAlongThePath) {
    Items();
    LogicalTravellingItem* lever = Item<LogicalTravellingItem>("lever");
    ASSERT_TRUE(lever);
    EXPECT_EQ(lever->GetArea(), Block().FindArea("scene"));
    // Halfway (250) the later point wins; a float step short of it the earlier.
    const float justShort = std::nextafter(250.0f, 0.0f);
    // x is held between the first and last point, 100 and 300, and the height is that of the next
    // point, not a value in between: 140 takes 300 from the point at 200, while 250 already takes
    // 350. The state is 2501 plus the index of the nearest point, so 140 (40 from the first, 60
    // from the second) gives 2501 and 160 gives 2502.
    const struct {
        float x;
        TVec2 clamped;
        unsigned snapped;
    } cases[] = {
        {250, TVec2(250, 350), 2503}, {50, TVec2(100, 300), 2501},  {140, TVec2(140, 300), 2501},
        {160, TVec2(160, 300), 2502}, {400, TVec2(300, 350), 2503}, {justShort, TVec2(justShort, 350), 2502},
    };
    for (const auto& c : cases) {
        // The height passed in is 0 throughout, so the expected heights can only come from the
        // path.
        EXPECT_EQ(lever->ClampToPath(TVec2(c.x, 0)), c.clamped) << c.x;
        EXPECT_EQ(lever->NearestPathState(TVec2(c.x, 0)), c.snapped) << c.x;
    }

    // A drag: the lever follows the pointer and snaps on release.
    Picture("scene_pr_lever", TVec2(100, 300));
    Picture("scene_pr_slider", TVec2(400, 350));
    // The pointer is put on the lever's centre before the click, so during the drag the centre and
    // the pointer should agree.
    PointAt(100, 300);
    log.clear();
    EXPECT_TRUE(Click("scene_pr_lever"));
    EXPECT_TRUE(lever->IsDragging());
    EXPECT_TRUE(Heard("sound take_metallic fade 100"));
    PointAt(180, 300);
    // A drag is carried on by ticks: the pointer's move is followed by one tick, and so is the
    // release of the button below.
    Block().Tick();
    EXPECT_EQ(Set("scene_pr_lever")->GetCenter(), TVec2(180, 300));
    // Let go at 180, the lever is 20 from the second point and 80 from the first, so it snaps to
    // 2502.
    Helper().SetMouseHeld(false);
    Block().Tick();
    EXPECT_FALSE(lever->IsDragging());
    EXPECT_TRUE(Heard("sound place_matellic_small fade 100"));
    EXPECT_EQ(lever->GetState(), 2502u);
    // The point is clamped to the path like a drag: its height is the next
    // point's.
    EXPECT_EQ(Set("scene_pr_lever")->GetCenter(), TVec2(200, 350));

    // The slider, dragged into the lever, stops at the contact.
    Helper().SetLOState("slider", 2502);
    PointAt(400, 350);
    EXPECT_TRUE(Click("scene_pr_slider"));
    // The lever reaches from about 196 to 204. Centred at 205 the slider would start at 201 and
    // overlap it, so it has to stop with its left edge near 204.
    PointAt(205, 350);
    Block().Tick();
    const KS50::TRect mine = Set("scene_pr_slider")->GetBoundingRect();
    const KS50::TRect theirs = Set("scene_pr_lever")->GetBoundingRect();
    // One pixel either way is allowed, since the stop may fall just before or just on the touching
    // edge.
    EXPECT_GE(mine.left, theirs.right - 1);
    EXPECT_LE(mine.left, theirs.right + 1);
    Helper().SetMouseHeld(false);
    Block().Tick();
    // Stopped near 208, the slider is about 58 from its point at 150 and 192 from the one at 400,
    // so it snaps to 2501. That point lies beyond the lever: contact limits the drag, not the
    // snap.
    EXPECT_EQ(Item("slider")->GetState(), 2501u);
    EXPECT_EQ(Set("scene_pr_slider")->GetCenter(), TVec2(150, 350));

    // Touching edges overlap, on every side; a pixel apart is free.
    LogicalTravellingItem* slider = Item<LogicalTravellingItem>("slider");
    const KS50::TRect leverRect = Set("scene_pr_lever")->GetBoundingRect();
    const KS50::TRect ownRect = Set("scene_pr_slider")->GetBoundingRect();
    const TVec2 centre = Set("scene_pr_slider")->GetCenter();
    // Offsets from the slider's present place. The align values line up the left or top edges, so
    // only the other axis decides about contact.
    const int alignX = leverRect.left - ownRect.left, alignY = leverRect.top - ownRect.top;
    // With the slider at 150 and the lever at 200, both 8 wide, toRight is 204 - 146 = 58 and
    // toLeft is 196 - 154 = 42. So 58 and 42 still touch, while 59 and 41 are free.
    const int toRight = leverRect.right - ownRect.left, toLeft = leverRect.left - ownRect.right;
    const int below = leverRect.bottom - ownRect.top, above = leverRect.top - ownRect.bottom;
    const struct {
        const char* where;
        int dx, dy;
        bool free;
    } contacts[] = {
        {"on the right", toRight, alignY, false}, {"a pixel right", toRight + 1, alignY, true},
        {"on the left", toLeft, alignY, false},   {"a pixel left", toLeft - 1, alignY, true},
        {"below", alignX, below, false},          {"a pixel below", alignX, below + 1, true},
        {"above", alignX, above, false},          {"a pixel above", alignX, above - 1, true},
    };
    for (const auto& c : contacts)
        EXPECT_EQ(slider->IsFreeAt(centre + TVec2(float(c.dx), float(c.dy))), c.free) << c.where;
}

// The screen loaded again (after a trip to the main menu) puts its sets where
// its data says; the lever goes back to the point of its state.
TEST_F(ItemClassesTest, AScreenBoundAgainShowsTheLeverOnItsPoint) {
    Items();
    Picture("scene_pr_lever", TVec2(100, 300));
    Helper().SetLOState("lever", 2502);
    const TVec2 point = Set("scene_pr_lever")->GetCenter();
    // Asserted first, because the checks below compare with this point and would mean little if
    // the lever had not reached it.
    ASSERT_EQ(point, TVec2(200, 350));
    // Moves the set away behind the item's back, as loading the screen's data does. The item keeps
    // its state.
    Set("scene_pr_lever")->SetPosition(TVec2(100, 300));
    // Binding places the set by the state the item already has; the state itself does not change.
    Block().AttachAreas("scene", true, scene.get());
    EXPECT_EQ(Item("lever")->GetState(), 2502u);
    EXPECT_EQ(Set("scene_pr_lever")->GetCenter(), point);
    // Leaving the screen leaves the sets alone.
    Set("scene_pr_lever")->SetPosition(TVec2(100, 300));
    Block().AttachAreas("scene", false, scene.get());
    EXPECT_EQ(Set("scene_pr_lever")->GetCenter(), TVec2(100, 300));
}

TEST_F(ItemClassesTest, TheFatalMessagesOfTheTravellingItem) {
    // The path text is put in front of "states" in the script, so each entry that is not empty has
    // to end in a comma. In the second case x rises and y falls: without horizontal_movement the
    // heights are the keys, and they have to increase.
    const struct {
        const char* path;
        const char* fatal;
    } cases[] = {
        {"", "The path table is required for this kind of an logical item"},
        {"path = { { x = 1, y = 5 }, { x = 2, y = 4 } },",
         "The keys in path do not form increasing sequence"},
        {"path = { { x = 1, y = 5 } },", "Too short movement path"},
        {"path = { { x = 1, y = 5 }, 'x' },", "Empty entry within table found"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.fatal, game_test::FatalMessageOf([&] {
                      Start(std::string("{ { LogicalItems = { { item = 't', ") + c.path +
                            " states = { { state = 2501 } } } } } }");
                  }))
            << c.path;
        // The start was broken off by the fatal message, so the flow is destroyed before the next
        // case starts a new one.
        PuzzleLogicalSequence::Destroy();
    }
    Items();
    // Beyond the last point and below the first there is no point.
    EXPECT_EQ("Too few path steps", game_test::FatalMessageOf([&] { Helper().SetLOState("lever", 2504); }));
    EXPECT_EQ("Too few path steps", game_test::FatalMessageOf([&] { Helper().SetLOState("lever", 2400); }));
}

TEST_F(ItemClassesTest, AReplayRestoresAVisitedDoorAHeldItemAndALeverOnItsPoint) {
    PuzzleLogicalSequence& flow = Items();
    Picture("scene_pr_lever", TVec2(100, 300));
    // key_1 is the key's only piece, so finding it takes the key straight to 1004, ready to be
    // picked up.
    Helper().SetLOState("key_1", 3);
    ASSERT_EQ(Item("key")->GetState(), 1004u);
    // Picks the key up, so the log is saved while the key is held. This is the state a replay must
    // not bring back.
    Block().OfferToInventory(Item<LogicalInvenoryItem>("key")->GetInventoryEntry(), false);
    Helper().SetLOState("lever", 2503);
    Item("door")->MarkDone(false);
    // A copy, because the flow that owns the log is destroyed before the entries are played again.
    const StateLog saved = flow.GetStateLog();
    ASSERT_FALSE(saved.empty());

    PuzzleLogicalSequence::Destroy();
    // No sets are named this time: those of the first Play belong to the fixture and are still
    // there, as the lever's position below shows.
    PuzzleLogicalSequence& replayed = Play(kItems, {});
    replayed.SetRestoringState(true);
    // Entries are applied in the order they were logged, between switching the restoring state on
    // and off, so the items treat them as a replay and not as play.
    for (const StateLogEntry& entry : saved) Helper().SetLOState(entry.name.c_str(), entry.state);
    replayed.SetRestoringState(false);
    EXPECT_EQ(Item("door")->GetState(), LogicalAccessControllerItem::kVisited);
    // The key was in the hand when the log was taken, yet it comes back resting in the bar and the
    // hand is empty.
    EXPECT_EQ(Item("key")->GetState(), 1004u);
    EXPECT_EQ(Block().GetHeldItem(), nullptr);
    EXPECT_EQ(Item("lever")->GetState(), 2503u);
    EXPECT_EQ(Set("scene_pr_lever")->GetCenter(), TVec2(300, 350));
    // The replay is not logged again.
    EXPECT_TRUE(replayed.GetStateLog().empty() || replayed.GetStateLog().size() < saved.size());
}

}  // namespace
