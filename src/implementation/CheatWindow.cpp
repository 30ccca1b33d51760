/*
 * Runs developer actions from a table of keys. OnKeyDown passes the key to the surfaces, finds its
 * row, checks what the row needs and calls its function with the current sequence, which may be
 * null when the row does not ask for one. Many of the actions look up the main layer's surface by
 * kind and do nothing when a different one is up. Tab is a pair across two methods: the press
 * pauses the jewel board and the release resumes it.
 */
#include "implementation/CheatWindow.h"

#include <algorithm>

#include "core/foundation/KeyCodes.h"
#include "core/foundation/LogLine.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/ClockStack.h"
#include "implementation/GameEntry.h"
#include "implementation/MiniGameSurface.h"
#include "implementation/surfaces/MapServices.h"
#include "implementation/surfaces/NotebookServices.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/minigame/JewelBoardServices.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"

using KS50::str;

namespace lantern_works {

namespace {

// The fixed data names the keys use.
struct CheatData {
    static constexpr const char* kMapScreen = "map";
    static constexpr const char* kButtonMenuScreen = "button_menu";
    static constexpr const char* kGoParticles = "particles/message_go.lua";
    // The jewel-board shards of chapters 1 to 6.
    static constexpr const char* kShards[6][6] = {
        {"island_museum_jbshard1", "temple_of_fire_jbshard2", "oracle_of_tephra_jbshard3"},
        {"museum_storage_room_jbshard1", "river_alcove_jbshard2", "underground_river_jbshard3"},
        {"music_room_jbshard1", "island_museum_jbshard2", "treasury_room_jbshard3",
         "temple_of_fire_jbshard4"},
        {"town_marketplace_jbshard1", "turbine_chamber_jbshard2", "music_room_jbshard3",
         "greek_baths_jbshard4", "courtyard_two_jbshard5"},
        {"river_alcove_jbshard1", "treasury_room_jbshard2", "courtyard_two_jbshard3",
         "turbine_chamber_jbshard4", "gardenterrace_jbshard5"},
        {"temple_of_fire_jbshard1", "courtyard_one_jbshard2", "river_alcove_jbshard3", "music_room_jbshard4",
         "gardenterrace_two_jbshard5", "gardenterrace_jbshard6"},
    };
};
// Looping over a row uses the array itself, not just its values, and before C++17 that needs a
// definition outside the class.
constexpr const char* CheatData::kShards[6][6];

constexpr uint32_t kMaxJewels = 999;
constexpr uint32_t kJewelsGift = 100;
constexpr uint32_t kCountdownGift = 180000;
constexpr uint32_t kBoardTimerKind = 2;
constexpr uint32_t kBoardTimerMs = 20000;
constexpr size_t kNotebookCheatPages = 12;
constexpr uint32_t kBonusCount = 20;
constexpr uint32_t kShardFoundState = 3;
constexpr int32_t kNotebookStep = 1;

// The main layer's surface; without one, empty, or the fatal the
// container raises when the key requires it.
BasicSurface::Ptr MainSurface(bool required) {
    GameWindow* window = GetGameWindow();
    // With no game window the answer is empty even when a surface is required, so callers check it
    // all the same.
    if (!window) return BasicSurface::Ptr();
    return window->GetContainer().GetSurfaceByType(ContainerSurfaceType::kScene, !required);
}

// The main surface as the class, when it answers the kind.
template <class T>
T* MainAs(int32_t kind, bool required = false) {
    // The kind is tested before the cast, and either can give null. The shared pointer ends with
    // this function, so the raw result holds only while something else, such as the container,
    // keeps the surface; callers use it at once and do not store it.
    const BasicSurface::Ptr surface = MainSurface(required);
    return surface && surface->IsKindOf(kind) ? dynamic_cast<T*>(surface.get()) : nullptr;
}

JewelBoardServices* Board() { return MainAs<JewelBoardServices>(SurfaceKind::kJBSurface); }

// With required set, a missing main surface is fatal in the container; a surface of another kind
// is ignored in both cases.
void TimeOutMiniGame(bool required) {
    if (MiniGameSurface* game = MainAs<MiniGameSurface>(SurfaceKind::kMiniGameSurface, required))
        game->OnTimeOut();
}

void RebuildMap() {
    if (MapServices* map = MainAs<MapServices>(SurfaceKind::kMapSurface)) {
        map->BuildLocations();
        map->UpdateChapterPath();
    }
}

void MoveNotebook(int32_t dx, int32_t dy) {
    if (NotebookServices* notebook = MainAs<NotebookServices>(SurfaceKind::kNotebookSurface))
        notebook->MovePages(dx, dy);
}

// One key of the table: what it needs, then what it does.
struct CheatKey {
    int key;
    // Checked before needsFlag. A row without it may get a null sequence and must not use it
    // unchecked.
    bool needsSequence;
    bool needsFlag;
    void (*action)(PuzzleLogicalSequence* sequence);
};

// Searched from the top and the first match wins, so a second row for the same key would never
// run.
const CheatKey kCheatKeys[] = {
    {'`', true, true,
     [](PuzzleLogicalSequence* sequence) {
         sequence->GetScriptHelper()->SpawnParticles(512, 307, ContainerSurfaceType::kScene,
                                                     CheatData::kGoParticles, 2000, 2000);
     }},
    {'3', true, true,
     [](PuzzleLogicalSequence* sequence) {
         sequence->ToggleMisplacedMarkers(KS50::TVec4(0, 1, 0, 1));
         KS50::LogLine("Cheat 3");
     }},
    {'+', true, true,
     [](PuzzleLogicalSequence* sequence) {
         GameState& state = GameState::Instance();
         // On the map the key raises the chapter and rebuilds the map after it, then returns so
         // that no hint is granted.
         if (sequence->GetCurrentScreen() == CheatData::kMapScreen) {
             state.RaiseChapter();
             RebuildMap();
             return;
         }
         state.SetHints(state.GetHints() + 1);
         HudLink& hud = FindHud();
         hud.UpdateHintsCounter();
         hud.ShowHintMeter(true);
     }},
    // The chapter is never lowered.
    {'-', true, true,
     [](PuzzleLogicalSequence* sequence) {
         if (sequence->GetCurrentScreen() == CheatData::kMapScreen) RebuildMap();
     }},
    {'4', false, true,
     [](PuzzleLogicalSequence*) {
         GameState& state = GameState::Instance();
         state.SetCoins(state.GetCoins() + 1);
         FindHud().UpdateHudCoinsCounter(true, false);
     }},
    {'5', true, true, [](PuzzleLogicalSequence*) { KS50::LogLine("Cheat 5"); }},
    {'6', false, true,
     [](PuzzleLogicalSequence*) {
         if (JewelBoardServices* board = Board()) board->SetNextSwapAccepted(1);
     }},
    {'7', false, true,
     [](PuzzleLogicalSequence*) {
         if (JewelBoardServices* board = Board()) board->ShowHint();
     }},
    {'8', false, true,
     [](PuzzleLogicalSequence*) {
         if (JewelBoardServices* board = Board()) board->ShowUpgradesWindow();
     }},
    {'J', false, true,
     [](PuzzleLogicalSequence*) {
         GameState& state = GameState::Instance();
         // Capped at kMaxJewels: 850 becomes 950, while 950 becomes 999 and not 1050.
         state.SetJewels(std::min(state.GetJewels() + kJewelsGift, kMaxJewels));
         FindHud().UpdateJewelsCounter();
         if (JewelBoardServices* board = Board()) {
             board->UpdateTexts();
             board->UpdatePurchaseButtons();
         }
     }},
    {'R', false, true, [](PuzzleLogicalSequence*) { TimeOutMiniGame(true); }},
    {'Y', true, true, [](PuzzleLogicalSequence*) { TimeOutMiniGame(false); }},
    {'S', false, true,
     [](PuzzleLogicalSequence*) {
         // Handles two kinds of scene, so the surface is fetched once and each kind is tried on
         // it; another kind leaves the key without effect.
         const BasicSurface::Ptr main = MainSurface(true);
         if (!main) return;
         if (main->IsKindOf(SurfaceKind::kMiniGameSurface))
             if (MiniGameSurface* game = dynamic_cast<MiniGameSurface*>(main.get())) game->SolveAndSkip();
         if (main->IsKindOf(SurfaceKind::kScrollingPuzzleSurface))
             if (ScrollingPuzzleServices* puzzle = dynamic_cast<ScrollingPuzzleServices*>(main.get()))
                 puzzle->ShowEvaluation();
     }},
    {'Z', true, true, [](PuzzleLogicalSequence*) { FindHud().RequestInventory(true, true); }},
    {'F', false, true, [](PuzzleLogicalSequence*) { GameState::Instance().SetGameCompleted(true); }},
    {'V', false, true, [](PuzzleLogicalSequence*) { FindHud().SetCountdown(int32_t(kCountdownGift)); }},
    {'C', false, true,
     [](PuzzleLogicalSequence*) {
         GameState::Instance().SetTimer(kBoardTimerKind, kBoardTimerMs);
         FindHud().SetTimerKind(kBoardTimerKind);
     }},
    {'M', false, true,
     [](PuzzleLogicalSequence*) {
         if (ScrollingPuzzleServices* puzzle =
                 MainAs<ScrollingPuzzleServices>(SurfaceKind::kScrollingPuzzleSurface, true)) {
             HudLink& hud = FindHud();
             hud.RequestInventory(false, true);
             hud.SetInventoryHiding(true);
             puzzle->ResetParalax();
             puzzle->StartPlacement();
         }
         // Asked for here because the row does not require a sequence: the puzzle part above still
         // runs without one, and the screen switch is skipped.
         if (PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance()) {
             sequence->PrecacheScreen(CheatData::kButtonMenuScreen);
             sequence->SwitchToScreen(CheatData::kButtonMenuScreen, nullptr, true, str());
         }
     }},
    {'Q', true, true,
     [](PuzzleLogicalSequence* sequence) {
         sequence->FinishCurrentAreas();
         KS50::LogLine("Cheat Q");
     }},
    {'D', true, true,
     [](PuzzleLogicalSequence* sequence) {
         sequence->GetScriptHelper()->ShowInfoWindow(sequence->GetCurrentScreen(), false, true, str());
     }},
    {'B', true, true,
     [](PuzzleLogicalSequence*) {
         if (JewelBoardServices* board = Board()) board->OnNoMovesLeft();
     }},
    {'N', false, true,
     [](PuzzleLogicalSequence*) {
         std::vector<uint32_t>& pages = GameState::Instance().GetNotebookPages();
         // The count is limited by the list's length: of 20 pages the first 12 are set to 1, of 8
         // all 8 are.
         std::fill(pages.begin(), pages.begin() + std::min(pages.size(), kNotebookCheatPages), 1u);
     }},
    {'H', true, true,
     [](PuzzleLogicalSequence* sequence) {
         const uint32_t chapter = GameState::Instance().GetChapter();
         // kShards has rows for chapters 1 to 6 at index 0 to 5, so other chapters would read
         // outside it.
         if (chapter == 0 || chapter > 6) return;
         // Rows with fewer than six names are filled up with null: chapter 1 has three names and
         // three nulls, which are passed over.
         for (const char* shard : CheatData::kShards[chapter - 1])
             if (shard) sequence->GetScriptHelper()->SetLOState(shard, kShardFoundState);
     }},
    {'W', true, true,
     [](PuzzleLogicalSequence*) {
         for (uint32_t bonus = 0; bonus < kBonusCount; ++bonus) GameState::Instance().SetBonusState(bonus, 1);
     }},
    {KS50::kKeyTab, false, false,
     [](PuzzleLogicalSequence*) {
         // OnKeyUp undoes this on release, so a change to how the board is paused has to be
         // matched there.
         if (JewelBoardServices* board = Board()) board->PauseBoard();
     }},
    {KS50::kKeyLeft, false, true, [](PuzzleLogicalSequence*) { MoveNotebook(-kNotebookStep, 0); }},
    {KS50::kKeyRight, false, true, [](PuzzleLogicalSequence*) { MoveNotebook(kNotebookStep, 0); }},
    {KS50::kKeyDown, false, true, [](PuzzleLogicalSequence*) { MoveNotebook(0, kNotebookStep); }},
    {KS50::kKeyUp, false, true, [](PuzzleLogicalSequence*) { MoveNotebook(0, -kNotebookStep); }},
};

}  // namespace

KS50::TWindow* CheatWindow::Create() { return new CheatWindow(); }

// The address of Create serves as the class id, so a match here means this class, and other ids
// are left to the base.
bool CheatWindow::IsKindOf(KS50::TClassIdFn id) const { return id == ClassId() || GameWindow::IsKindOf(id); }

bool CheatWindow::IsKindOf(KS50::TClassIdInt id) const {
    return IsKindOf(reinterpret_cast<KS50::TClassIdFn>(id));
}

bool CheatWindow::OnKeyDown(int key, int flags) {
    // Set up before the surfaces see the key, so their handling runs on the game clock as well as
    // the action.
    ClockStackGuard gameClock(ClockStack::ctGameClock);
    // The result is dropped: the cheat runs even when a surface has used the key.
    BasicWindow::OnKeyDown(key, flags);
    if (key == 'X') return false;
    for (const CheatKey& row : kCheatKeys) {
        if (row.key != key) continue;
        PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
        // This comes before the flag test, so with no sequence '3' answers false even when cheats
        // are off; with a sequence and cheats off it answers true and does nothing.
        if (row.needsSequence && !sequence) return false;
        // Exists is asked first, so Instance is not called here while there is no game state.
        if (row.needsFlag && !(GameState::Exists() && GameState::Instance().IsCheatMode())) return true;
        row.action(sequence);
        return true;
    }
    return true;
}

bool CheatWindow::OnKeyUp(int key) {
    GameWindow::OnKeyUp(key);
    if (key != KS50::kKeyTab) return false;
    // Looked up afresh, so a release with another main surface answers false.
    JewelBoardServices* board = Board();
    if (!board) return false;
    board->ResumeBoard();
    return true;
}

}  // namespace lantern_works
