#pragma once
// The names of screens, items and sets the location flow treats specially.
// Locations that want the behaviour use these names; the sample uses none.

namespace lantern_works {
namespace scene_names {

// Screens the flow knows by name.
constexpr char kMenu[] = "menu";
constexpr char kMap[] = "map";
constexpr char kNotebook[] = "notebook";
// Switching here closes an open GUI item first.
constexpr char kDebugMenu[] = "debug_menu";
// A screen the player always comes back to after leaving it for the menu,
// and where a new chapter begins after its tally.
constexpr char kAncientCity[] = "jb_ancientcity";
// A jewel-board special found here gets a tooltip of its own.
constexpr char kJbUndergroundRiver[] = "jb_underground_river";
// The HUD's visual-item manager.
constexpr char kHudManager[] = "hud";

// An area that takes clicks when complete.
constexpr char kButtonMenu[] = "button_menu";
// The chapter item the flow raises on a new chapter (4001) and the doors'
// gate reads (5000 done).
constexpr char kWholeChapterToggle[] = "Whole_chapter_toggle";
constexpr char kWholeMapToggle[] = "Whole_map_toggle";
// The only area of chapter 1 while the map is not done.
constexpr char kMuseumStorageRoom[] = "museum_storage_room";
// The tutorial location and its protected collectibles.
constexpr char kIslandMuseum[] = "island_museum";
constexpr char kIslandMuseumJewel[] = "island_museum_scenejewel1";
constexpr char kIslandMuseumCoin[] = "island_museum_goldenlioncoin1";

// The door set that gets the second zoom-in marker.
constexpr char kTreasuryController3[] = "treasury_room_rg_controller3";

// The animation the flow stops when a zoom-in layer is popped.
constexpr char kCloseZoominAnimation[] = "CloseZoomin(3)";

// Particle scripts of the interesting-place markers.
constexpr char kZoominParticles[] = "particles/interesting_zoomin.lua";
constexpr char kZoominParticles2[] = "particles/interesting_zoomin2.lua";
constexpr char kTutorialParticles[] = "particles/tutorial_particle.lua";
constexpr char kPlaceParticles[] = "particles/interesting_place.lua";

// Sounds of the flow.
constexpr char kSceneComplete[] = "scene_complete";
constexpr char kSceneCompleteSmall[] = "scene_complete_small";
constexpr char kHudItemPlace[] = "hud_item_place";
constexpr char kHudItemTake[] = "hud_item_take";

}  // namespace scene_names
}  // namespace lantern_works
