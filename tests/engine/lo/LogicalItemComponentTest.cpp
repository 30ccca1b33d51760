/*
 * Checks the component that ties one state of an item to its visual sets: reading the entries from
 * Lua, binding them to a surface, registering for input, showing, measuring and colouring. Entries
 * hold only names until Bind looks the sets up on the surface given; registrations are stored
 * until the component is activated on a screen where it has a set. The fixture spreads one lamp
 * over two screens, hall and room, with an ordinary set, a region and two dummy sets, one of them
 * disabled. Each test starts unbound and binds what it needs, through the component or through the
 * lamp.
 */
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "engine/visualitem/Image.h"
#include "support/StubTexture.h"
#include "tests/engine/lo/LoTestKit.h"

using namespace lantern_works;
using game_test::FatalMessageOf;
using lo_test::RecordingItem;
using lo_test::Registration;

namespace {

class LogicalItemComponentTest : public lo_test::LoTest {
protected:
    void SetUp() override {
        lo_test::LoTest::SetUp();
        hall =
            lo_test::MakeSurface("hall", {"hall_pr_lamp", "hall_rg_lamp", "hall_pr_glow", "hall_pr_shade"});
        room = lo_test::MakeSurface("room", {"room_pr_lamp"});
        // The window comes before the location, since registrations look the screens up in its
        // container.
        window.reset(new lo_test::WindowOfSurfaces({hall, room}));
        Location(
            "{ { LogicalItems = { { item = 'lamp', states = { { state = 2000,"
            "  sets = { { asset = 'hall_pr_lamp', screen = 'hall' }, { asset = 'hall_rg_lamp', screen = "
            "'hall' },"
            "           { asset = 'room_pr_lamp', screen = 'room', surface = 3 } },"
            "  dummy_sets = { { asset = 'hall_pr_glow', screen = 'hall' },"
            "                 { asset = 'hall_pr_shade', screen = 'hall', enable = false } } } } } } } }");
        lamp = Recording("lamp");
        component = lamp->GetComponent(2000);
    }
    void TearDown() override {
        // The fixture's members are destroyed only after TearDown, when the platform is already
        // gone, so the window and the surfaces are released here, ahead of the base teardown.
        window.reset();
        room.reset();
        hall.reset();
        lo_test::LoTest::TearDown();
    }
    VisualItemSet* Set(VisualItemSurface& surface, const char* name) {
        return surface.GetVisualItemManager()->GetSet(name, false);
    }

