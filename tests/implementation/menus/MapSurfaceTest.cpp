// The chapter map: which locations get a marker and what it shows, the
// chapter path, pointing at markers, the label's place, entering a location,
// and the markers kept or made anew as the block's areas change.
#include "engine/core/GameState.h"
#include "engine/visualitem/VisualItemManager.h"
#include "implementation/menus/MenusTestKit.h"

using namespace lantern_works;
using KS50::TPoint;
using KS50::TVec2;

namespace {

// Chapter 0's locations besides the sample's, each with its marker's region.
const char kLocations[] =
    "game_locations = { { 'sample_room', 'sample_hall', 'gardenterrace_two', 'jb_ancientcity', 'shard_cove' "
    "} }";

// The sample location plus a terrace with one object, the empty jewel-board
// city, and a cove holding a jewel shard, and (with use) an item waiting to
// be used; a door of the hall and the map's tutorial item.
std::string Areas(bool use) {
    std::string chunk =
        "local items = location[1].LogicalItems "
        "local function add(entry) table.insert(items, entry) end "
        // The terrace's area goes first, so that the block lists it in the
        // markers' (alphabetical) order.
        "table.insert(items, 1, { item = 'gardenterrace_two', "
        "      items = { 'gardenterrace_two_vase', 'gardenterrace_two_vase_1' }, "
        "      states = { { state = 3500 } } }) "
        "add({ item = 'gardenterrace_two_timekeeper', items = { 'gardenterrace_two' }, "
        "      states = { { state = 4001 }, { state = 5000 } } }) "
        "add({ item = 'gardenterrace_two_vase', items = { 'gardenterrace_two_vase_1' }, "
        "      states = { { state = 1001 }, { state = 1000 } } }) "
        "add({ item = 'gardenterrace_two_vase_1', states = { { state = 1 } } }) "
        "add({ item = 'jb_ancientcity', states = { { state = 3500 } } }) "
        "add({ item = 'shard_cove', items = { 'shard_cove_jbshard1', 'shard_cove_lock' }, "
        "      states = { { state = 3500 } } }) "
        "add({ item = 'shard_cove_jbshard1', states = { { state = 1 } } }) "
        "add({ item = 'map_tutorial_enter', states = { { state = 4001 }, { state = 5000 } } }) "
        "add({ item = 'Whole_map_toggle', states = { { state = 4001 }, { state = 5000 } } }) ";
    chunk += use ? "add({ item = 'shard_cove_lock', states = { { state = 5 } } }) "
                 : "add({ item = 'shard_cove_lock', states = { { state = 4001 } } }) ";
    return chunk;
}

class MapSurfaceTest : public menus_test::MenusTest {
protected:
    void SetUp() override {
        menus_test::MenusTest::SetUp();
        // The map's regions for the extra locations, and path pieces up to 4.
        std::string surface = surface_test::DataFile("surfaces/map/surface.lua");
        const std::string anchor = "at(\"map_rg_pointsampleroom\", \"map_point.png\", 706, 441),";
        surface.replace(surface.find(anchor), anchor.size(),
                        anchor +
                            "at('map_rg_pointgardenterracetwo', 'map_point.png', 100, 500),"
                            "at('map_rg_pointjbancientcity', 'map_point.png', 200, 500),"
                            "at('map_rg_pointshardcove', 'map_point.png', 300, 500),"
                            "at('map_ef_pathchapter3', 'map_path1.png', 0, 0),"
                            "at('map_ef_pathchapter4', 'map_path2.png', 0, 0),");
        game_test::ServeFile("surfaces/map/surface.lua", surface);
        game_test::ServeFile("scripts/game_locations.lua", kLocations);
        Settings::Destroy();
        Settings::Create();
    }
    MapSurface& OpenMap(bool use = false) {
        Location(Areas(use));
        window = new GameWindow();
        screen->AddChild(window, false);
        std::unique_ptr<KS50::TLuaTable> style =
            Table("{ surface_list = { Surfaces = { 'menu', 'hud', 'dialogue' }, ActiveSurface = 1 } }");
        KS50::TWindowStyle windowStyle(style.get());
        window->Init(&windowStyle);
        EXPECT_TRUE(Opened("menu"));
        // The way the game comes to the map, with the flow running.
        Run("PrecacheAndSwitchTo('map')");
        menus_test::Notes().clear();
        EXPECT_TRUE(ShowsScreen("map"));
        switchNotes = menus_test::Notes();
        menus_test::Notes().clear();
        return *Container().GetSurface<MapSurface>(ContainerSurfaceType::kScene);
    }
    menus_test::Lines switchNotes;
    static TVec2 RegionCentre(MapSurface& map, const char* region) {
        return map.GetVisualItemManager()->GetSet(region, false)->GetCenter();
    }
    // The room's objects left, as its marker counts them.
    std::string RoomObjects() {
        return std::to_string(Flow().GetCurrentBlock()->FindArea("sample_room")->CountRemainingItems());
    }
    static std::string Count(const MapLocation& marker) {
        return marker.GetCountText()->GetItem(0)->GetText().c_str();
    }
    static TPoint At(const TVec2& v) { return TPoint(int32_t(v.x), int32_t(v.y)); }
    void Move(MapSurface& map, const TVec2& to) {
        bool handled = false;
        map.OnMouseMove(At(to), handled);
    }
};

TEST_F(MapSurfaceTest, EachLocationWithSomethingToDoGetsItsMarker) {
    MapSurface& map = OpenMap();
    struct Row {
        const char* area;
        const char* id;
        const char* count;
        bool shard;
    };
    // The hall has nothing to do: no marker. The sample room's jewel-board shard lies there.
    const Row rows[] = {{"gardenterrace_two", "gardenterracetwo", "1", false},
                        {"jb_ancientcity", "jbancientcity", "", false},
                        {"sample_room", "sampleroom", "", true},
                        {"shard_cove", "shardcove", "0", true}};
    // The hall gets one too when its doors lead somewhere.
    ASSERT_GE(map.GetMarkers().size(), 4u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.area);
        ASSERT_EQ(map.GetMarkers().count(row.area), 1u);
        const MapLocation& marker = *map.GetMarkers().at(row.area);
        EXPECT_EQ(marker.GetId(), row.id);
        const std::string count = marker.GetName() == "sample_room" ? RoomObjects() : row.count;
        EXPECT_EQ(Count(marker), count);
        EXPECT_EQ(marker.ShowsJbShard(), row.shard);
        EXPECT_FALSE(marker.ShowsUse());
        const TVec2 at = RegionCentre(map, (std::string("map_rg_point") + row.id).c_str());
        EXPECT_EQ(marker.GetIco()->GetCenter(), at);
        EXPECT_EQ(marker.GetIcoZoom()->GetCenter(), at);
        EXPECT_TRUE(marker.GetIco()->IsEnabled());
        EXPECT_FALSE(marker.GetCountText()->IsEnabled()) << "the count shows on the enlarged marker only";
        EXPECT_TRUE(map.GetVisualItemManager()->GetSet((std::string("map_ef_ico") + row.id).c_str(), false));
    }
    EXPECT_FALSE(map.GetVisualItemManager()->GetSet("map_ef_ico", false)->IsEnabled());
    EXPECT_FALSE(map.GetVisualItemManager()->GetSet("map_rg_pointsampleroom", false)->IsEnabled());
    // What the map's activation asks of the HUD.
    ASSERT_GE(switchNotes.size(), 4u);
    EXPECT_EQ(menus_test::Lines(switchNotes.end() - 4, switchNotes.end()),
              (menus_test::Lines{"hud show", "hud inventory close forced", "hud unblock", "hud map button"}));
}

