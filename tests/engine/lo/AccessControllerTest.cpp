/*
 * Tests how clicks on doors move the player between screens, which gates hold a door shut, and how
 * cursor, markers and hints point at doors. Scenes are written as Lua-like tables of items and
 * connections, started through Play, then driven by clicks or by setting item states directly.
 * Results are read back from the current screen, the zoom-in numbers collected by the fixture, the
 * fixture's log of sounds and status lines, or the sets that an area returns. The running sequence
 * is a singleton, so state set in one step of a test carries over into the next steps unless it is
 * set again.
 */
#include <algorithm>
#include <functional>
#include <string>

#include "SceneObjectsKit.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalAccessControllerItem.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/VisualItemSet.h"

using namespace lantern_works;
using KS50::str;
using scene_objects_test::Lines;

namespace {

// Doors from "scene" to every kind of target, each on a set of its own; the
// hall's door leads back; "key" is an inventory item still to be used.
const char kDoors[] = R"({ {
  LogicalItems = {
    { item = 'scene', states = { { state = 3500 } }, items = { 'door_hall', 'door_zoom', 'door_map',
      'door_sp', 'door_jb', 'door_odd', 'door_key', 'door_blocked', 'door_missing', 'door_quiet', 'door_nowhere', 'door_lever' } },
    { item = 'hall', states = { { state = 3500 } }, items = { 'hall_back' } },
    { item = 'zoom', states = { { state = 3502 } } },
    { item = 'map', states = { { state = 3500 } } },
    { item = 'sp_x', states = { { state = 3500 } } },
    { item = 'jb_x', states = { { state = 3500 } } },
    { item = 'odd', states = { { state = 3500 }, { state = 3550 } } },
    { item = 'Whole_chapter_toggle', states = { { state = 4002 }, { state = 5000 } } },
    { item = 'blocker', states = { { state = 2000 }, { state = 2001 } } },
    { item = 'key', states = { { state = 1002 } } },
    { item = 'lever', states = { { state = 2000 }, { state = 2001 } } },
    { item = 'door_lever', items = { 'lever' },
      states = { { state = 3000, sets = { { asset = 'scene_pr_lever', screen = 'scene' } } } } },
    { item = 'door_hall', states = { { state = 3000, sets = { { asset = 'scene_pr_hall', screen = 'scene' } } } } },
    { item = 'door_zoom', states = { { state = 3000, sets = { { asset = 'scene_pr_zoom', screen = 'scene' } } } } },
    { item = 'door_map', states = { { state = 3000, sets = { { asset = 'scene_pr_map', screen = 'scene' } } } } },
    { item = 'door_sp', states = { { state = 3000, sets = { { asset = 'scene_pr_sp', screen = 'scene' } } } } },
    { item = 'door_jb', states = { { state = 3000, sets = { { asset = 'scene_pr_jb', screen = 'scene' } } } } },
    { item = 'door_odd', states = { { state = 3000, sets = { { asset = 'scene_pr_odd', screen = 'scene' } } } } },
    { item = 'door_key', items = { 'key' },
      states = { { state = 3000, sets = { { asset = 'scene_pr_key', screen = 'scene' } } } } },
    { item = 'door_blocked', blocked_by = 'blocker',
      states = { { state = 3000, sets = { { asset = 'scene_pr_blocked', screen = 'scene' } } } } },
    { item = 'door_missing', blocked_by = 'nobody',
      states = { { state = 3000, sets = { { asset = 'scene_pr_missing', screen = 'scene' } } } } },
    { item = 'door_quiet', transfer_by_click = false,
      states = { { state = 3000, sets = { { asset = 'scene_pr_quiet', screen = 'scene' } } } } },
    { item = 'door_nowhere', states = { { state = 3000, sets = { { asset = 'scene_pr_nowhere', screen = 'scene' } } } } },
    { item = 'hall_back', states = { { state = 3000, sets = { { asset = 'scene_pr_back', screen = 'scene' } } } } },
  },
  SceneConnections = {
    { from = 'door_hall', to = 'hall' }, { from = 'door_zoom', to = 'zoom' }, { from = 'door_map', to = 'map' },
    { from = 'door_sp', to = 'sp_x' }, { from = 'door_jb', to = 'jb_x' }, { from = 'door_odd', to = 'odd' },
    { from = 'door_key', to = 'hall' }, { from = 'door_blocked', to = 'hall' }, { from = 'door_missing', to = 'hall' },
    { from = 'door_quiet', to = 'hall' },
    { from = 'door_lever', to = 'hall' },
    { from = 'hall_back', to = 'scene', backward = true },
  },
} })";

