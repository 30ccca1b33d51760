// The guide on the game's own world: balloons on a container with a
// visual-item surface in slot 1 and the balloon surface in slot 11, the
// container's activation and visibility events, and the game window that
// owns the guide.
#include <gtest/gtest.h>

#include "core/lua/TLuaTable.h"
#include "engine/visualitem/ClockStack.h"
#include "engine/visualitem/Image.h"
#include "engine/visualitem/VisualItem.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/SurfaceFactory.h"
#include "implementation/dialogs/guide/BaseGuideEntry.h"
#include "implementation/dialogs/guide/GuideManager.h"
#include "implementation/surfaces/BalloonSurface.h"
#include "implementation/surfaces/StoryTestKit.h"
#include "support/StubTexture.h"

namespace {

using namespace lantern_works;
using game_test::FatalMessageOf;
using KS50::TPoint;
using KS50::TVec2;

// A set of one 20 x 20 picture at the point. A set of the name already there
// is refilled in place: the scene's logical items hold it.
void AddPicture(VisualItemSurface& surface, const char* name, const TVec2& at) {
    VisualItemManager& items = *surface.GetVisualItemManager();
    VisualItemSet* set = items.GetSet(name, true);
    if (set) {
        items.RemoveSet(set);
        set->DeleteItems();
    } else {
        set = new VisualItemSet(name);
    }
    VisualItem* item = new VisualItem();
    item->image.reset(new Image(boost::make_shared<StubTexture>(20, 20)));
    item->image->sourceRect = KS50::TRect(0, 0, 20, 20);
    set->PutItem(item);
    set->SetPosition(at);
    items.AddSet(set, nullptr);
}

class GuideOnTheGameTest : public story_test::StoryTest {
protected:
    void SetUp() override {
        story_test::StoryTest::SetUp();
        game_test::ServeFile("scripts/functions.lua", surface_test::DataFile("scripts/functions.lua"));
    }
    // An entry of the table on the surface's list.
    BaseGuideEntry* Add(GuideManager& manager, const char* list, const std::string& table) {
        BaseGuideEntry* entry = CreateGuideEntry(*Table(table), manager.GetWorld());
        manager.AddEntry(list, entry);
        return entry;
    }
    static Balloon* BalloonOf(BaseGuideEntry* entry) {
        return static_cast<Balloon*>(static_cast<BalloonGuideEntry*>(entry)->GetBalloon().get());
    }
};

// A container of its own: a scene in slot 1 holding the lamp and the
// balloon layer in slot 11; the guide the wiring makes on it.
class GuideContainerTest : public GuideOnTheGameTest {
protected:
    void SetUp() override {
        GuideOnTheGameTest::SetUp();
        Location();
        scene = boost::make_shared<VisualItemSurface>("t/");
        scene->SetName("scene");
        scene->SetContainerType(ContainerSurfaceType::kScene);
        AddPicture(*scene, "lamp", TVec2(100.75f, 50.5f));
        balloons = Load<BalloonSurface>("surfaces/balloons/");
        balloons->SetContainerType(ContainerSurfaceType::Type(11));
        container.reset(new SurfaceContainer());
        container->AddSurface(scene);
        container->AddSurface(balloons);
        guide.reset(wiring.MakeGuide(container.get()));
        manager = dynamic_cast<GuideManager*>(guide.get());
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        guide.reset();
        container.reset();
        scene.reset();
        balloons.reset();
        GuideOnTheGameTest::TearDown();
    }
    BaseGuideEntry* Add(const char* list, const std::string& table) {
        return GuideOnTheGameTest::Add(*manager, list, table);
    }
    BaseGuideEntry* AddBalloon(const std::string& more) {
        return Add("scene",
                   "{Publisher = 3, TextualValue = 'tip', StartTrigger = {{{Type = 9, Name = 'Show'}}}, " +
                       more + "}");
    }