TEST_F(MapSurfaceTest, APendingUseHidesTheShardIcon) {
    MapSurface& map = OpenMap(true);
    const MapLocation& cove = *map.GetMarkers().at("shard_cove");
    EXPECT_TRUE(cove.ShowsUse());
    EXPECT_FALSE(cove.ShowsJbShard());
}

TEST_F(MapSurfaceTest, TheWholeMapRevealsThePathUpToTheNextChapter) {
    MapSurface& map = OpenMap();
    const auto pieces = [&] {
        std::string shown;
        for (int n = 1; n <= 4; ++n)
            shown += map.GetVisualItemManager()
                             ->GetSet(("map_ef_pathchapter" + std::to_string(n)).c_str(), false)
                             ->IsEnabled()
                         ? '1'
                         : '0';
        return shown;
    };
    EXPECT_EQ(pieces(), "0000");
    GameState::Instance().SetChapter(2);
    map.UpdateChapterPath(false);
    EXPECT_EQ(pieces(), "0000") << "the path waits for the whole map";
    Run("SetLOState('Whole_map_toggle', 5000)");
    map.UpdateChapterPath(false);
    EXPECT_EQ(pieces(), "1110");
    map.UpdateChapterPath(true);
    EXPECT_EQ(pieces(), "0000");
    // The developer keys reach it as a map service: the path after a chapter change.
    static_cast<MapServices&>(map).UpdateChapterPath();
    EXPECT_EQ(pieces(), "1110");
}

TEST_F(MapSurfaceTest, PointingAtMarkersEnlargesThemWithASoundForEachChange) {
    MapSurface& map = OpenMap();
    MapLocation& terrace = *map.GetMarkers().at("gardenterrace_two");
    MapLocation& city = *map.GetMarkers().at("jb_ancientcity");
    sounds.clear();
    Move(map, terrace.GetIco()->GetCenter());
    EXPECT_EQ(map.GetHoveredMarker(), &terrace);
    EXPECT_TRUE(terrace.GetCountText()->IsEnabled());
    EXPECT_TRUE(terrace.GetIcoZoom()->IsEnabled());
    EXPECT_EQ(sounds, (menus_test::Lines{"map_location_mouse_over"}));
    // Straight from one marker onto the next: one change each.
    Move(map, city.GetIco()->GetCenter());
    EXPECT_EQ(map.GetHoveredMarker(), &city);
    EXPECT_FALSE(terrace.IsHovered());
    EXPECT_FALSE(terrace.GetCountText()->IsEnabled());
    EXPECT_EQ(sounds.size(), 3u);
    Move(map, TVec2(512, 700));
    EXPECT_EQ(map.GetHoveredMarker(), nullptr);
    EXPECT_EQ(sounds.size(), 4u);
    Move(map, TVec2(512, 710));
    EXPECT_EQ(sounds.size(), 4u) << "no change, no sound";
}