    boost::shared_ptr<VisualItemSurface> hall;
    boost::shared_ptr<VisualItemSurface> room;
    std::unique_ptr<lo_test::WindowOfSurfaces> window;
    RecordingItem* lamp = nullptr;
    LogicalItemComponent* component = nullptr;
};

TEST_F(LogicalItemComponentTest, ReadsItsSetsAndFindsTheRegions) {
    // Rows follow the order of the definition. An entry without a surface field gets number 1; the
    // room's entry keeps its 3. Nothing but the asset name sets hall_rg_lamp apart, and it alone
    // is a region.
    const struct {
        size_t index;
        const char* asset;
        unsigned surface;
        bool region;
    } sets[] = {{0, "hall_pr_lamp", 1, false}, {1, "hall_rg_lamp", 1, true}, {2, "room_pr_lamp", 3, false}};
    ASSERT_EQ(3u, component->sets.size());
    for (const auto& row : sets) {
        const LogicalItemComponent::SetEntry& entry = component->sets[row.index];
        EXPECT_EQ(row.asset, std::string(entry.asset.c_str()));
        EXPECT_EQ(row.surface, entry.surfaceNumber) << row.asset;
        EXPECT_EQ(row.region, entry.region) << row.asset;
        EXPECT_EQ(nullptr, entry.set) << row.asset;
    }
    ASSERT_EQ(2u, component->dummySets.size());
    // A dummy set is enabled unless its definition says enable = false.
    EXPECT_TRUE(component->dummySets[0].enable);
    EXPECT_FALSE(component->dummySets[1].enable);
    EXPECT_FALSE(component->dummySets[0].region);
    EXPECT_TRUE(component->HasSetOnScreen("room"));
    EXPECT_FALSE(component->HasSetOnScreen("attic"));
}

TEST_F(LogicalItemComponentTest, BindingByScreenAndItsFatals) {
    const struct {
        const char* screen;
        bool hallBound;
        bool roomBound;
    } cases[] = {{"hall", true, false}, {"room", false, true}, {"", true, true}};
    for (const auto& c : cases) {
        // Unbinding everything first keeps one row's sets from satisfying the next row's checks.
        component->Bind("", false, nullptr);
        // An empty name takes every screen's sets from the one surface
        // given, so each screen is bound on its own surface there.
        if (*c.screen) {
            component->Bind(c.screen, true, std::string(c.screen) == "hall" ? hall.get() : room.get());
        } else {
            component->Bind("hall", true, hall.get());
            component->Bind("room", true, room.get());
        }
        EXPECT_EQ(c.hallBound, component->sets[0].set == Set(*hall, "hall_pr_lamp")) << c.screen;
        // The second dummy is the disabled one: disabled or not, it is bound with its screen.
        EXPECT_EQ(c.hallBound, component->dummySets[1].set != nullptr) << c.screen;
        EXPECT_EQ(c.roomBound, component->sets[2].set == Set(*room, "room_pr_lamp")) << c.screen;
    }
    // After the last row both screens are bound, and the first entry carries number 1. With
    // nothing bound the answer below is 0.
    EXPECT_EQ(1u, component->GetFirstSurfaceNumber());
    // An empty name unbinds every screen's sets.
    component->Bind("", false, nullptr);
    EXPECT_EQ(nullptr, component->FindDummySet());
    EXPECT_EQ(0u, component->GetFirstSurfaceNumber());
    EXPECT_EQ("have no surface and should enable!",
              FatalMessageOf([&] { component->Bind("hall", true, nullptr); }));
    // The screen name picks the entries and the surface supplies the sets, so the hall's first
    // name is looked up in the room and missed.
    EXPECT_EQ("Set with name 'hall_pr_lamp' not found",
              FatalMessageOf([&] { component->Bind("hall", true, room.get()); }));
    // The two hall entries are found; the third entry, the room's, is the one that fails.
    EXPECT_EQ("Set with name 'room_pr_lamp' not found",
              FatalMessageOf([&] { component->Bind("", true, hall.get()); }))
        << "an empty name binds every screen's sets";
}

TEST_F(LogicalItemComponentTest, RegistrationsWaitForTheScreenAndRegionsUseHitTest2) {
    lamp->AttachComponents("hall", true, hall.get());
    VisualItemSet* lampSet = Set(*hall, "hall_pr_lamp");
    VisualItemSet* region = Set(*hall, "hall_rg_lamp");
    component->SetClickRegistration(true);
    EXPECT_EQ(std::vector<int>{}, Registration(*hall, lampSet)) << "stored until activated";
    // The component has nothing on the attic screen, so the stored click request must survive this
    // call unused.
    component->ActivateOnScreen("attic");
    EXPECT_FALSE(component->activated) << "no set on that screen";
    lamp->ActivateComponentsOnScreen("hall");
    EXPECT_TRUE(component->activated);
    EXPECT_EQ((std::vector<int>{0, 2, 1}), Registration(*hall, lampSet));
    // The region gets the same activity and count as the lamp's set, but hit test 2 instead of 0.
    EXPECT_EQ((std::vector<int>{2, 2, 1}), Registration(*hall, region));
    // Once activated, a change applies at once; activating again adds nothing.
    component->SetMouseOverRegistration(true);
    // The pointer request adds to the click: the activity goes from 2 to 3 and the count from 1 to
    // 2.
    EXPECT_EQ((std::vector<int>{0, 3, 2}), Registration(*hall, lampSet));
    component->ActivateOnScreen("hall");
    EXPECT_EQ((std::vector<int>{0, 3, 2}), Registration(*hall, lampSet));
    component->SetClickRegistration(false);
    // Dropping the click takes the count from 2 back to 1, yet the activity stays at 3: it is not
    // lowered again while a request remains.
    EXPECT_EQ((std::vector<int>{0, 3, 1}), Registration(*hall, lampSet));
    // Unbinding clears the activation.
    lamp->AttachComponents("hall", false, nullptr);
    EXPECT_FALSE(component->activated);
}

TEST_F(LogicalItemComponentTest, ShowingNeverShowsARegionNorTouchesADisabledDummy) {
    lamp->AttachComponents("hall", true, hall.get());
    VisualItemSet* lampSet = Set(*hall, "hall_pr_lamp");
    VisualItemSet* region = Set(*hall, "hall_rg_lamp");
    VisualItemSet* glow = Set(*hall, "hall_pr_glow");
    VisualItemSet* shade = Set(*hall, "hall_pr_shade");
    const struct {
        bool instant;
        bool visible;
    } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
    for (const auto& c : cases) {
        // Both are switched on before each call, so the region found off was turned off by Show,
        // even when showing, and the shade found on was left alone.
        region->SetEnabled(true);
        shade->SetEnabled(true);
        component->Show(c.instant, c.visible, 18, 15);
        EXPECT_FALSE(region->IsEnabled()) << c.instant << c.visible;
        EXPECT_TRUE(shade->IsEnabled()) << c.instant << c.visible;
        // A fade-out keeps the set enabled until it has faded.
        if (c.instant || c.visible) {
            EXPECT_EQ(c.visible, lampSet->IsEnabled()) << c.instant << c.visible;
            EXPECT_EQ(c.visible, glow->IsEnabled()) << c.instant << c.visible;
        }
    }
    // SetVisible differs from Show on the disabled dummy: the shade is still on from the loop
    // above, and the first pass already turns it off.
    for (bool visible : {true, false}) {
        component->SetVisible(visible);
        EXPECT_EQ(visible, lampSet->IsEnabled());
        EXPECT_EQ(visible, glow->IsEnabled());
        EXPECT_FALSE(region->IsEnabled());
        EXPECT_FALSE(shade->IsEnabled());
    }
    // The first set that is not a region, bound or not; the bound only ones.
    EXPECT_EQ(lampSet, component->FindVisualSet(true));
    EXPECT_EQ(glow, component->FindDummySet());
    EXPECT_TRUE(component->OwnsSet(region));
    // Ordinary and dummy sets are asked about separately, so the glow, a dummy, is not owned here.
    EXPECT_FALSE(component->OwnsSet(glow));
    EXPECT_TRUE(component->OwnsDummySet(shade));
    component->Bind("hall", false, nullptr);
    EXPECT_EQ(nullptr, component->FindVisualSet(false));
    // Unbound entries hold null, so a plain pointer comparison would match; null must still count
    // as not owned.
    EXPECT_FALSE(component->OwnsSet(nullptr));
}

TEST_F(LogicalItemComponentTest, TheCentreCountsEveryEntryAndTheRectOnlyTheBoundOnes) {
    VisualItem* item = new VisualItem();
    item->hitTestRegion = KS50::TRect(100, 40, 140, 80);
    VisualItemSet* lampSet = Set(*hall, "hall_pr_lamp");
    // The region's set stays empty and the room's entry unbound, so the lamp's set alone has
    // something to measure.
    lampSet->PutItem(item);
    component->Bind("hall", true, hall.get());
    // Three entries, the lamp's the only one with items: a third of its
    // centre.
    const KS50::TVec2 center = lampSet->GetCenter();
    // A centre at the origin would make the divisions below pass whatever the divisor, so the test
    // stops here in that case.
    ASSERT_NE(KS50::TVec2(0, 0), center);
    EXPECT_FLOAT_EQ(center.x / 3, component->GetCenter().x);
    EXPECT_FLOAT_EQ(center.y / 3, component->GetCenter().y);
    // Unlike the centre, the rectangle is not diluted by the empty region or the unbound entry.
    EXPECT_EQ(lampSet->GetBoundingRect(), component->GetBoundingRect());
    // The item is in no manager's lists, so the set frees it.
    lampSet->DeleteItems();
}

TEST_F(LogicalItemComponentTest, ColouringTouchesTheSelectableSetsAndEnablesRegions) {
    // A picture in the lamp's set and in its region, whose tint shows the colour.
    VisualItemSet* sets[] = {Set(*hall, "hall_pr_lamp"), Set(*hall, "hall_rg_lamp")};
    for (VisualItemSet* set : sets) {
        VisualItem* item = new VisualItem();
        // Each set gets its own image, so colouring one cannot show up as a tint on the other.
        item->image.reset(new Image(boost::make_shared<StubTexture>(8, 8)));
        set->PutItem(item);
    }
    const auto tint = [](VisualItemSet* set) { return set->GetItem(0)->image->sprite->params.tint; };
    component->Bind("hall", true, hall.get());
    const KS50::TVec4 green(0, 1, 0, 1);
    // Only selectable together with useColor gives green. Selectable without useColor puts the
    // tint back to white with alpha 0, and the row that is not selectable expects that same value.
    const struct {
        bool selectable;
        bool useColor;
        KS50::TVec4 tint;
    } cases[] = {
        {true, true, green}, {true, false, KS50::TVec4(1, 1, 1, 0)}, {false, true, KS50::TVec4(1, 1, 1, 0)}};
    for (const auto& c : cases) {
        for (VisualItemSet* set : sets) set->SetSelectable(c.selectable);
        // Switched off before each call, so finding the region enabled afterwards is the work of
        // ApplyColor.
        sets[1]->SetEnabled(false);
        component->ApplyColor(c.useColor, green);
        for (VisualItemSet* set : sets) EXPECT_EQ(c.tint, tint(set)) << c.selectable << c.useColor;
        EXPECT_EQ(c.selectable, sets[1]->IsEnabled()) << "a region is enabled to be coloured";
    }
    // The sets do not free these items by themselves, as in the centre test.
    for (VisualItemSet* set : sets) set->DeleteItems();
}

TEST_F(LogicalItemComponentTest, CopiesAndEmptySets) {
    LogicalItemComponent copy(lamp);
    copy.CopySetsFrom(*component);
    copy.AddEmptySet();
    // Three copied entries and the empty one, which lands at index 3 with surface number 0, not
    // the 1 that a definition without a number gives.
    ASSERT_EQ(4u, copy.sets.size());
    EXPECT_TRUE(copy.sets[1].region);
    EXPECT_EQ(0u, copy.sets[3].surfaceNumber);
    EXPECT_FALSE(copy.dummySets[1].enable);
    // With no entries there is nothing to average: the centre is the origin and the rectangle
    // empty, without dividing by a count of 0.
    EXPECT_EQ(KS50::TVec2(0, 0), LogicalItemComponent(lamp).GetCenter());
    EXPECT_TRUE(LogicalItemComponent(lamp).GetBoundingRect().IsEmpty());
}

}  // namespace
