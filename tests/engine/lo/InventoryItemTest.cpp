#include <memory>
#include <string>

#include "SceneObjectsKit.h"
#include "engine/lo/LogicalInvenoryItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/surfaces/hud/InventoryContainerHudDrawer.h"
#include "implementation/surfaces/hud/InventoryEntry.h"
#include "support/StubTexture.h"

using namespace lantern_works;
using KS50::str;
using scene_objects_test::Lines;

namespace {

// "key" is made of three pieces and used on the socket; "gem" of one piece,
// without counter, used on the stand; "badge" of a three-piece search line
// and a vase; "pair" of a two-piece search line alone. The cover shares its
// set with the second socket.
const char kInventory[] = R"({ {
  LogicalItems = {
    { item = 'scene', states = { { state = 3500 } }, items = { 'socket', 'stand', 'socket_2', 'cover' } },
    { item = 'key', items = { 'key_1', 'key_2', 'key_3' }, states = { { state = 1002 } } },
    { item = 'key_1', states = { { state = 1 } } },
    { item = 'key_2', states = { { state = 1 } } },
    { item = 'key_3', states = { { state = 1 } } },
    { item = 'gem', show_counter = false, items = { 'gem_1' }, states = { { state = 1002 } } },
    { item = 'gem_1', states = { { state = 1 } } },
    { item = 'badge', items = { 'line', 'vase' }, states = { { state = 1002 } } },
    { item = 'line', items = { 'line_1', 'line_2', 'line_3' }, states = { { state = 1001 } } },
    { item = 'line_1', states = { { state = 1 } } },
    { item = 'line_2', states = { { state = 1 } } },
    { item = 'line_3', states = { { state = 1 } } },
    { item = 'vase', states = { { state = 2000 } } },
    { item = 'pair', items = { 'pair_line' }, states = { { state = 1002 } } },
    { item = 'pair_line', items = { 'pair_1', 'pair_2' }, states = { { state = 1001 } } },
    { item = 'pair_1', states = { { state = 1 } } },
    { item = 'pair_2', states = { { state = 1 } } },
    { item = 'socket', items = { 'key' }, states = { { state = 5, sets = { { asset = 'scene_pr_socket', screen = 'scene' } } },
      { state = 2 } } },
    { item = 'stand', items = { 'gem' }, states = { { state = 5, sets = { { asset = 'scene_pr_stand', screen = 'scene' } } },
      { state = 2 } } },
    { item = 'socket_2', items = { 'key' }, states = { { state = 5, sets = { { asset = 'scene_pr_shared', screen = 'scene' } } },
      { state = 2 } } },
    { item = 'cover', states = { { state = 2000, sets = { { asset = 'scene_pr_shared', screen = 'scene' } } },
      { state = 2001 } } },
  },
} })";

class InventoryItemTest : public scene_objects_test::SceneObjectsTest {
protected:
    PuzzleLogicalSequence& Items() {
        return Play(kInventory, {"scene_pr_socket", "scene_pr_stand", "scene_pr_shared"});
    }
    LogicalInvenoryItem* Inv(const char* name) { return Item<LogicalInvenoryItem>(name); }
    // The entry's badge, "-" without an entry in the bar.
    std::string Badge(const char* name) {
        const InventoryContainer::EntryPtr entry = Inventory().FindEntry(name, true);
        if (!entry) return "-";
        return std::to_string(entry->GetCount()) + "/" + std::to_string(entry->GetTotal());
    }
    bool Held(const char* name) {
        return Block().GetHeldItem() == Item(name) && window->GetOverlayImage() &&
               window->GetOverlayImage() == Inv(name)->GetInventoryEntry();
    }
    void Find(const char* piece) { Helper().SetLOState(piece, 3); }
};