TEST_F(MapSurfaceTest, TheLabelSitsCentredUnderTheEnlargedMarker) {
    MapSurface& map = OpenMap();
    const MapLocation& room = *map.GetMarkers().at("sample_room");
    const TVec2 c = room.GetIcoZoom()->GetCenter();
    const MapSurface::LabelPlace place = map.PlaceLabel(room, 100);
    // The enlarged marker is 64 pixels high.
    EXPECT_EQ(place.text, TVec2(c.x - 50, c.y + 32));
    EXPECT_EQ(place.left, TVec2(c.x - 52, c.y + 42));
    EXPECT_EQ(place.right, TVec2(c.x + 52, c.y + 42));
    Move(map, room.GetIco()->GetCenter());
    map.Render(RenderType::Type(7));  // draws the label without a fault
}

TEST_F(MapSurfaceTest, AClickOnAMarkerEntersItsLocation) {
    MapSurface& map = OpenMap();
    map.EnterLocation("sample_room_chest");  // no area: nothing
    EXPECT_EQ(Flow().GetCurrentScreen(), "map");
    EXPECT_EQ(Eval("GetLOState('map_tutorial_enter')"), "5000") << "the tutorial ends on any attempt";
    sounds.clear();
    bool handled = false;
    map.OnMouseDown(At(map.GetMarkers().at("sample_room")->GetIco()->GetCenter()), handled);
    EXPECT_EQ(sounds, (menus_test::Lines{"map_location_enter"}));
    EXPECT_EQ(Flow().GetCurrentScreen(), "sample_room");
    ASSERT_TRUE(ShowsScreen("sample_room"));
}

// The room's door to the hall wants the key: the hall is not offered on the
// map until the key is made (its pieces found), so the key comes first.
TEST_F(MapSurfaceTest, TheHallHasNoMarkerUntilTheKeyToItsDoorIsMade) {
    MapSurface& map = OpenMap();
    EXPECT_EQ(map.GetMarkers().count("sample_hall"), 0u);
    EXPECT_EQ(map.GetMarkers().count("sample_room"), 1u);
    Run("SetLOState('sample_key', 1004)");
    map.BuildLocations();
    EXPECT_EQ(map.GetMarkers().count("sample_hall"), 1u);
}

TEST_F(MapSurfaceTest, AnAreaWithoutObjectsLeftMakesTheMarkersAnew) {
    // The jewel-board city has no objects left: every activation makes the
    // markers anew (a made marker counts plainly, an updated one centred).
    MapSurface& map = OpenMap();
    map.BuildLocations();
    EXPECT_EQ(Count(*map.GetMarkers().at("sample_room")), RoomObjects());
}

TEST_F(MapSurfaceTest, MarkersAreUpdatedInPlaceWhileTheAreasMatch) {
    // Two locations, each with objects left: their markers stay, updated.
    game_test::ServeFile("scripts/game_locations.lua",
                         "game_locations = { { 'sample_room', 'gardenterrace_two' } }");
    Settings::Destroy();
    Settings::Create();
    MapSurface& map = OpenMap();
    ASSERT_EQ(map.GetMarkers().size(), 2u);
    const MapLocation* room = map.GetMarkers().at("sample_room").get();
    map.BuildLocations();
    EXPECT_EQ(map.GetMarkers().at("sample_room").get(), room);
    EXPECT_EQ(Count(*room), "<center>" + RoomObjects() + "</center>");
    EXPECT_FALSE(map.UpdateLocationMarkers(PuzzleLogicalBlock::AreaList())) << "no areas";
    // The terrace's last object found: made anew, without the terrace.
    Run("SetLOState('gardenterrace_two_vase', 1000)");
    map.BuildLocations();
    EXPECT_EQ(map.GetMarkers().size(), 1u);
    EXPECT_EQ(map.GetMarkers().count("gardenterrace_two"), 0u);
    EXPECT_EQ(Count(*map.GetMarkers().at("sample_room")), RoomObjects());
}

TEST_F(MapSurfaceTest, TheFirstVisitOfTheChaptersMapShowsItsInfoWindowOnce) {
    OpenMap();
    Frames(80, 16);
    int shown = 0;
    for (const std::string& note : menus_test::Notes()) shown += note == "hud info map_0";
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(GameState::Instance().IsFirstVisit(GameState::Instance().GetLocationIndex("map_0")));
}

}  // namespace