    boost::shared_ptr<VisualItemSurface> scene;
    boost::shared_ptr<BalloonSurface> balloons;
    std::unique_ptr<SurfaceContainer> container;
    std::unique_ptr<GuideLink> guide;
    GuideManager* manager = nullptr;
};

TEST_F(GuideContainerTest, BalloonsPointAtTheScenesPicture) {
    BaseGuideEntry* entry = AddBalloon(
        "Position = {AssetName = 'lamp', Surface = 1, PositionOffset = {x = 10.5, y = -20.25}},"
        " MisplacedItem = 'sample_room_key_1'");
    Helper().SetLOState("sample_room_key_1", 1);
    manager->ActivateList("scene");
    manager->ShowGuide("Show");
    ASSERT_TRUE(entry->IsActive());
    const Balloon::Ptr first = balloons->GetBalloons().back();
    EXPECT_EQ(BalloonOf(entry), first.get());
    // (100.75 + 10.5, 50.5 - 20.25), truncated.
    EXPECT_EQ(first->GetAnchor(), TPoint(111, 30));
    EXPECT_TRUE(first->showArrow);

    // A restart hides the balloon shown and shows a new one; the arrow
    // follows the item's state.
    Helper().SetLOState("sample_room_key_1", 0);
    manager->ShowGuide("Show");
    EXPECT_EQ(first->GetVisibility(), SurfaceVisibility::kDisappearing);
    ASSERT_EQ(balloons->GetBalloons().size(), 2u);
    const Balloon::Ptr second = balloons->GetBalloons().back();
    EXPECT_EQ(BalloonOf(entry), second.get());
    EXPECT_EQ(second->GetVisibility(), SurfaceVisibility::kAppearing);
    EXPECT_FALSE(second->showArrow);

    entry->Finish();
    EXPECT_EQ(second->GetVisibility(), SurfaceVisibility::kDisappearing);
    EXPECT_EQ(BalloonOf(entry), nullptr);
}

TEST_F(GuideContainerTest, ABalloonClosedFinishesOnlyTheEntriesShowingIt) {
    const std::string at = "Position = {AssetName = 'lamp', Surface = 1}";
    BaseGuideEntry* one = AddBalloon(at);
    BaseGuideEntry* other = AddBalloon(at);
    BaseGuideEntry* status = Add("scene", "{StartTrigger = {{{Type = 9, Name = 'Show'}}}}");
    manager->ActivateList("scene");
    manager->ShowGuide("Show");
    Balloon* shown = BalloonOf(one);
    Balloon* kept = BalloonOf(other);
    ASSERT_NE(shown, kept);
    guide->FinishBalloonEntry(shown);
    EXPECT_FALSE(one->IsActive());
    EXPECT_EQ(shown->GetVisibility(), SurfaceVisibility::kDisappearing);
    EXPECT_TRUE(other->IsActive());
    EXPECT_EQ(kept->GetVisibility(), SurfaceVisibility::kAppearing);
    EXPECT_TRUE(status->IsActive());
}

TEST_F(GuideContainerTest, ABalloonNeedsAVisualItemSurfaceInItsSlot) {
    const boost::shared_ptr<BasicSurface> plain = boost::make_shared<BasicSurface>("t/");
    plain->SetContainerType(ContainerSurfaceType::kZoomin);
    container->AddSurface(plain);
    BaseGuideEntry* onPlain = AddBalloon("Position = {AssetName = 'lamp', Surface = 3}");
    BaseGuideEntry* onNone = AddBalloon("Position = {AssetName = 'lamp', Surface = 4}");
    EXPECT_EQ(FatalMessageOf([&] { onPlain->Start(); }),
              "Surface used in tooltip entry does not support visual items");
    EXPECT_EQ(FatalMessageOf([&] { onNone->Start(); }), "Can not locate surface by type");
    // A time trigger on an empty slot.
    Add("scene", "{StartTrigger = {{{Type = 1, Surface = 4}}}}");
    manager->ActivateList("scene");
    EXPECT_EQ(FatalMessageOf([&] { manager->DispatchTimeEvents(); }), "Can not locate surface by type");
}

TEST_F(GuideContainerTest, AGuideFileWantsTheSurfacesFolder) {
    SurfaceFactory::Destroy();
    game_test::ServeFile("scripts/surfaces.lua", "Surfaces = { { name = 'flat', script = 'flat.lua' } }");
    EXPECT_EQ(FatalMessageOf([&] { manager->LoadSurfaceEntries("flat"); }),
              "Can not find slash configuration path of surface flat, flat.lua");
}

TEST_F(GuideContainerTest, TheSceneSlotsEventsMoveTheLists) {
    BaseGuideEntry* hud = Add("hud", "{StartTrigger = {{{Type = 9, Name = 'A'}}}}");
    BaseGuideEntry* entry = Add("scene", "{StartTrigger = {{{Type = 9, Name = 'A'}}}}");
    EXPECT_FALSE(manager->HasCurrentList());
    // The container's activation makes the surface's list current.
    container->PushActiveType(ContainerSurfaceType::kScene);
    ASSERT_TRUE(manager->HasCurrentList());
    manager->ShowGuide("A");
    EXPECT_TRUE(hud->IsActive());
    EXPECT_TRUE(entry->IsActive());
    // Another slot's surface going away changes nothing.
    balloons->SetVisibility(SurfaceVisibility::kDisappearing);
    EXPECT_TRUE(hud->IsActive());
    EXPECT_TRUE(entry->IsActive());
    EXPECT_NE(manager->FindList("scene"), nullptr);
    // The scene starting to disappear finishes every entry, then its list goes.
    scene->SetVisibility(SurfaceVisibility::kDisappearing);
    EXPECT_FALSE(hud->IsActive());
    EXPECT_EQ(manager->FindList("scene"), nullptr);
    EXPECT_FALSE(manager->HasCurrentList());
    EXPECT_NE(manager->FindList("hud"), nullptr);
}

// The game window over the room, the HUD, the close-up and the balloon
// layer, on the game's wiring (its guide is the manager), gone on to the hall.
class GuideWindowTest : public GuideOnTheGameTest {
protected:
    void SetUp() override {
        GuideOnTheGameTest::SetUp();
        for (const char* file : {"surfaces/hud/tooltips.lua", "surfaces/sample_hall/tooltips.lua",
                                 "surfaces/balloons/definition.lua"})
            game_test::ServeFile(file, surface_test::DataFile(file));
        Mine("balloon_surface", &Real<BalloonSurface>);
        InstallEntryHooks(&wiring);
        Location();
        OpenGameOver("'sample_room', 'hud', 'sample_zoom', 'balloons'");
        manager = dynamic_cast<GuideManager*>(&window->GetGuide());
        ASSERT_NE(manager, nullptr);
        balloons = Container().GetSurface<BalloonSurface>(ContainerSurfaceType::Type(11));
        ASSERT_TRUE(balloons);
        AddPicture(*Container().GetSurface<VisualItemSurface>(ContainerSurfaceType::kHud), "hud_pr_strip",
                   TVec2(0, 700));
        Run("PrecacheAndSwitchTo('sample_hall')");
        ASSERT_TRUE(ShowsScreen("sample_hall"));
    }
    void TearDown() override {
        balloons.reset();
        GuideOnTheGameTest::TearDown();
    }
    uint32_t HallTime() {
        return Container().GetSurfaceByType(ContainerSurfaceType::kScene)->GetClock()->GetTime();
    }