// The visual sets handed to Play along with kDoors, one per door. A door added to the table needs
// its asset name here too if a test is to click it through its set, as the cases below do.
const Lines kDoorSets = {"scene_pr_hall",  "scene_pr_zoom",    "scene_pr_map",  "scene_pr_sp",
                         "scene_pr_jb",    "scene_pr_odd",     "scene_pr_key",  "scene_pr_blocked",
                         "scene_pr_quiet", "scene_pr_nowhere", "scene_pr_back", "scene_pr_missing",
                         "scene_pr_lever"};

// Fixture that starts the door scene and records zoom-in requests. A zoom-in is seen only through
// its event, since the current screen alone would not tell that one was asked for.
class AccessControllerTest : public scene_objects_test::SceneObjectsTest {
protected:
    // Starts the kDoors scene and listens for zoom-ins before the test gets the sequence back, so
    // no request made by a click is missed. Tests that play a scene of their own don't call this
    // and so collect no zoom-ins.
    PuzzleLogicalSequence& Doors() {
        PuzzleLogicalSequence& flow = Play(kDoors, kDoorSets);
        Subscribe(flow.zoominEnteredEvent, new ParametricHandler<AccessControllerTest, unsigned>(
                                               this, &AccessControllerTest::OnZoomin));
        return flow;
    }
    void OnZoomin(unsigned number) { zoomins.push_back(number); }
    // Where the player is after the click: the screen, or the zoom-in's
    // number (plus 2) asked for.
    std::string Where() {
        // A recorded zoom-in wins over the current screen, so a leftover entry from an earlier
        // click would hide where the player really is; zoomins has to be cleared before each click
        // whose outcome is read here. For the area in state 3502 the expected answer is "zoom 4".
        if (!zoomins.empty()) return "zoom " + std::to_string(zoomins.back());
        return PuzzleLogicalSequence::GetInstance()->GetCurrentScreen().c_str();
    }

    // Grows with each event and is never emptied by the fixture itself; the test that reads it
    // clears it.
    std::vector<unsigned> zoomins;
};