TEST_F(InventoryItemTest, PiecesFillTheBadgeThenTheItemIsPickedPutBackAndSwapped) {
    Items();
    LogicalInvenoryItem* key = Inv("key");
    EXPECT_EQ(key->GetState(), 1002u);
    EXPECT_EQ(Badge("key"), "-");
    Find("key_1");
    EXPECT_EQ(key->GetState(), 1002u);
    EXPECT_EQ(Badge("key"), "1/3");
    Find("key_2");
    Find("key_3");
    EXPECT_EQ(key->GetState(), 1004u);
    EXPECT_EQ(Badge("key"), "3/3");
    EXPECT_EQ(Inventory().GetEntries().size(), 1u);

    // Without a counter the badge keeps its first numbers.
    Find("gem_1");
    EXPECT_EQ(Inv("gem")->GetState(), 1004u);
    EXPECT_EQ(Badge("gem"), "0/1");

    // A click on the entry picks the item up, another puts it back.
    log.clear();
    EXPECT_TRUE(Block().OfferToInventory(key->GetInventoryEntry(), false));
    EXPECT_EQ(key->GetState(), 1003u);
    EXPECT_TRUE(Held("key"));
    EXPECT_EQ(key->GetInventoryEntry()->GetPresentationState(), InventoryEntry::kHeld);
    EXPECT_TRUE(Heard("sound item_pick"));
    // Picking the gem puts the key back first.
    EXPECT_TRUE(Block().OfferToInventory(Inv("gem")->GetInventoryEntry(), false));
    EXPECT_EQ(key->GetState(), 1004u);
    EXPECT_EQ(key->GetInventoryEntry()->GetPresentationState(), InventoryEntry::kShown);
    EXPECT_TRUE(Held("gem"));
    EXPECT_TRUE(Block().OfferToInventory(Inv("gem")->GetInventoryEntry(), false));
    EXPECT_EQ(Inv("gem")->GetState(), 1004u);
    EXPECT_EQ(Block().GetHeldItem(), nullptr);
    EXPECT_FALSE(window->GetOverlayImage());
    EXPECT_TRUE(Heard("sound item_place"));
    // An entry nobody owns is not taken.
    EXPECT_FALSE(Block().OfferToInventory(boost::make_shared<InventoryEntry>("stranger"), false));

    // A held item is never restored as held.
    PuzzleLogicalSequence::GetInstance()->SetRestoringState(true);
    Helper().SetLOState("key", 1003);
    PuzzleLogicalSequence::GetInstance()->SetRestoringState(false);
    EXPECT_EQ(key->GetState(), 1004u);
    EXPECT_EQ(Block().GetHeldItem(), nullptr);

    // Suppressed, reaching the bar adds no entry.
    Inventory().RemoveEntry(key->GetInventoryEntry());
    key->SetEntrySuppressed(true);
    Helper().SetLOState("key", 1002);
    Helper().SetLOState("key", 1004);
    EXPECT_EQ(Badge("key"), "-");

    // "ShowHudEntry" shows the entry again.
    key->GetInventoryEntry()->SetPresentationState(InventoryEntry::kFlying);
    Run("ShowHudEntry('key')");
    EXPECT_EQ(key->GetInventoryEntry()->GetPresentationState(), InventoryEntry::kShown);
}

// The HUD's real bar, its one slot at (300, 640): a press on the gem's slot
// reaches the started flow, which puts the gem on the cursor.
TEST_F(InventoryItemTest, APressOnTheBarsEntryPutsTheItemOnTheCursor) {
    VisualItemSet slot("hud_rg_caseslot01");
    VisualItem* item = new VisualItem();
    item->image.reset(new Image(boost::make_shared<StubTexture>(8, 8)));
    slot.PutItem(item);
    slot.SetPosition(KS50::TVec2(300, 640));
    const boost::shared_ptr<InventoryContainerHudDrawer> bar =
        boost::make_shared<InventoryContainerHudDrawer>(VisualItemSetList{&slot}, VisualItemSetList{});
    hud.entryClicked = &bar->entryClickedEvent;
    // However the test ends, the HUD lets go of the bar's event before the
    // bar goes, and the slot's picture goes.
    const std::shared_ptr<void> release(nullptr, [&](void*) {
        hud.entryClicked = nullptr;
        slot.DeleteItems();
    });
    Items();
    GameState::Instance().SetCurrentLocation("scene");
    PuzzleLogicalSequence::GetInstance()->Start();
    Find("gem_1");
    LogicalInvenoryItem* gem = Inv("gem");
    const KS50::TVec2 at = bar->GetEntryPosition(gem->GetInventoryEntry());
    ASSERT_GE(at.x, 0.0f);
    log.clear();
    EXPECT_TRUE(bar->OnMouseDown(KS50::TPoint(int(at.x), int(at.y))));
    EXPECT_TRUE(Held("gem"));
    EXPECT_EQ(gem->GetInventoryEntry()->GetPresentationState(), InventoryEntry::kHeld);
    EXPECT_TRUE(Heard("sound item_pick"));
}

