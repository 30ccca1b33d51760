/*
 * Plays small Lua scenes with items that take a held book and checks where the book ends up. The
 * fixture plays kShelf before a test, gives some sets a picture so that they have a centre, and
 * looks up the shelf and the book. A test then holds the book, clicks a set and compares the
 * item's state, the sets' centres, the sounds and the log. Tests with data of their own destroy
 * the running sequence first and play theirs in its place.
 */
#include <boost/make_shared.hpp>
#include <string>

#include "SceneObjectsKit.h"
#include "engine/lo/LogicalInvenoryItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalRepickableItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/Image.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "support/StubTexture.h"

using namespace lantern_works;
using KS50::str;
using KS50::TVec2;

namespace {

// The book goes on the shelf's right spot; on spot a (901, placed by its
// first element entry) or spot b (902, centred on its spot) it lies there.
// The tray is a plain placement of the book.
const char kShelf[] = R"({ {
  LogicalItems = {
    { item = 'scene', states = { { state = 3500 } }, items = { 'shelf', 'tray' } },
    { item = 'book', items = { 'book_1' }, states = { { state = 1002 } } },
    { item = 'book_1', states = { { state = 1 } } },
    { item = 'shelf', items = { 'book' }, correctplace = 'scene_pr_right', placable = true,
      repickable_elements = { { state = 901, shiftx = 10, shifty = 20 }, 'skipped',
                              { state = 901, shiftx = 99, shifty = 99 } },
      states = {
        { state = 900 },
        { state = 901, sets = { { asset = 'scene_pr_book_a', screen = 'scene' } },
          dummy_sets = { { asset = 'scene_pr_spot_a', screen = 'scene' } } },
        { state = 902, sets = { { asset = 'scene_pr_book_b', screen = 'scene' } },
          dummy_sets = { { asset = 'scene_pr_spot_b', screen = 'scene' } } },
        { state = 5, sets = { { asset = 'scene_pr_right', screen = 'scene' },
          { asset = 'scene_pr_spot_a', screen = 'scene' }, { asset = 'scene_pr_spot_b', screen = 'scene' },
          { asset = 'scene_pr_nowhere', screen = 'scene' } } },
        { state = 2, sets = { { asset = 'scene_pr_placed', screen = 'scene' } } },
      } },
    { item = 'tray', items = { 'book' }, states = { { state = 5, sets = { { asset = 'scene_pr_tray', screen = 'scene' } } },
      { state = 2, sets = { { asset = 'scene_pr_tray_full', screen = 'scene' } } } } },
  },
} })";

class PlacementItemTest : public scene_objects_test::SceneObjectsTest {
protected:
    // The base class comes first, then Play with the set names, because Picture and Item look up
    // what Play has made. The pointers shelf and book belong to this sequence, so a test that
    // destroys it must not use them afterwards.
    void SetUp() override {
        SceneObjectsTest::SetUp();
        Play(kShelf,
             {"scene_pr_book_a", "scene_pr_spot_a", "scene_pr_book_b", "scene_pr_spot_b", "scene_pr_right",
              "scene_pr_nowhere", "scene_pr_placed", "scene_pr_tray", "scene_pr_tray_full"});
        // Pictures where the element and the spots stand.
        Picture("scene_pr_book_a", TVec2(0, 0));
        Picture("scene_pr_book_b", TVec2(0, 0));
        // The element for spot b starts at (0, 0) and its spot at (300, 200), with pictures of one
        // size, so equal centres later show that the click moved something.
        Picture("scene_pr_spot_b", TVec2(300, 200));
        Picture("scene_pr_placed", TVec2(500, 400));
        shelf = Item<LogicalRepickableItem>("shelf");
        book = Item<LogicalInvenoryItem>("book");
        Helper().SetLOState("book_1", 3);
    }
    void TearDown() override {
        // Empties the sets while the pointers kept by Picture still hold, so before the base class
        // takes the scene down.
        for (VisualItemSet* set : pictured) set->DeleteItems();
        SceneObjectsTest::TearDown();
    }
    void Picture(const char* set, const TVec2& at) {
        VisualItem* item = new VisualItem();
        item->image.reset(new Image(boost::make_shared<StubTexture>(8, 8)));
        Set(set)->PutItem(item);
        Set(set)->SetPosition(at);
        pictured.push_back(Set(set));
    }
    // Offering the book takes it in hand; offering it again while it is held lets go of it, which
    // the tests use below. A failed assertion ends this helper, not the test that called it.
    void Hold() { ASSERT_TRUE(Block().OfferToInventory(book->GetInventoryEntry(), false)); }