// Clicks one door per row and checks three things together: what Click returned, where the player
// ended up, and what was heard. The rows run in order in one scene, so the toggle stays at 5000
// after the map and sp_ rows, and the blocker stays as its last row left it.
TEST_F(AccessControllerTest, EachGateAndTarget) {
    const std::string chapter = "status Finish the chapter first.";
    // The field taken is Click's return value, not whether the player moved: a gated door takes
    // the click and still leaves the player in "scene". The reverse also matters: the door to
    // "odd" plays a sound although its click is not taken, while the unconnected door is silent.
    const struct {
        const char* what;
        const char* set;
        std::function<void()> before;
        bool taken;
        std::string where;
        Lines heard;
    } cases[] = {
        {"a scene", "scene_pr_hall", [] {}, true, "hall", {"sound door_hall_AccessController"}},
        {"a zoom-in", "scene_pr_zoom", [] {}, true, "zoom 4", {"sound default_AccessController"}},
        {"another state", "scene_pr_odd", [] {}, false, "scene", {"sound default_AccessController"}},
        {"no target", "scene_pr_nowhere", [] {}, false, "scene", {}},
        {"the map before the chapter's end",
         "scene_pr_map",
         [this] { Helper().SetLOState("Whole_chapter_toggle", 4001); },
         true,
         "scene",
         {chapter, "sound blocked_controller"}},
        {"an sp_ screen before the chapter's end",
         "scene_pr_sp",
         [this] { Helper().SetLOState("Whole_chapter_toggle", 4001); },
         true,
         "scene",
         {chapter, "sound blocked_controller"}},
        {"the map after it",
         "scene_pr_map",
         [this] { Helper().SetLOState("Whole_chapter_toggle", 5000); },
         true,
         "map",
         {"sound default_AccessController"}},
        {"an sp_ screen after it",
         "scene_pr_sp",
         [this] { Helper().SetLOState("Whole_chapter_toggle", 5000); },
         true,
         "sp_x",
         {"sound default_AccessController"}},
        {"an inventory item to use",
         "scene_pr_key",
         [] {},
         true,
         "scene",
         {"status The door is locked.", "sound blocked_controller"}},
        {"a blocker not done",
         "scene_pr_blocked",
         [this] { Helper().SetLOState("blocker", 2001); },
         true,
         "scene",
         {"sound blocked_controller"}},
        {"a blocker done",
         "scene_pr_blocked",
         [this] { Helper().SetLOState("blocker", 2000); },
         true,
         "hall",
         {"sound default_AccessController"}},
        {"a blocker that names no item",
         "scene_pr_missing",
         [] {},
         true,
         "hall",
         {"sound default_AccessController"}},
        {"transfer by click off", "scene_pr_quiet", [] {}, true, "scene", {"sound default_AccessController"}},
    };
    // Started once for the whole table; the before step of a row is what puts a gate into the
    // state that row needs.
    PuzzleLogicalSequence& flow = Doors();
    for (const auto& c : cases) {
        // Runs ahead of the clearing below, so that whatever a state change writes to the log is
        // not counted as heard on the click.
        c.before();
        // Earlier rows may have left the player in another screen, such as "hall" after the first
        // one, while the doors clicked here belong to "scene".
        flow.SetCurrentScreen("scene");
        zoomins.clear();
        log.clear();
        EXPECT_EQ(Click(c.set), c.taken) << c.what;
        EXPECT_EQ(Where(), c.where) << c.what;
        Lines heard;
        // rfind with position 0 can match only at the start, so it works as a prefix test. Sounds
        // and status lines are kept in the order they were logged, except sounds starting with
        // "sound dialog_", and other kinds of log lines are dropped. The order counts: at a gate,
        // the status line comes before "sound blocked_controller".
        for (const std::string& line : log)
            if ((line.rfind("sound ", 0) == 0 && line.rfind("sound dialog_", 0) != 0) ||
                line.rfind("status ", 0) == 0)
                heard.push_back(line);
        EXPECT_EQ(heard, c.heard) << c.what;
        // The blocker's dialog is asked only for a blocker not done.
        const bool dialog = std::any_of(log.begin(), log.end(),
                                        [](const std::string& l) { return l.rfind("made textual", 0) == 0; });
        // The row is picked out by its label, so rewording that label in the table breaks this
        // check. The std::string makes it a comparison of text rather than of pointers.
        EXPECT_EQ(dialog, std::string(c.what) == "a blocker not done") << c.what;
    }
}