TEST_F(InventoryItemTest, TheBadgeCountsASearchLineByItsInstances) {
    Items();
    // The vase rests done in 2000: one of four.
    Find("line_1");
    EXPECT_EQ(Badge("badge"), "2/4");
    Find("line_2");
    Find("line_3");
    EXPECT_EQ(Item("line")->GetState(), 1000u);
    EXPECT_EQ(Inv("badge")->GetState(), 1004u);
    EXPECT_EQ(Badge("badge"), "4/4");
}

// The line is not done with its first instance, yet that piece is carried.
TEST_F(InventoryItemTest, AnItemOfOneSearchLineIsInTheBarFromItsFirstPiece) {
    Items();
    EXPECT_EQ(Badge("pair"), "-");
    Find("pair_1");
    EXPECT_EQ(Item("pair_line")->GetState(), 1001u);
    EXPECT_EQ(Inv("pair")->GetState(), 1002u);
    EXPECT_EQ(Badge("pair"), "1/2");
    Find("pair_2");
    EXPECT_EQ(Inv("pair")->GetState(), 1004u);
    EXPECT_EQ(Badge("pair"), "2/2");
    EXPECT_EQ(Inventory().GetEntries().size(), 1u);
}

TEST_F(InventoryItemTest, AUseOnThePlacementAndAWrongPlacement) {
    Items();
    for (const char* piece : {"key_1", "key_2", "key_3", "gem_1"}) Find(piece);
    LogicalInvenoryItem* key = Inv("key");
    LogicalInvenoryItem* gem = Inv("gem");

    // The gem on the key's socket: put back, the message and the sound.
    ASSERT_TRUE(Block().OfferToInventory(gem->GetInventoryEntry(), false));
    log.clear();
    EXPECT_FALSE(Click("scene_pr_socket"));
    EXPECT_EQ(gem->GetState(), 1004u);
    EXPECT_EQ(Block().GetHeldItem(), nullptr);
    EXPECT_FALSE(window->GetOverlayImage());
    EXPECT_TRUE(Heard("status It won't work here."));
    EXPECT_TRUE(Heard("sound default_PlacedOnWrongly"));
    // Where another item takes the click, nothing is said.
    ASSERT_TRUE(Block().OfferToInventory(gem->GetInventoryEntry(), false));
    log.clear();
    EXPECT_TRUE(Click("scene_pr_shared"));
    EXPECT_TRUE(Held("gem"));
    EXPECT_FALSE(Heard("status It won't work here."));
    EXPECT_FALSE(Heard("sound default_PlacedOnWrongly"));

    // The key on its socket: placed; the key stays in use while the second
    // socket waits for it.
    ASSERT_TRUE(Block().OfferToInventory(key->GetInventoryEntry(), false));
    log.clear();
    EXPECT_TRUE(Click("scene_pr_socket"));
    EXPECT_EQ(Item("socket")->GetState(), 2u);
    EXPECT_TRUE(Heard("sound default_Placedon"));
    EXPECT_EQ(key->GetState(), 1003u);
    Helper().SetLOState("cover", 2001);
    EXPECT_TRUE(Click("scene_pr_shared"));
    EXPECT_EQ(Item("socket_2")->GetState(), 2u);
    EXPECT_EQ(key->GetState(), 1000u);
    EXPECT_FALSE(Inventory().HasEntry("key"));
    EXPECT_FALSE(window->GetOverlayImage());
    EXPECT_EQ(Block().GetHeldItem(), nullptr);
}

}  // namespace