    GuideManager* manager = nullptr;
    boost::shared_ptr<BalloonSurface> balloons;
};

TEST_F(GuideWindowTest, TheWindowLoadsTheHudAndDispatchesTimeOnTheGameClock) {
    ASSERT_NE(manager->FindList("hud"), nullptr);
    EXPECT_EQ(manager->FindList("hud")->size(), 3u);
    ASSERT_TRUE(manager->HasCurrentList());
    const auto& hall = *manager->FindList("sample_hall");
    ASSERT_EQ(hall.size(), 1u);
    AddPicture(*Container().GetSurface<VisualItemSurface>(ContainerSurfaceType::kScene), "hall_pr_lamp",
               TVec2(400, 300));

    // Type 1: the hall's own clock passes 1000 ms.
    for (int i = 0; i < 400 && HallTime() < 900; ++i) Frames(1);
    EXPECT_FALSE(hall[0]->IsActive());
    for (int i = 0; i < 400 && HallTime() < 1100; ++i) Frames(1);
    ASSERT_TRUE(hall[0]->IsActive());
    ASSERT_EQ(balloons->GetBalloons().size(), 1u);
    EXPECT_EQ(balloons->GetBalloons().back()->GetAnchor(), TPoint(402, 290));
    // Its start spent the hint's toggle: the balloon is not replaced on
    // every update the time passes.
    EXPECT_EQ(Helper().GetLOState("sample_hall_hint"), 5000u);
    Frames(10);
    EXPECT_EQ(balloons->GetBalloons().size(), 1u);

    // Type 7 armed on game time does not pass while the game clock stands.
    {
        ClockStackGuard gameClock(ClockStack::ctGameClock);
        ShowGuide("UseInventory");
    }
    BaseGuideEntry* inventory = (*manager->FindList("hud"))[0];
    ASSERT_TRUE(inventory->IsActive());
    GetClockStack()->SetRunningState(ClockStack::kMusicOnly);
    Frames(400);
    EXPECT_TRUE(inventory->IsActive());
    GetClockStack()->SetRunningState(ClockStack::kAllRunning);
    Frames(350);
    EXPECT_FALSE(inventory->IsActive());

    // Type 6: 8 s of game time after the hall's list was loaded; the pause
    // does not count.
    EXPECT_TRUE(hall[0]->IsActive());
    Frames(200);
    EXPECT_FALSE(hall[0]->IsActive());
}

TEST_F(GuideWindowTest, CallsThroughTheWindowsLinkReachTheManager) {
    ShowGuide("InventoryClosed");
    BaseGuideEntry* status = (*manager->FindList("hud"))[1];
    EXPECT_TRUE(status->IsActive());
    window->GetGuide().FinishEntries(0);
    EXPECT_FALSE(status->IsActive());

    // A balloon clicked away, once shown, finishes its entry.
    ShowGuide("UseInventory");
    BaseGuideEntry* inventory = (*manager->FindList("hud"))[0];
    ASSERT_TRUE(inventory->IsActive());
    const Balloon::Ptr balloon = balloons->GetBalloons().back();
    Frames(40);
    ASSERT_EQ(balloon->GetVisibility(), SurfaceVisibility::kShown);
    const KS50::TRect body = balloon->GetLayout().top;
    bool handled = false;
    balloons->OnMouseDown(TPoint(body.left + 5, body.top + 5), handled);
    EXPECT_TRUE(handled);
    EXPECT_FALSE(inventory->IsActive());
    EXPECT_EQ(balloon->GetVisibility(), SurfaceVisibility::kDisappearing);

    // The flow's item states reach it; the event's item is cleared after.
    BaseGuideEntry* spent =
        Add(*manager, "hud",
            "{StartTrigger = {{{Type = 2, LogicalName = 'sample_room_hint', LogicalState = 5000}}}}");
    Helper().SetLOState("sample_room_hint", 5000);
    EXPECT_TRUE(spent->IsActive());
    EXPECT_EQ(manager->GetEventItem(), nullptr);
}

// The room's balloons name a piece of the key still lying, one at a time.
TEST_F(GuideWindowTest, TheRoomsBalloonNamesAPieceOfTheKeyStillLyingUntilItIsFound) {
    Run("PrecacheAndSwitchTo('sample_room')");
    ASSERT_TRUE(ShowsScreen("sample_room"));
    VisualItemSurface& scene = *Container().GetSurface<VisualItemSurface>(ContainerSurfaceType::kScene);
    AddPicture(scene, "room_pr_key", TVec2(528, 620));
    AddPicture(scene, "room_pr_key_2", TVec2(868, 200));
    const auto& room = *manager->FindList("sample_room");
    // The two pieces' balloons, the talk and the status hint.
    ASSERT_EQ(room.size(), 4u);
    EXPECT_EQ(room[3]->Kind(), 1);
    ShowGuide("MouseClick");
    ASSERT_TRUE(room[0]->IsActive());
    EXPECT_FALSE(room[1]->IsActive());
    EXPECT_TRUE(room[2]->IsActive());
    ASSERT_EQ(balloons->GetBalloons().size(), 1u);
    EXPECT_EQ(balloons->GetBalloons().back()->GetAnchor(), TPoint(588, 520));
    // Later stray presses leave it as it is.
    ShowGuide("MouseClick");
    EXPECT_EQ(balloons->GetBalloons().size(), 1u);
    // The piece it points at, found, ends it, and the next press names the
    // other, by it; the found piece's line is collected (1000) only with both.
    Helper().SetLOState("sample_room_key_1", 3);
    EXPECT_FALSE(room[0]->IsActive());
    EXPECT_EQ(balloons->GetBalloons().back()->GetVisibility(), SurfaceVisibility::kDisappearing);
    EXPECT_NE(Helper().GetLOState("sample_room_key"), 1000u);
    ShowGuide("MouseClick");
    EXPECT_FALSE(room[0]->IsActive());
    ASSERT_TRUE(room[1]->IsActive());
    EXPECT_EQ(balloons->GetBalloons().back()->GetAnchor(), TPoint(888, 186));
    Helper().SetLOState("sample_room_key_2", 3);
    EXPECT_FALSE(room[1]->IsActive());
    // Both found: a press names no piece.
    ShowGuide("MouseClick");
    EXPECT_FALSE(room[0]->IsActive());
    EXPECT_FALSE(room[1]->IsActive());
}

// A piece found before any stray press is not named: the first press names
// the other one (the parameter: the piece found, 1 on the floor, 2 up high).
class GuideRoomPieceFoundTest : public GuideWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(GuideRoomPieceFoundTest, APieceFoundBeforeTheFirstStrayPressIsNotNamed) {
    const int found = GetParam();
    Run("PrecacheAndSwitchTo('sample_room')");
    ASSERT_TRUE(ShowsScreen("sample_room"));
    VisualItemSurface& scene = *Container().GetSurface<VisualItemSurface>(ContainerSurfaceType::kScene);
    AddPicture(scene, "room_pr_key", TVec2(528, 620));
    AddPicture(scene, "room_pr_key_2", TVec2(868, 200));
    const auto& room = *manager->FindList("sample_room");
    Helper().SetLOState(found == 1 ? "sample_room_key_1" : "sample_room_key_2", 3);
    ShowGuide("MouseClick");
    EXPECT_EQ(room[0]->IsActive(), found == 2);
    EXPECT_EQ(room[1]->IsActive(), found == 1);
    ASSERT_EQ(balloons->GetBalloons().size(), 1u);
    EXPECT_EQ(balloons->GetBalloons().back()->GetAnchor(), found == 1 ? TPoint(888, 186) : TPoint(588, 520));
}

INSTANTIATE_TEST_SUITE_P(EitherPiece, GuideRoomPieceFoundTest, ::testing::Values(1, 2));

}  // namespace