// The secondary cursor depends on the door's target and on the set under the cursor. The areas
// "jb_x" and "hall" share state 3500 yet give "board" and "-", so state alone does not decide it.
// The last row pairs door_jb with another door's set and expects "-", which shows that the set
// must be the door's own.
TEST_F(AccessControllerTest, TheCursorTellsWhereADoorLeads) {
    Doors();
    LoadCursor();
    const struct {
        const char* door;
        const char* set;
        const char* secondary;
    } cases[] = {
        {"door_jb", "scene_pr_jb", "board"},       {"door_zoom", "scene_pr_zoom", "zoomin"},
        {"door_hall", "scene_pr_hall", "-"},       {"door_map", "scene_pr_map", "-"},
        {"door_nowhere", "scene_pr_nowhere", "-"}, {"door_jb", "scene_pr_zoom", "-"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CursorOver(Item(c.door), c.set), c.secondary) << c.door << " " << c.set;
}

// Going back through hall_back should make the screen switch start at the door in "scene" that
// leads to the hall, or at the mouse position if there is no such open door.
TEST_F(AccessControllerTest, ABackwardSwitchStartsAtTheDoorThatLeadsBack) {
    PuzzleLogicalSequence& flow = Doors();
    // The door to the hall stands at (100..140, 40..80).
    VisualItem* door = new VisualItem();
    // Gives door_hall's set a region to have a centre; the midpoint of this rectangle is (120,
    // 60). Several doors connect to "hall", but this test places a region on this one only.
    door->hitTestRegion = KS50::TRect(100, 40, 140, 80);
    Set("scene_pr_hall")->PutItem(door);
    const KS50::TPoint centre = ToPoint(Set("scene_pr_hall")->GetCenter());
    LogicalAccessControllerItem* back = Item<LogicalAccessControllerItem>("hall_back");
    ASSERT_TRUE(back);
    EXPECT_FALSE(back->IsForward());
    EXPECT_TRUE(Item<LogicalAccessControllerItem>("door_hall")->IsForward());
    // Looks up the exchange waiting for the scene surface anew at each call, so it must be called
    // after a click that switched the screen, and it reports that latest switch.
    const auto origin = [&] {
        const ExchangeStructure& exchange =
            Container().GetPendingExchanges().at(ContainerSurfaceType::kScene);
        return KS50::TPoint(exchange.x, exchange.y);
    };
    // The player has to stand in the hall first, since the click is expected to lead from there to
    // "scene". OnClick is called on the item itself instead of through the fixture's Click.
    flow.SetCurrentScreen("hall");
    EXPECT_TRUE(back->OnClick(Set("scene_pr_back"), false));
    EXPECT_EQ(flow.GetCurrentScreen(), "scene");
    EXPECT_EQ(origin(), centre);
    // Without an open door back, the cursor.
    Helper().SetLOState("door_hall", LogicalAccessControllerItem::kVisited);
    // Marking the door visited takes it out of use as a starting point, although its set still
    // holds the region from above. The player is then put back in the hall to repeat the same
    // click.
    flow.SetCurrentScreen("hall");
    EXPECT_TRUE(back->OnClick(Set("scene_pr_back"), false));
    EXPECT_EQ(origin(), window->GetMousePosition());
    // Clears out the item created with new above, once both origins have been checked.
    Set("scene_pr_hall")->DeleteItems();
}

// Covers two effects of a state change, without a click. Releasing the lever opens its door and
// prepares the target screen, but not while a state is being restored; visiting a door finishes
// the inventory item used on it.
TEST_F(AccessControllerTest, OpeningPrecachesTheTargetUnlessRestoringAndAVisitUsesTheInventoryUp) {
    PuzzleLogicalSequence& flow = Doors();
    LogicalItem* door = Item("door_lever");
    // The lever in its kind state holds the door back.
    EXPECT_EQ(door->GetState(), unsigned(LogicalItemStates::kWaiting));
    // Empties the list so that the later checks see only screens prepared by the lever's changes,
    // not by starting the scene.
    flow.ClearPreparedScreens();
    flow.SetRestoringState(true);
    // The lever is a child of the door and opens it on reaching 2001. This is the opposite of
    // blocked_by in the table above, where the blocker holds its door at 2001 and lets it go at
    // 2000.
    Helper().SetLOState("lever", 2001);
    flow.SetRestoringState(false);
    EXPECT_EQ(door->GetState(), unsigned(LogicalItemStates::kAccessController));
    EXPECT_TRUE(flow.GetPreparedScreens().empty());
    Helper().SetLOState("lever", 2000);
    // Puts the door back to waiting explicitly, so that the next lever change has to open it
    // again. The same move from 2000 to 2001, now with restoring off, must leave exactly "hall"
    // prepared.
    Helper().SetLOState("door_lever", LogicalItemStates::kWaiting);
    Helper().SetLOState("lever", 2001);
    EXPECT_EQ(door->GetState(), unsigned(LogicalItemStates::kAccessController));
    EXPECT_EQ(flow.GetPreparedScreens(), std::vector<str>{"hall"});

    // The key used at its door (1004) is done when the door is visited.
    Helper().SetLOState("key", 1004);
    // The door is set to visited directly, so it is this state change, not a click, that must move
    // the key from 1004 to 1000.
    Helper().SetLOState("door_key", LogicalAccessControllerItem::kVisited);
    EXPECT_EQ(Item("key")->GetState(), 1000u);
    EXPECT_TRUE(Item("door_key")->IsDone());
}

// A connection needs an access controller at its "from" end and a scene area at its "to" end. The
// four rows break one end at a time, first with an unknown name and then with an item of the wrong
// kind, and expect a fatal message naming the culprit.
TEST_F(AccessControllerTest, ConnectionsNameADoorAndAnArea) {
    const char* cases[][2] = {
        {"{ from = 'ghost', to = 'hall' }", "Can not find item ghost, to create basic connection"},
        {"{ from = 'hall', to = 'hall' }", "Can not find item hall, which implements AccessController"},
        {"{ from = 'door', to = 'ghost' }", "Can not find item ghost, to create basic connection"},
        {"{ from = 'door', to = 'door' }",
         "Can not find item door, which implements LogicalItemStates::Scene"},
    };
    for (const auto& c : cases) {
        // Builds a small scene holding only "hall" (3500) and "door" (3000) and splices the faulty
        // connection into it. The message is compared whole, so any change to its wording in the
        // engine has to be repeated in the table.
        EXPECT_EQ(c[1], game_test::FatalMessageOf([&] {
                      Play(
                          std::string("{ { LogicalItems = { { item = 'hall', states = { { state = 3500 } } },"
                                      " { item = 'door', states = { { state = 3000 } } } },"
                                      " SceneConnections = { ") +
                              c[0] + " } } }",
                          {});
                  }))
            << c[0];
        // Drops the singleton after the failed start, so that the next row does not begin with
        // what this one left behind.
        PuzzleLogicalSequence::Destroy();
    }
}

// The markers point at a door into a close-up while something is left there or
// nothing there is to do, never at a door done.
TEST_F(AccessControllerTest, TheMarkersLeaveADoorWhoseCloseUpIsDone) {
    // The box holds two items, while the talk area holds none. That is why the talk door stays
    // marked until the door itself is done, but the box door also loses its mark once both items
    // inside are done.
    Play(R"({ {
      LogicalItems = {
        { item = 'scene', states = { { state = 3500 } }, items = { 'door_box', 'door_talk' } },
        { item = 'box', states = { { state = 3501 } }, items = { 'shard', 'coin' } },
        { item = 'talk', states = { { state = 3502 } } },
        { item = 'shard', states = { { state = 1, sets = { { asset = 'box_pr_shard', screen = 'box' } } } } },
        { item = 'coin', states = { { state = 1, sets = { { asset = 'box_pr_coin', screen = 'box' } } } } },
        { item = 'door_box', states = { { state = 3000, sets = { { asset = 'scene_pr_box', screen = 'scene' } } },
          { state = 3001, sets = { { asset = 'scene_pr_box', screen = 'scene' } } } } },
        { item = 'door_talk', states = { { state = 3000, sets = { { asset = 'scene_pr_talk', screen = 'scene' } } },
          { state = 3001, sets = { { asset = 'scene_pr_talk', screen = 'scene' } } } } },
      },
      SceneConnections = { { from = 'door_box', to = 'box' }, { from = 'door_talk', to = 'talk' } },
    } })",
         {"scene_pr_box", "scene_pr_talk"});
    // In these rows 1 is an item still to do and 3 one that is done; 3000 is an open door and 3001
    // a door done. With shard and coin both at 3, only "scene_pr_talk" remains; with one of them
    // back at 1, "scene_pr_box" is marked as well.
    const struct {
        const char* what;
        unsigned shard, coin, box, talk;
        Lines marked;
    } cases[] = {
        {"both left", 1, 1, 3000, 3000, {"scene_pr_box", "scene_pr_talk"}},
        {"one left", 3, 1, 3000, 3000, {"scene_pr_box", "scene_pr_talk"}},
        {"the other left", 1, 3, 3000, 3000, {"scene_pr_box", "scene_pr_talk"}},
        {"none left", 3, 3, 3000, 3000, {"scene_pr_talk"}},
        {"the talk's door done", 1, 1, 3000, 3001, {"scene_pr_box"}},
        {"the box's door done", 1, 1, 3001, 3000, {"scene_pr_talk"}},
    };
    for (const auto& c : cases) {
        // All four states are set for each row, so nothing carries over from the row before.
        // make_pair turns the literals into const char*, which gives the pairs one common type;
        // the braced list could not be looped over otherwise.
        for (const auto& state : {std::make_pair("shard", c.shard), std::make_pair("coin", c.coin),
                                  std::make_pair("door_box", c.box), std::make_pair("door_talk", c.talk)})
            Helper().SetLOState(state.first, state.second);
        // Both modes must give the same marks, so each row is checked twice.
        for (unsigned mode : {6002u, 3501u}) {
            // A fresh vector for each mode, because the area fills it through a reference and
            // marks from the first pass must not mix with the second.
            std::vector<VisualItemSet*> sets;
            Block().FindArea("scene")->CollectHighlightSets(sets, mode);
            Lines marked;
            // A null entry becomes "none", so it shows up as a failed comparison instead of a
            // crash. The comparison also fixes the order, which follows the scene's item list.
            for (VisualItemSet* set : sets) marked.push_back(set ? set->GetName().c_str() : "none");
            EXPECT_EQ(c.marked, marked) << c.what << " in mode " << mode;
        }
    }
}

