/*
 * Drives VisualItemManager from small Lua tables and checks its draw list, its sets by name, hit
 * tests, cloning, animations and fatal messages. The fixture puts three recording textures in the
 * cache before anything loads, so the "pics/" paths find them there, and swaps in its own map of
 * persistent managers for reference entries. A test calls Load, which replaces the manager, then
 * changes it and compares names in draw order, textures drawn or messages. Time moves only when a
 * test advances the driven clock. Teardown deletes the managers before the base fixture destroys
 * the singletons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/particles/TLuaParticleSystem.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/SetTestKit.h"
#include "engine/visualitem/TextureCache.h"
#include "engine/visualitem/VisualItemManager.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using item_test::RecordingTexture;
using KS50::TPoint;
using KS50::TRect;
using KS50::TVec2;
using KS50::TVec3;

namespace {

typedef std::vector<std::string> Names;

// Keeps the steps it is updated by.
class RecordingParticles : public KS50::TLuaParticleSystem {
public:
    // The base update is not called, so nothing is simulated and only the step lengths are kept.
    void Update(int32_t milliseconds) override { steps.push_back(milliseconds); }
    std::vector<int32_t> steps;
};

// Load puts this in front of each body, hence the closing comma. The sizes declared here count for
// layout: strip.png is 100 x 20 here, although its recording texture is made 64 x 32.
const char kTextures[] =
    "Textures = {{image = 'back.png', width = 64, height = 32}, {image = 'strip.png', width = 100, height = 20},"
    " {image = 'front.png', width = 64, height = 32}},";

// The persistent managers the "reference" entries see.
PersistentManagerMap& TestManagers() {
    // The map owns its managers through raw pointers and outlives each test, so TearDown has to
    // delete them and empty it.
    static PersistentManagerMap managers;
    return managers;
}

class VisualItemManagerTest : public set_test::SetTest {
protected:
    void SetUp() override {
        set_test::SetTest::SetUp();
        // Tests index the cached textures in this order: 0 is back.png, 1 is strip.png and 2 is
        // front.png.
        for (const char* name : {"back.png", "strip.png", "front.png"}) {
            cached.push_back(RecordingTexture::Make(name, 64, 32));
            // The key must be the same "pics/" path that Load hands to LoadItems, or the lookup
            // would miss the recording texture.
            TextureCache::Insert(KS50::str("pics/") + name, cached.back());
        }
        previousSource = SetPersistentManagersSource(&TestManagers);
    }
    void TearDown() override {
        // The old source goes back first, so no lookup can reach the map while its managers are
        // being deleted.
        SetPersistentManagersSource(previousSource);
        for (PersistentManagerMap::value_type& entry : TestManagers()) delete entry.second;
        TestManagers().clear();
        manager.reset();
        cached.clear();
        set_test::SetTest::TearDown();
    }

    // A new manager that read the definition (the body of a table).
    VisualItemManager& Load(const std::string& body, int layers = -1, bool disabled = false) {
        // A second Load deletes the earlier manager, so item and set pointers taken from it must
        // not be used afterwards. The new one is stored before it reads anything, so it stays in
        // place even if reading is fatal.
        manager.reset(new VisualItemManager());
        // With layers at -1 an entry keeps its own visibility_layers; the 2 passed by one test
        // replaces them all.
        manager->LoadItems(*Table(std::string("{") + kTextures + body + "}"), "pics/", layers, disabled);
        return *manager;
    }
    void LoadAnimations(const std::string& list) { manager->LoadAnimations(*Table(list), 0, false, nullptr); }
    std::string LoadError(const std::string& body) {
        return FatalMessageOf([&] { Load(body); });
    }
    // The names run from bottom to top: the first is drawn first and later ones may cover it.
    Names DrawOrder() const {
        Names names;
        for (const VisualItem* item : manager->GetDrawList()) names.push_back(item->name.c_str());
        return names;
    }
    static Names NamesOf(const VisualItemSetList& sets) {
        Names names;
        for (const VisualItemSet* set : sets) names.push_back(set->GetName().c_str());
        return names;
    }
    static std::string TextureOf(const VisualItem& item) {
        return item.image->sprite->GetTexture()->GetName().c_str();
    }
    Names DrawnTextures() {
        // Recorded calls pile up during a test, so they are cleared to leave just those of this
        // one draw.
        Draws().clear();
        Open2d();
        manager->Draw(1, 0);
        Close2d();
        Names names;
        for (const RecordingTexture::DrawCall& call : Draws()) names.push_back(call.texture);
        return names;
    }
    // A persistent manager "shared" with the set "trio" of three items and
    // the set "holey" whose slot 0 is missing.
    void AddSharedManager() {
        VisualItemManager* shared = new VisualItemManager();
        // The map takes the manager before it loads, so TearDown deletes it even when loading
        // fails.
        TestManagers()["shared"] = shared;
        shared->LoadItems(*Table(std::string("{") + kTextures + R"(Items = {
                {name = 'trio', index = 0, image = {image = 'back.png'}},
                {name = 'trio', index = 1, image = {image = 'strip.png'}},
                {name = 'trio', index = 2, image = {image = 'front.png'}},
                {name = 'holey', index = 1, image = {image = 'back.png'}},
                {name = 'holey', index = 2, image = {image = 'front.png'}},
            }})"),
                          "pics/", -1, false);
    }

    // Keeps a reference beside the one in the cache, so a test can change a texture's load state
    // and compare pointers.
    std::vector<boost::shared_ptr<RecordingTexture>> cached;
    std::unique_ptr<VisualItemManager> manager;
    PersistentManagersSource previousSource = nullptr;
};

// The x values are left edges, so the three pictures lie side by side: a covers 0 to 64, b 100 to
// 200 and c 200 to 264. All of them start at y 0.
const char kThree[] = R"(Items = {
    {name = 'a', image = {image = 'back.png'}},
    {name = 'b', image = {image = 'strip.png', x = 100}},
    {name = 'c', image = {image = 'front.png', x = 200}},
})";

TEST_F(VisualItemManagerTest, ItemsGoIntoTheDrawListAndIntoSetsByName) {
    Load(R"(Items = {
        {name = 'door', index = 0, image = {image = 'back.png'}},
        {name = 'door', index = 1, image = {image = 'front.png'}},
        {image = {image = 'strip.png'}},
        {name = 'lamp', visibility_layers = 4, image = {image = 'front.png'}},
    })");
    EXPECT_EQ(DrawOrder(), (Names{"door", "door", "", "lamp"}));
    // The item without a name is drawn but belongs to no set, so four items give only two sets.
    EXPECT_EQ(manager->GetSetMap().size(), 2u);
    VisualItemSet* door = manager->GetSet("door", false);
    ASSERT_EQ(door->GetSize(), 2u);
    EXPECT_TRUE(door->GetItem(0)->enabled);
    // Only one item of a set shows at a time, beginning with slot 0, so front.png of the door is
    // missing from the drawn textures below.
    EXPECT_FALSE(door->GetItem(1)->enabled);
    EXPECT_EQ(DrawnTextures(), (Names{"back.png", "strip.png"}));  // layer 4 is not drawn
    // Set names are matched with their case. The flag picks the outcome of a miss: true returns
    // null, false is fatal.
    EXPECT_EQ(manager->GetSet("Door", true), nullptr);
    EXPECT_EQ(FatalMessageOf([&] { manager->GetSet("Door", false); }), "Set with name 'Door' not found");
    EXPECT_EQ(manager->FindSetOfItem(door->GetItem(1)), door);
    EXPECT_EQ(manager->FindSetOfItem(manager->GetDrawList().back()), manager->GetSet("lamp", false));
    // Texture names, unlike set names, are found whatever their case.
    EXPECT_EQ(manager->FindDynamicTexture("FRONT.PNG")->texture, cached[2]);
    // All pictures start at 0, 0, so the width of 100 comes from the strip and the height of 32
    // from the other two.
    EXPECT_EQ(manager->GetBoundingRect(), TRect(0, 0, 100, 32));
}

TEST_F(VisualItemManagerTest, LayersAndDisabledApplyToEverythingRead) {
    Load(R"(Items = {
        {name = 'a', visibility_layers = 4, image = {image = 'back.png'}},
        {name = 'b', index = 1, image = {image = 'front.png'}},
        {name = 'b', index = 0, visibility_layers = 8, image = {image = 'front.png'}},
    })",
         2, true);
    // The 2 replaces the layers 4 and 8 given by two entries and fills in for the entry that gives
    // none.
    for (const VisualItem* item : manager->GetDrawList()) EXPECT_EQ(item->visibilityLayers, 2u);
    EXPECT_FALSE(manager->GetSet("a", false)->IsEnabled());
    // Slot 1 of this set is read before slot 0, and the set must still come out disabled once both
    // are in.
    EXPECT_FALSE(manager->GetSet("b", false)->IsEnabled());
    EXPECT_EQ(DrawnTextures(), Names{});
}

TEST_F(VisualItemManagerTest, InsertAfterPutsNewItemsJustUnderTheNamedOne) {
    Load(std::string(kThree));
    manager->LoadItem(*Table("{name = 'x', insert_after = 'a', image = {image = 'back.png'}}"), -1, false);
    // Being inserted after an item means being drawn beneath it, so the new item takes the named
    // one's place in the list and pushes it up: x gets index 0 and a moves to 1.
    EXPECT_EQ(DrawOrder(), (Names{"x", "a", "b", "c"}));
    manager->LoadItem(*Table("{name = 'y', insert_after = 'c', image = {image = 'back.png'}}"), -1, false);
    EXPECT_EQ(DrawOrder(), (Names{"x", "a", "b", "y", "c"}));
    // Replacing zero characters inserts the entry for z in front of b. The offset is found in
    // another copy of the same text, so it fits this one as well.
    EXPECT_EQ(LoadError(std::string(kThree).replace(std::string(kThree).find("{name = 'b'"), 0,
                                                     "{name = 'z', insert_after = 'q', image = {image = 'back.png'}},")),
              "Can not insert item z after item q");
}

TEST_F(VisualItemManagerTest, AReferenceClonesASetOfAPersistentManager) {
    AddSharedManager();
    Load(std::string(kThree));
    VisualItem* first =
        manager->LoadItem(*Table("{name = 'copy', reference = {manager = 'shared', set = 'trio', x = 300, y = 200}}"),
                          -1, false);
    EXPECT_EQ(DrawOrder(), (Names{"a", "b", "c", "copy", "copy", "copy"}));
    VisualItemSet* copy = manager->GetSet("copy", false);
    ASSERT_EQ(copy->GetSize(), 3u);
    // For a reference, the return value is the clone in slot 0 of the new set.
    EXPECT_EQ(first, copy->GetItem(0));
    EXPECT_NE(first, TestManagers()["shared"]->GetSet("trio", false)->GetItem(0));
    // The reference's x and y become the position itself, which is the picture's centre. In an
    // image entry they give the top left corner instead: a 64 x 32 picture at 0, 0 has the
    // position 32, 16.
    EXPECT_EQ(first->image->GetPosition(false), TVec2(300, 200));
    EXPECT_EQ(TextureOf(*first), "back.png");

    // Under an item they land in reverse order.
    manager->LoadItem(*Table("{name = 'under', insert_after = 'b', reference = {manager = 'shared', set = 'trio'}}"),
                      -1, false);
    Names textures;
    for (const VisualItem* item : manager->GetDrawList())
        if (item->name == "under") textures.push_back(TextureOf(*item));
    // Each clone goes beneath the one inserted before it: back.png lands under b, strip.png under
    // back.png, and front.png ends up lowest.
    EXPECT_EQ(textures, (Names{"front.png", "strip.png", "back.png"}));
    // Only a lies below the three clones, so they begin at index 1.
    EXPECT_EQ(DrawOrder()[1], "under");

    // A missing slot 0 is skipped.
    manager->LoadItem(*Table("{name = 'holes', reference = {manager = 'shared', set = 'holey'}}"), -1, false);
    VisualItemSet* holes = manager->GetSet("holes", false);
    // The size counts slots up to the highest index, empty ones included: two items at 1 and 2
    // make a size of 3. Code that walks a set therefore has to expect null items.
    EXPECT_EQ(holes->GetSize(), 3u);
    EXPECT_EQ(holes->GetItem(0), nullptr);

    EXPECT_EQ(FatalMessageOf([&] {
                  manager->LoadItem(*Table("{name = 'n', reference = {manager = 'elsewhere', set = 'trio'}}"), -1,
                                    false);
              }),
              "Can not locate manager with name elsewhere");
    // The manager is found this time, so the message comes from the set lookup inside it.
    EXPECT_EQ(FatalMessageOf([&] {
                  manager->LoadItem(*Table("{name = 'n', reference = {manager = 'shared', set = 'duo'}}"), -1, false);
              }),
              "Set with name 'duo' not found");
}

TEST_F(VisualItemManagerTest, AMaskGoesToEveryImageOfEachItem) {
    Load(R"(Items = {{name = 'm', under_image = {image = 'back.png'}, image = {image = 'front.png'},
                      mask = {image = 'strip.png'}}})");
    const VisualItem* item = manager->GetDrawList().front();
    ASSERT_TRUE(item->mask);
    EXPECT_EQ(item->mask->textureName, KS50::str("strip.png"));
    // The item owns its single mask and the images only point to it, so the mask must live as long
    // as they use it.
    EXPECT_EQ(item->image->mask, item->mask.get());
    EXPECT_EQ(item->underImage->mask, item->mask.get());
}

TEST_F(VisualItemManagerTest, DrawingWaitsForTheTexturesThenFollowsTheList) {
    Load(R"(Items = {
        {name = 'back', image = {image = 'back.png'}},
        {name = 'strip', image = {image = 'strip.png'}},
        {name = 'front', image = {image = 'front.png'}},
    })");
    // With this set the recording textures also produce draws in the backend, which the checks on
    // its draw list rely on.
    for (const boost::shared_ptr<RecordingTexture>& texture : cached) texture->drawQuads = true;
    VisualItem* strip = manager->GetSet("strip", false)->GetItem(0);
    // A tiled item is drawn once for each of its two offsets, so strip.png shows up twice in the
    // result.
    strip->tiled = true;
    strip->tileOffsetA = TVec2(30, 0);
    strip->tileOffsetB = TVec2(-34, 0);

    // One texture that is not loaded holds back the whole manager, including the pictures above
    // and below it that are ready.
    cached[1]->SetLoadState(KS50::TAsset::kNotLoaded);
    EXPECT_FALSE(manager->AreTexturesLoaded());
    EXPECT_EQ(DrawnTextures(), Names{});
    EXPECT_TRUE(backend->draws.empty());

    cached[1]->SetLoadState(KS50::TAsset::kLoaded);
    EXPECT_EQ(DrawnTextures(), (Names{"back.png", "strip.png", "strip.png", "front.png"}));
    EXPECT_FALSE(backend->draws.empty());
    // The strip is 100 wide and starts at 0, so its centre is 50. The first tile is drawn at 80
    // and the second at 16.
    EXPECT_EQ(Draws()[1].params.transform.rows[2].x, 50 + 30);
    EXPECT_EQ(Draws()[2].params.transform.rows[2].x, 50 - 34);
    // Drawing leaves the second tile's offset on the image, so whatever offset was there before is
    // lost. Hit testing a tiled item, by contrast, puts the old offset back.
    EXPECT_EQ(strip->image->offset, TVec2(-34, 0));
}

TEST_F(VisualItemManagerTest, ProtectiveItemsShieldWhatLiesUnderThem) {
    Load(R"(Items = {
        {name = 'under', selectable = true, image = {image = 'back.png', x = 100}},
        {name = 'cover_pr_', image = {image = 'front.png', x = 100}},
        {name = 'open', selectable = true, image = {image = 'back.png', x = 300}},
    })");
    const TPoint onCover(110, 10);
    // The point lies in both pictures, which cover 100 to 164. The cover cannot be selected, but
    // with _pr_ in its name it ends the search, so the selectable item beneath is not reported.
    EXPECT_EQ(manager->HitTestItem(onCover, VisualItem::kHitBoundingBox), nullptr);
    EXPECT_EQ(manager->HitTestSet(TPoint(310, 10), VisualItem::kHitBoundingBox), manager->GetSet("open", false));
    EXPECT_EQ(manager->HitTestItem(TPoint(600, 10), VisualItem::kHitBoundingBox), nullptr);

    // A selectable protective item is the result itself.
    VisualItemSet* cover = manager->GetSet("cover_pr_", false);
    cover->SetSelectable(true);
    EXPECT_EQ(manager->HitTestSet(onCover, VisualItem::kHitBoundingBox), cover);
    // Only the topmost result counts: the set beneath the cover contains the point too, yet it
    // gives false in the next check.
    EXPECT_TRUE(manager->IsSetUnderPoint(onCover, VisualItem::kHitBoundingBox, cover));
    EXPECT_FALSE(manager->IsSetUnderPoint(onCover, VisualItem::kHitBoundingBox, manager->GetSet("under", false)));
    // Nothing lies at this point, and a null set matches that, so true here means that no set was
    // hit.
    EXPECT_TRUE(manager->IsSetUnderPoint(TPoint(900, 900), VisualItem::kHitDisabled, nullptr));

    // A disabled cover shields nothing.
    cover->SetEnabled(false);
    EXPECT_EQ(manager->HitTestSet(onCover, VisualItem::kHitBoundingBox), manager->GetSet("under", false));
}

TEST_F(VisualItemManagerTest, ATiledProtectiveItemShieldsAtBothOffsets) {
    Load(R"(Items = {
        {name = 'under', selectable = true, image = {image = 'back.png', x = 100}},
        {name = 'under2', selectable = true, image = {image = 'back.png', x = 300}},
        {name = 'band_pr_', image = {image = 'strip.png', x = 300}},
    })");
    VisualItem* band = manager->GetSet("band_pr_", false)->GetItem(0);
    // The strip covers 300 to 400 at offset A and 100 to 200 at offset B, so each of the two
    // copies lies over one selectable picture.
    band->tiled = true;
    band->tileOffsetA = TVec2(0, 0);
    band->tileOffsetB = TVec2(-200, 0);
    // The 7 differs from both tile offsets, so the later checks can tell a restored offset from
    // one left over by the hit test.
    band->SetOffset(TVec2(7, 0));
    EXPECT_EQ(manager->HitTestItem(TPoint(110, 10), VisualItem::kHitBoundingBox), nullptr);  // at offset B
    EXPECT_EQ(manager->HitTestItem(TPoint(310, 10), VisualItem::kHitBoundingBox), nullptr);  // at offset A
    EXPECT_EQ(band->image->offset, TVec2(7, 0));
    // The second copy now covers 700 to 800 and uncovers the point at 110. This also checks that
    // the offset is restored when neither copy is hit.
    band->tileOffsetB = TVec2(400, 0);
    EXPECT_EQ(manager->HitTestSet(TPoint(110, 10), VisualItem::kHitBoundingBox), manager->GetSet("under", false));
    EXPECT_EQ(band->image->offset, TVec2(7, 0));
}

TEST_F(VisualItemManagerTest, SetsAreFoundByPrefixAndByText) {
    Load(R"(Items = {
        {name = 'Door_a', image = {image = 'back.png'}},
        {name = 'door_b', image = {image = 'back.png'}},
        {name = 'do', image = {image = 'back.png'}},
        {name = 'window', image = {image = 'back.png'}},
        {name = 'hall_rg_1', image = {image = 'back.png'}},
        {name = 'yard_rg_2', image = {image = 'back.png'}},
    })");
    VisualItemSetList out, others;
    // The prefix matches in either case, so "DOOR" finds both spellings.
    manager->CollectSetsByPrefix(out, "DOOR", &others);
    EXPECT_EQ(NamesOf(out), (Names{"Door_a", "door_b"}));
    // The set 'do' is in neither list: a name shorter than the text searched for is passed over
    // entirely, so the two lists together need not hold every set.
    EXPECT_EQ(NamesOf(others), (Names{"hall_rg_1", "window", "yard_rg_2"}));

    out.clear();
    others.clear();
    manager->CollectSetsContaining(out, "oor", &others);
    EXPECT_EQ(NamesOf(out), (Names{"Door_a", "door_b"}));
    EXPECT_EQ(NamesOf(others), (Names{"hall_rg_1", "window", "yard_rg_2"}));
    out.clear();
    // Searching inside names heeds case, unlike the search by prefix. The list of others may be
    // null.
    manager->CollectSetsContaining(out, "OOR", nullptr);
    EXPECT_TRUE(out.empty());

    EXPECT_EQ(manager->FindSetContaining("indo", false), manager->GetSet("window", false));
    // With the flag true, several matches and no match both give null, so a caller cannot tell
    // them apart. With false, each is fatal with its own message.
    EXPECT_EQ(manager->FindSetContaining("_rg_", true), nullptr);
    EXPECT_EQ(manager->FindSetContaining("attic", true), nullptr);
    EXPECT_EQ(FatalMessageOf([&] { manager->FindSetContaining("_rg_", false); }),
              "Multiple occurences of substring _rg_ found. Please give better identifier");
    EXPECT_EQ(FatalMessageOf([&] { manager->FindSetContaining("attic", false); }),
              "Can not find set which contains name attic");

    // Sets with _rg_ in their name are switched off wherever it stands in the name; the window
    // stays on.
    manager->DisableRegionSets();
    EXPECT_FALSE(manager->GetSet("hall_rg_1", false)->IsEnabled());
    EXPECT_FALSE(manager->GetSet("yard_rg_2", false)->IsEnabled());
    EXPECT_TRUE(manager->GetSet("window", false)->IsEnabled());
}

TEST_F(VisualItemManagerTest, DrawOrderCanBeChanged) {
    Load(std::string(kThree));
    VisualItem* a = manager->GetSet("a", false)->GetItem(0);
    VisualItem* b = manager->GetSet("b", false)->GetItem(0);
    VisualItem* c = manager->GetSet("c", false)->GetItem(0);
    EXPECT_EQ(manager->GetItemDrawIndex(c), 2u);
    // As with insert_after, the moved item goes directly beneath the other: c leaves index 2 and
    // takes index 1, in front of b.
    manager->MoveItemAfter(c, b);
    EXPECT_EQ(DrawOrder(), (Names{"a", "c", "b"}));
    // A null target sends the item to the front of the list, below everything else.
    manager->MoveItemAfter(b, nullptr);
    EXPECT_EQ(DrawOrder(), (Names{"b", "a", "c"}));

    VisualItem loose;
    EXPECT_EQ(FatalMessageOf([&] { manager->GetItemDrawIndex(&loose); }), "Did not find the after item!");
    EXPECT_EQ(FatalMessageOf([&] { manager->MoveItemAfter(a, &loose); }), "Did not find the after item!");
    // Removing an item that is not in the list does nothing, whereas asking for its index is
    // fatal.
    manager->RemoveItemFromDrawList(&loose);
    // The fatal move took a out of the list; put it back before it is lost.
    manager->MoveItemAfter(a, nullptr);
    EXPECT_EQ(DrawOrder(), (Names{"a", "b", "c"}));

    manager->MoveAll(TVec2(10, 5));
    // The centre of a starts at 32, 16, so the move by 10, 5 gives 42, 21. The reset below takes
    // it back to where it was read.
    EXPECT_EQ(a->image->GetPosition(false), TVec2(42, 21));
    manager->ResetPositions();
    EXPECT_EQ(a->image->GetPosition(false), TVec2(32, 16));
    EXPECT_EQ(manager->GetBoundingRect(), TRect(0, 0, 264, 32));
}

TEST_F(VisualItemManagerTest, SetsAreClonedAddedAndDeleted) {
    Load(std::string(kThree));
    // Cloning a set that does not exist returns null instead of being fatal, so callers have to
    // check the result.
    EXPECT_EQ(manager->CloneSet("missing", "_2", false), nullptr);
    // The suffix is added to the name of the set and of its items. The last argument places the
    // clone: true puts it right beneath the source, false on top of everything.
    VisualItemSet* under = manager->CloneSet("b", "_under", true);
    VisualItemSet* top = manager->CloneSet("b", "_top", false);
    EXPECT_EQ(DrawOrder(), (Names{"a", "b_under", "b", "c", "b_top"}));
    EXPECT_EQ(under->GetItem(0)->name, KS50::str("b_under"));
    EXPECT_EQ(manager->GetSet("b_top", false), top);
    EXPECT_EQ(FatalMessageOf([&] { manager->CloneSet("b", "_top", false); }),
              "Trying to add allredy existing item by cloning b _top");

    VisualItemSet stray("stray");
    // The test owns this set because the call below fails before the manager takes it over. A set
    // owned by both would be deleted twice.
    VisualItemSet* lone = Own(new VisualItemSet("lone"));
    EXPECT_EQ(FatalMessageOf([&] { manager->AddSet(lone, &stray); }), "Could not find the set stray");

    // Deleting a set takes its items out wherever they stand.
    manager->MoveItemAfter(top->GetItem(0), nullptr);
    manager->DeleteSet(top);
    EXPECT_EQ(DrawOrder(), (Names{"a", "b_under", "b", "c"}));
    EXPECT_EQ(manager->GetSet("b_top", true), nullptr);

    VisualItemSet* c = manager->GetSet("c", false);
    // Removing, unlike deleting, leaves the set alive and hands it to the caller, who must add it
    // again or delete it.
    manager->RemoveSet(c);
    EXPECT_EQ(DrawOrder(), (Names{"a", "b_under", "b"}));
    // The second set marks the place: the added items go beneath it, so c ends up under a.
    manager->AddSet(c, manager->GetSet("a", false));
    EXPECT_EQ(DrawOrder(), (Names{"c", "a", "b_under", "b"}));

    // A set taken out outlives its manager without calling back into it.
    manager->RemoveSet(c);
    // Ownership passes to the test only once the manager has let go of the set, and before the
    // manager is destroyed.
    Own(c);
    manager.reset();
    c->AddAnimation(AnimationType::atScale, Constant(2, 2));
    EXPECT_EQ(c->GetAnimationMap().size(), 1u);
}

TEST_F(VisualItemManagerTest, TextIsLaidOutInARegionsPicture) {
    Load(R"(Items = {
        {name = 'label', text = {text = 'Hello', x = 0, y = 0, width = 50, height = 20}},
        {name = 'frame', image = {image = 'front.png', x = 200, y = 100}},
        {name = 'holey', index = 1, image = {image = 'back.png'}},
    })");
    manager->AdjustTextPosition("label", "frame");
    // The text takes over the frame's whole rectangle: 200 + 64 gives 264 and 100 + 32 gives 132.
    // Its own size of 50 x 20 is dropped.
    EXPECT_EQ(manager->GetSet("label", false)->GetItem(0)->textRect, TRect(200, 100, 264, 132));

    // A missing item 0 on either side leaves the text alone.
    manager->AdjustTextPosition("label", "holey");
    EXPECT_EQ(manager->GetSet("label", false)->GetItem(0)->textRect, TRect(200, 100, 264, 132));
    // The set exists but its slot 0 is null, so this has to return without touching a text or
    // being fatal.
    manager->AdjustTextPosition("holey", "frame");

    // A missing set is fatal, unlike a missing item, and the message tells which of the two names
    // was wrong.
    EXPECT_EQ(FatalMessageOf([&] { manager->AdjustTextPosition("nolabel", "frame"); }),
              "Can not locate textual asset with name 'nolabel' in adjust text position");
    EXPECT_EQ(FatalMessageOf([&] { manager->AdjustTextPosition("label", "noframe"); }),
              "Can not locae region asset with name 'noframe' in adjust text position");
}

TEST_F(VisualItemManagerTest, MalformedDefinitionsAreFatal) {
    EXPECT_EQ(LoadError("Items = {'door'}"), "Malformed entry within item table");
    // Replaces the manager left over from the failed load, so the animation tables below are read
    // into a complete one.
    Load(std::string(kThree));
    EXPECT_EQ(FatalMessageOf([&] { LoadAnimations("{'spin'}"); }), "Malformed animation table entry");
    EXPECT_EQ(FatalMessageOf([&] { LoadAnimations("{{name = 'a', type = 'wobble'}}"); }),
              "Unknown animation wobble");
    // A parent has to exist already when the entry that names it is read.
    EXPECT_EQ(FatalMessageOf([&] {
                  LoadAnimations("{{name = 'a', type = 'position', parent_animation_sequencer = 'nobody', {x = 1}}}");
              }),
              "Can not locate animation with name nobody");
}

TEST_F(VisualItemManagerTest, PositionsScalesAndIndicesOutOfRangeAreFatalNamingTheItem) {
    // In Lua 0/0 yields a NaN and 1/0 an infinity without an error, so such values reach the
    // reader as ordinary numbers. The cases put them in each kind of image, in the mask and in a
    // reference, and end with a finite index above the limit.
    const struct {
        const char* body;
        const char* message;
    } cases[] = {
        {"Items = {{name = 'door', image = {image = 'back.png', x = 0/0}}}",
         "Table element 'x' of item 'door' must be a finite number."},
        {"Items = {{name = 'door', over_image = {image = 'back.png', y = 1/0}}}",
         "Table element 'y' of item 'door' must be a finite number."},
        {"Items = {{name = 'door', under_image = {image = 'back.png', scale_x = -1/0}}}",
         "Table element 'scale_x' of item 'door' must be a finite number."},
        {"Items = {{name = 'door', image = {image = 'back.png', scale_y = 0/0}}}",
         "Table element 'scale_y' of item 'door' must be a finite number."},
        {"Items = {{name = 'door', image = {image = 'back.png'}, mask = {image = 'front.png', x = 0/0}}}",
         "Table element 'x' of item 'door' must be a finite number."},
        {"Items = {{name = 'copy', reference = {manager = 'shared', set = 'trio', y = 0/0}}}",
         "Table element 'y' of item 'copy' must be a finite number."},
        {"Items = {{name = 'door', index = 1e12, image = {image = 'back.png'}}}",
         "Table element 'index' of item 'door' can not be bigger than 65535."},
    };
    // The reference case needs a manager and a set that exist, so that its y is the only thing
    // wrong with it.
    AddSharedManager();
    for (const auto& c : cases) EXPECT_EQ(LoadError(c.body), c.message) << c.body;
}

TEST_F(VisualItemManagerTest, HugePositionsAndScalesHitTestWithoutOverflow) {
    Load(
        "Items = {{name = 'far', image = {image = 'back.png', x = 1e10, y = -1e10}},"
        " {name = 'wide', image = {image = 'back.png', scale_x = 1e30, scale_y = 1e30}}}");
    const VisualItemSet* far = manager->GetSet("far", false);
    const VisualItemSet* wide = manager->GetSet("wide", false);
    ASSERT_TRUE(far && wide);
    Image& farImage = *far->GetItem(0)->image;
    EXPECT_FALSE(farImage.HitTest(TPoint(0, 0), 1));
    // The centre is near 1e10, -1e10, far outside the int32_t range. Clamping it to that range
    // would put it exactly on this corner, and the test must still miss.
    EXPECT_FALSE(farImage.HitTest(TPoint(INT32_MAX, INT32_MIN), 1));
    // Its centre lies beyond any point too: the saturated distance misses.
    EXPECT_FALSE(wide->GetItem(0)->image->HitTest(TPoint(0, 0), 1));
    // Places set later by scripts: out of range, then no number at all.
    farImage.SetPosition(TVec2(3e38f, -3e38f));
    EXPECT_FALSE(farImage.HitTest(TPoint(INT32_MAX, INT32_MIN), 1));
    farImage.SetPosition(TVec2(std::nanf(""), 0));
    EXPECT_FALSE(farImage.HitTest(TPoint(0, 0), 1));
    // No result is checked: the call only has to come back while the position is a NaN.
    farImage.GetBoundingRect(false);
}

TEST_F(VisualItemManagerTest, AnimationsAttachToTheSetsTheyName) {
    Load(std::string(kThree));
    LoadAnimations(R"({
        {name = {'a', 'ghost', 'b'}, type = 'position', animation_name = 'slide', animation_duration = 1000,
         {time = 0, x = 0}, {time = 1000, x = 1000}},
        {name = 'ghost', type = 'scale', animation_name = 'never', {x = 2, y = 2}},
        {name = {'ghost'}, type = 'scale', animation_name = 'nowhere', {x = 2, y = 2}},
        {name = 'c', type = 'transparency', parent_animation_sequencer = 'slide', animation_name = 'follow',
         {time = 0, x = 1}, {time = 1000, x = 0}},
        {name = 'c', type = 'rotation', animation_name = 'turn', pivotx = 12.7, pivoty = -3.2, {x = 90}},
        {name = 'c', type = 'rotation', animation_name = 'bare', {x = 90}},
        {name = 'c', type = 'tint', animation_name = 'held', paused = true, animation_duration = 500,
         {time = 0, x = 1}, {time = 500, x = 0}},
    })");
    AnimationRegistry& registry = AnimationRegistry::GetInstance();
    // One animation object serves both a and b; the unknown name between them in the list is
    // skipped and does not stop b from getting it.
    const KeyedAnimation::Ptr slide = registry.FindAnimation("slide", false);
    EXPECT_EQ(manager->GetSet("a", false)->GetAnimation(AnimationType::atPosition), slide);
    EXPECT_EQ(manager->GetSet("b", false)->GetAnimation(AnimationType::atPosition), slide);
    // A single unknown name makes nothing; a list of unknown names makes an
    // animation that nobody applies (so nobody holds it either).
    EXPECT_FALSE(registry.FindAnimation("never", true));
    // Looking up a name that is absent must not leave an empty entry behind, so the count is
    // checked after the search.
    EXPECT_EQ(registry.GetEntries().count("never"), 0u);
    EXPECT_EQ(registry.GetEntries().count("nowhere"), 1u);

    const KeyedAnimation::Ptr follow = registry.FindAnimation("follow", false);
    // The child uses the parent's sequencer itself, not a copy, so starting or pausing slide does
    // the same to follow.
    EXPECT_EQ(follow->GetSequencer(), slide->GetSequencer());
    // The fractions are cut off towards zero: 12.7 becomes 12 and -3.2 becomes -3, where rounding
    // down would give -4.
    EXPECT_EQ(registry.FindAnimation("turn", false)->GetPivot(), TVec2(12, -3));
    // Without pivot keys both values stay at -10000, which keeps a missing pivot apart from one at
    // 0, 0.
    EXPECT_EQ(registry.FindAnimation("bare", false)->GetPivot(), TVec2(-10000, -10000));
    const Sequencer::Ptr held = registry.FindAnimation("held", false)->GetSequencer();
    EXPECT_TRUE(held->IsPaused());
    EXPECT_FALSE(held->IsFinished());
    EXPECT_FALSE(slide->GetSequencer()->IsPaused());

    // Each animation is listed once, in order of attachment.
    std::vector<std::string> listed;
    for (const KeyedAnimation::Ptr& animation : manager->GetAnimations()) listed.push_back(animation->GetName().c_str());
    // The first animation is on two sets yet listed once, and the one that no set took is not
    // listed at all.
    EXPECT_EQ(listed, (std::vector<std::string>{"slide", "follow", "turn", "bare", "held"}));
}

TEST_F(VisualItemManagerTest, ExtendedAnimationsRunTheFramesOfTheirSets) {
    Load(R"(Items = {
        {name = 'flip', index = 0, image = {image = 'back.png'}},
        {name = 'flip', index = 1, image = {image = 'back.png'}},
        {name = 'flip', index = 2, image = {image = 'back.png'}},
    })");
    // The second argument names the table to read: "screen" leads to the key screen_animations.
    manager->InitializeItemAnimations(*Table("{screen_animations = {{name = 'flip', type = 'animation_extended',"
                                             " default_framerate = 10, animation_name = 'run', animation_duration = 300, one_shot = true,"
                                             " {frame_start = 0, frame_end = 2}}}}"),
                                      "screen", true, nullptr);
    const KeyedAnimation::Ptr run = AnimationRegistry::GetInstance().FindAnimation("run", false);
    EXPECT_TRUE(run->GetSaveState());
    EXPECT_EQ(run->GetDefaultFramerate(), 10.0f);
    run->GetSequencer()->Start();
    VisualItemSet* flip = manager->GetSet("flip", false);
    // Five steps of 30 ms bring the sequencer to 150 of its 300 ms. Each update shows the value
    // reached by the one before, so the last of them shows 120 ms, which falls in the middle
    // frame.
    for (int frame = 0; frame < 5; ++frame) {
        time.Advance(30);
        manager->Update();
    }
    EXPECT_EQ(flip->GetCurrentIndex(), 1);
    // Ten more steps pass the end at 300 ms. The animation is one_shot, so it stays on the last
    // frame and does not begin again.
    for (int frame = 0; frame < 10; ++frame) {
        time.Advance(30);
        manager->Update();
    }
    EXPECT_EQ(flip->GetCurrentIndex(), 2);
}

TEST_F(VisualItemManagerTest, UpdateAppliesLastValuesThenAdvancesAtMostThirtyMilliseconds) {
    Load(std::string(kThree));
    // The value climbs by 1000 in 1000 ms, so each x checked below is also the number of
    // milliseconds played.
    LoadAnimations(R"({{name = 'a', type = 'position', animation_name = 'slide', animation_duration = 1000,
                        {time = 0, x = 0}, {time = 1000, x = 1000}}})");
    const KeyedAnimation::Ptr slide = AnimationRegistry::GetInstance().FindAnimation("slide", false);
    slide->GetSequencer()->Start();
    VisualItem* a = manager->GetSet("a", false)->GetItem(0);

    RecordingParticles* particles = new RecordingParticles();
    // The item takes ownership of the recorder, so the plain pointer is good only while that item
    // lives.
    manager->GetSet("b", false)->GetItem(0)->particles.reset(particles);

    // A gap of 100 ms counts as just 30, so a long stall cannot make the animation jump.
    time.Advance(100);
    EXPECT_TRUE(manager->Update());
    // The update applies the value from before the step and then advances, so the picture still
    // stands at 0 while the animation is already at 30.
    EXPECT_EQ(a->image->offset.x, 0);
    EXPECT_EQ(slide->GetValueX(), 30);
    // No time has passed, so this applies the 30 and advances by nothing; it is the 0 in the steps
    // below.
    manager->Update();
    EXPECT_EQ(a->image->offset.x, 30);
    time.Advance(12);
    manager->Update();
    EXPECT_EQ(particles->steps, (std::vector<int32_t>{30, 0, 12}));
    particles->steps.clear();

    // On the game clock, paused with the game, the animation stands still.
    manager->SetAnimationsClock(ClockStack::ctGameClock);
    // The game clock stands still in this state, so the value stays at 30 + 12 = 42, while the
    // particles still get their step from the music clock.
    GetClockStack()->SetRunningState(ClockStack::kMusicOnly);
    time.Advance(30);
    manager->Update();
    EXPECT_EQ(slide->GetValueX(), 42);
    GetClockStack()->SetRunningState(ClockStack::kAllRunning);
    time.Advance(30);
    manager->Update();
    // The 30 ms spent paused are not made up afterwards: 42 + 30 gives 72.
    EXPECT_EQ(slide->GetValueX(), 72);
    // The manager itself stays on the music clock.
    EXPECT_EQ(particles->steps, (std::vector<int32_t>{30, 30}));

    // Stopped animations leave the update list.
    manager->GetSet("a", false)->StopAnimations();
    time.Advance(30);
    manager->Update();
    EXPECT_TRUE(manager->GetAnimations().empty());
    EXPECT_EQ(slide->GetValueX(), 72);
}

TEST_F(VisualItemManagerTest, FadingEverySetAndClearingTheLists) {
    Load(std::string(kThree));
    // The fade's length is counted in updates, not milliseconds: two updates finish it and disable
    // the sets, although the clock does not move.
    manager->FadeAllSets(false, 2);
    manager->Update();
    manager->Update();
    EXPECT_FALSE(manager->GetSet("a", false)->IsEnabled());
    manager->FadeAllSets(true, 2);  // without enabling, nothing comes back
    EXPECT_FALSE(manager->GetSet("c", false)->IsEnabled());

    // The lists forget everything; the test deletes what they held.
    std::vector<VisualItemSet*> sets;
    // The pointers have to be collected before the lists are cleared, because clearing deletes
    // nothing and the sets could not be reached afterwards.
    for (const VisualItemManager::SetMap::value_type& entry : manager->GetSetMap()) sets.push_back(entry.second);
    manager->ClearLists();
    EXPECT_TRUE(manager->GetDrawList().empty());
    EXPECT_TRUE(manager->GetSetMap().empty());
    for (VisualItemSet* set : sets) Own(set);
}

}  // namespace
