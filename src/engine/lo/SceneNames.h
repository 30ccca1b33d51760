#pragma once
// The names of screens, items and sets the location flow treats specially.
// Locations that want the behaviour use these names; the sample uses none.

namespace lantern_works {
namespace scene_names {

// Screens the flow knows by name.
constexpr char kMenu[] = "menu";
constexpr char kMap[] = "map";
constexpr char kNotebook[] = "notebook";
// Where the difficulty chooser leads.
constexpr char kFirstIntro[] = "e1intro";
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
// Chapter 1's map markers that show a guide while their map item waits
// (4001): the marker's id, the item and the guide name.
constexpr char kOracleOfTephraId[] = "oracleoftephra";
constexpr char kMapOracleOfTephra[] = "map_oracle_of_tephra";
constexpr char kGuideMapOracleOfTephra[] = "MapOracleOfTephra";
constexpr char kMuseumStorageRoomId[] = "museumstorageroom";
constexpr char kMapMuseumStorageRoom[] = "map_museum_storage_room";
constexpr char kGuideMapMuseumStorageRoom[] = "MapMuseumStorageRoom";
// Entering a location from the map ends the map's tutorial.
constexpr char kMapTutorialEnter[] = "map_tutorial_enter";
constexpr char kGuideMapTutorialFinish[] = "MamTutorialFinish";
// The tutorial location and its protected collectibles.
constexpr char kIslandMuseum[] = "island_museum";
constexpr char kIslandMuseumJewel[] = "island_museum_scenejewel1";
constexpr char kIslandMuseumCoin[] = "island_museum_goldenlioncoin1";
constexpr char kIslandMuseumKey[] = "island_museum_key";
constexpr char kIslandMuseumShard[] = "island_museum_jbshard1";
// Its tutorial item, whose state names the only item that may be picked
// while picking is blocked.
constexpr char kIslandMuseumTutorial[] = "island_museum_tutorial";
// The guide entries shown as the tutorial's first objects are collected.
constexpr char kGuideFirstMisplacedClose[] = "IslandMuseumFirstMisplacedClose";
constexpr char kGuideFirstJewelClose[] = "IslandMuseumFirstJewelClose";
constexpr char kGuideFirstCoinClose[] = "IslandMuseumFirstCoinClose";
constexpr char kGuideJewelShardClose[] = "IslandMuseumJewelShardClose";
// The guide names of the search screen.
constexpr char kGuideMouseClick[] = "MouseClick";
constexpr char kGuideBadClick[] = "HoBadClick";

// Chapter 6 waits for the gates; its terrace stays out until then.
constexpr char kGatesOpenedToggle[] = "Gates_opened_toggle";
constexpr char kGardenTerraceTwo[] = "gardenterrace_two";

// Name parts that make an item a collectible, a shard or a notebook page.
constexpr char kSceneJewel[] = "scenejewel";
constexpr char kGoldenLionCoin[] = "goldenlioncoin";
constexpr char kJewelShard[] = "jbshard";
constexpr char kNotebookPage[] = "notebookpage";
// Items whose notebook page is not the number in their name.
constexpr char kMapPiece[] = "island_museum_mappiece";
constexpr char kRiverToken[] = "courtyard_one_rivertoken";
constexpr char kRiverNotebookPage[] = "underground_river_notebookpage4";
constexpr char kGatesNotebookPage[] = "lost_city_gates_notebookpage12";
// An exit to a scrolling puzzle does not hold a search back.
constexpr char kScrollingPuzzlePrefix[] = "sp_";
constexpr char kJewelBoardPrefix[] = "jb_";
constexpr char kBonusPuzzlePrefix[] = "bp_";
// Areas whose search never completes on their own.
constexpr char kZoominPart[] = "zoomin";
// The virtual item that splits an area's objects into rounds: the area's
// name followed by this.
constexpr char kTimekeeperSuffix[] = "_timekeeper";
// The item whose state 4001 lets the collect list check for blocked items.
constexpr char kHudUseInventory[] = "hud_use_inventory";

// The door set that gets the second zoom-in marker.
constexpr char kTreasuryController3[] = "treasury_room_rg_controller3";

// The animation the flow stops when a zoom-in layer is popped.
constexpr char kCloseZoominAnimation[] = "CloseZoomin(3)";

// Particle scripts of the interesting-place markers.
constexpr char kZoominParticles[] = "particles/interesting_zoomin.lua";
constexpr char kZoominParticles2[] = "particles/interesting_zoomin2.lua";
constexpr char kTutorialParticles[] = "particles/tutorial_particle.lua";
constexpr char kPlaceParticles[] = "particles/interesting_place.lua";
// A scene item's own marker, and the search's two messages.
constexpr char kLighterParticles[] = "particles/interesting_place_lighter.lua";
constexpr char kCompleteParticles[] = "particles/message_complete.lua";
constexpr char kTimeParticles[] = "particles/message_time.lua";

// Sounds of the flow.
constexpr char kSceneComplete[] = "scene_complete";
constexpr char kSceneCompleteSmall[] = "scene_complete_small";
constexpr char kHudItemPlace[] = "hud_item_place";
constexpr char kHudItemTake[] = "hud_item_take";
constexpr char kFoundAdventureItem[] = "found_adventure_item";
constexpr char kFoundCoin[] = "found_coin";
constexpr char kFoundJewel[] = "found_jewel";
constexpr char kEmptyClick[] = "empty_click";
constexpr char kHoTimesUp[] = "ho_timesup";
constexpr char kDialogIn[] = "dialog_in";
constexpr char kThunder[] = "thunder";
// The statements of the search's end.
constexpr char kPlayWinSound[] = "PlayActionSound('ho_win',1);";
constexpr char kLeaveBackFromHo[] = "LeaveBackFromHo";

// The info window of the search screen.
constexpr char kHoInfoTitle[] = "ho_gameplay@dlt@title";
constexpr char kHoInfoText[] = "ho_gameplay@dlt@text";
constexpr char kHoInfoPortrait[] = "notebook.png";

// The bonus menu's screens: the ten bonus puzzles, the ten bonus jewel
// boards (in menu order) and the strategy guide.
constexpr const char* kBonusPuzzles[] = {"bp_pipes2", "bp_tokens4", "bp_jigsaw5", "bp_tokens5", "bp_jigsaw6",
                                         "bp_tokens6", "bp_pipes4", "bp_jigsaw7", "bp_jigsaw8", "bp_jigsaw9"};
constexpr const char* kBonusBoards[] = {"jb_bonus1", "jb_bonus2", "jb_bonus3", "jb_bonus4", "jb_bonus5",
                                        "jb_bonus6", "jb_bonus7", "jb_bonus8", "jb_bonus9", "jb_bonus10"};
constexpr char kStrategyGuide[] = "strategy_guide";

// The scrolling puzzle whose door hides behind an animation of its own.
constexpr char kUnderRiver[] = "sp_underriver";
constexpr char kUnderRiverHideDoor[] = "SPuHideDoor";

}  // namespace scene_names
}  // namespace lantern_works