    LogicalRepickableItem* shelf = nullptr;
    LogicalInvenoryItem* book = nullptr;
    std::vector<VisualItemSet*> pictured;
};

TEST_F(PlacementItemTest, TheCursorOverAPlaceAndAnElementToPickUp) {
    LoadCursor();
    // The same state gives different cursors by kind of item: in 5 the tray offers "use" and the
    // shelf "hotspot", and in 2 the tray keeps "use" while the shelf answers "-".
    const struct {
        const char* item;
        unsigned state;
        const char* set;
        const char* secondary;
    } cases[] = {
        {"tray", 5, "scene_pr_tray", "use"},
        {"shelf", 5, "scene_pr_right", "hotspot"},
        {"shelf", 901, "scene_pr_book_a", "hotspot"},
        {"shelf", 2, "scene_pr_placed", "-"},
        // A placed placement still offers the use; only 3 and 6 do not.
        {"tray", 2, "scene_pr_tray_full", "use"},
    };
    for (const auto& c : cases) {
        Helper().SetLOState(c.item, c.state);
        EXPECT_EQ(CursorOver(Item(c.item), c.set), c.secondary) << c.item << " in " << c.state;
    }
}

TEST_F(PlacementItemTest, WrongSpotsPickingUpAgainAndTheRightSpot) {
    ASSERT_TRUE(shelf && book);
    EXPECT_EQ(shelf->GetState(), 5u);
    // Three entries leave one position: the string 'skipped' is no table, and the second entry for
    // 901, with (99, 99), loses to the first, with (10, 20).
    EXPECT_EQ(shelf->GetElementPositions().size(), 1u);
    // On spot a the element stands where the first entry of 901 says.
    Hold();
    // The clicked set picks the state: scene_pr_spot_a is in the dummy_sets of 901, so the shelf
    // goes from 5 to 901. Spot b leads to 902 in the same way.
    EXPECT_TRUE(Click("scene_pr_spot_a"));
    EXPECT_EQ(shelf->GetState(), 901u);
    EXPECT_EQ(Set("scene_pr_book_a")->GetCenter(), TVec2(10, 20));
    // The placed position comes from the set of state 2 and is known although the shelf is still
    // in 901.
    EXPECT_EQ(shelf->GetPlacedPosition(), Set("scene_pr_placed")->GetCenter());
    EXPECT_TRUE(Heard("sound default_Placedon_wrongly"));
    // With an item held, the lying element is not picked up.
    Helper().SetLOState("book", 1004);
    Hold();
    EXPECT_FALSE(Click("scene_pr_book_a"));
    EXPECT_EQ(shelf->GetState(), 901u);
    // With nothing held it returns to the inventory.
    Block().OfferToInventory(book->GetInventoryEntry(), false);
    // Suppressed beforehand, so that the check after the click shows that picking up lifts it.
    book->SetEntrySuppressed(true);
    // Click answers false here as it did for the refused click above, so the states tell the two
    // apart: the shelf is back in 5 and the book in 1004.
    EXPECT_FALSE(Click("scene_pr_book_a"));
    EXPECT_EQ(shelf->GetState(), 5u);
    EXPECT_EQ(book->GetState(), 1004u);
    EXPECT_FALSE(book->IsEntrySuppressed());
    // Spot b has no entry: centred on its spot.
    Hold();
    EXPECT_TRUE(Click("scene_pr_spot_b"));
    EXPECT_EQ(shelf->GetState(), 902u);
    EXPECT_EQ(Set("scene_pr_book_b")->GetCenter(), Set("scene_pr_spot_b")->GetCenter());
    Block().OfferToInventory(book->GetInventoryEntry(), false);
    EXPECT_FALSE(Click("scene_pr_book_b"));
    // Not placable: the right spot is a wrong one too, and one without a
    // state is fatal.
    Run("SetPlacable('shelf', false)");
    Run("SetPlacable('tray', true)");
    Hold();
    // With the shelf not placable, a state is sought whose dummy_sets hold scene_pr_right. Neither
    // 901 nor 902 has it, hence the fatal message, which is caught so that the test goes on.
    EXPECT_EQ("Should switch to repickable state, and none appropriate found.",
              game_test::FatalMessageOf([&] { Click("scene_pr_right"); }));
    EXPECT_EQ(shelf->GetState(), 5u);
    Run("SetPlacable('shelf', true)");
    // The fatal click changed nothing, so the book is still in hand and needs no new Hold.
    EXPECT_TRUE(Click("scene_pr_right"));
    EXPECT_EQ(shelf->GetState(), 2u);
    EXPECT_TRUE(shelf->IsDone());
    EXPECT_EQ(Set("scene_pr_placed")->GetCenter(), shelf->GetPlacedPosition());
    EXPECT_TRUE(Heard("sound default_Placedon"));
}