// A spot looked at has shown what it has in that state: neither the markers
// nor the hint point at it, nor at a door into a close-up whose spots are all
// looked at; a new state of the spot is worth a look again.
TEST_F(AccessControllerTest, TheMarkersAndTheHintLeaveASpotLookedAt) {
    // The hall is a full scene without items, so its door never appears among the marked sets
    // here, though the hint can still choose it. The box contains a single spot, so looking at
    // that one is enough to use up its door.
    Play(R"({ {
      LogicalItems = {
        { item = 'scene', states = { { state = 3500 } }, items = { 'painting', 'door_hall', 'door_box' } },
        { item = 'box', states = { { state = 3501 } }, items = { 'seeds' } },
        { item = 'hall', states = { { state = 3500 } } },
        { item = 'painting', states = { { state = 6002, sets = { { asset = 'scene_pr_painting', screen = 'scene' } } },
          { state = 6003, sets = { { asset = 'scene_pr_painting', screen = 'scene' } } } } },
        { item = 'seeds', states = { { state = 6002, sets = { { asset = 'box_pr_seeds', screen = 'box' } } } } },
        { item = 'door_box', states = { { state = 3000, sets = { { asset = 'scene_pr_box', screen = 'scene' } } } } },
        { item = 'door_hall', states = { { state = 3000, sets = { { asset = 'scene_pr_hall', screen = 'scene' } } } } },
      },
      SceneConnections = { { from = 'door_box', to = 'box' }, { from = 'door_hall', to = 'hall' } },
    } })",
         {"scene_pr_painting", "scene_pr_box", "scene_pr_hall"});
    LogicalAreaItem* scene = Block().FindArea("scene");
    // Collects the marks again on each call, so the same check can be repeated after each change
    // of state.
    const auto marked = [&] {
        std::vector<VisualItemSet*> sets;
        scene->CollectHighlightSets(sets, 6002);
        Lines names;
        for (VisualItemSet* set : sets) names.push_back(set ? set->GetName().c_str() : "none");
        return names;
    };
    // Unlike the markers, the hint yields one set at most, with "none" standing for a null result.
    const auto hinted = [&] {
        VisualItemSet* set = scene->FindHintSet(false);
        return std::string(set ? set->GetName().c_str() : "none");
    };
    EXPECT_EQ((Lines{"scene_pr_painting", "scene_pr_box"}), marked());
    // The painting is marked too, but the hint goes to a door: of door_hall and door_box, the one
    // listed last in the scene.
    EXPECT_EQ("scene_pr_box", hinted()) << "the last door";

    // The click returns false and yet has an effect: it records the painting as looked at in state
    // 6002, which the next check relies on.
    EXPECT_FALSE(Click("scene_pr_painting")) << "a spot takes no click";
    EXPECT_EQ((Lines{"scene_pr_box"}), marked()) << "the painting looked at";
    // The record belongs to a spot together with its state, so 6003 counts as not yet seen and the
    // mark returns.
    Helper().SetLOState("painting", 6003);
    EXPECT_EQ((Lines{"scene_pr_painting", "scene_pr_box"}), marked()) << "in a new state";

    // The seeds in the box looked at, the box has nothing left: its door is
    // neither marked nor hinted at.
    GameState::Instance().MarkSpotLookedAt("seeds", 6002);
    // The painting stays marked because its state 6003 has not been looked at. With door_box out,
    // the hint falls back to the remaining door, door_hall, and still does not choose the
    // painting.
    EXPECT_EQ((Lines{"scene_pr_painting"}), marked());
    EXPECT_EQ("scene_pr_hall", hinted());
}

}  // namespace