TEST_F(PlacementItemTest, APlacedPlacementTakesClicksAndDoesNothing) {
    Hold();
    EXPECT_TRUE(Click("scene_pr_tray"));
    EXPECT_EQ(Item("tray")->GetState(), 2u);
    // Drops what the placing itself noted, so that the empty log below speaks for the second click
    // alone.
    log.clear();
    EXPECT_TRUE(Click("scene_pr_tray_full"));
    EXPECT_EQ(Item("tray")->GetState(), 2u);
    EXPECT_TRUE(log.empty());
    // With nothing held, a waiting placement announces the click.
    Helper().SetLOState("tray", 5);
    EXPECT_FALSE(Click("scene_pr_tray"));
}

TEST_F(PlacementItemTest, ThePlacedPositionStaysUnknownWithoutASetInState2) {
    const char kBare[] = R"({ { LogicalItems = {
      { item = 'scene', states = { { state = 3500 } }, items = { 'bare' } },
      { item = 'bare', repickable_elements = {},
        states = { { state = 900 }, { state = 5, sets = { { asset = 'scene_pr_bare', screen = 'scene' } } } } } } } })";
    PuzzleLogicalSequence::Destroy();
    Play(kBare, {"scene_pr_bare"});
    LogicalRepickableItem* bare = Item<LogicalRepickableItem>("bare");
    // Cleared after loading, so the message must come from the click or what follows it, not from
    // Play.
    TPlatformTestEnv::Log().clear();
    EXPECT_FALSE(Click("scene_pr_bare"));
    EXPECT_FALSE(bare->KnowsPlacedPosition());
    EXPECT_TRUE(Logged("Repickable item bare has no placed set to take its position from"));
    // Moves to the unknown position are skipped.
    Helper().SetLOState("bare", 2);
    EXPECT_TRUE(bare->IsDone());
}

TEST_F(PlacementItemTest, BrokenRepickableData) {
    PuzzleLogicalSequence::Destroy();
    // The item has no state but 900, and that makes it a repickable item, whose table is required
    // even when it is empty, as the {} in the other scenes shows.
    EXPECT_EQ("Required subtable 'repickable_elements' not found", game_test::FatalMessageOf([&] {
                  Play("{ { LogicalItems = { { item = 'r', states = { { state = 900 } } } } } }", {});
              }));
    PuzzleLogicalSequence::Destroy();
    Play(R"({ { LogicalItems = {
      { item = 'scene', states = { { state = 3500 } }, items = { 'r' } },
      { item = 'r', repickable_elements = {},
        states = { { state = 900, sets = { { asset = 'scene_pr_r', screen = 'scene' } } },
        { state = 5, sets = { { asset = 'scene_pr_r', screen = 'scene' } } } } } } } })",
         {"scene_pr_r"});
    Helper().SetLOState("r", 900);
    // Calls the item directly in 900 with nothing held, which is the pick-up path. It needs a
    // child such as the shelf's book, and this item has no items.
    EXPECT_EQ("should have inventory child", game_test::FatalMessageOf([&] {
                  Item<LogicalRepickableItem>("r")->OnClick(Set("scene_pr_r"), false);
              }));
}

}  // namespace
