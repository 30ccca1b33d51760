// The scene API's functions around the scene: the HUD, the guide, three
// dialogs on the dialogue layer and the player's progress in the game state.

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalInvenoryItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/SceneBindings.h"
#include "engine/lo/SceneDialogs.h"
#include "engine/lo/SceneNames.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/hud/InventoryEntry.h"

using KS50::str;

namespace lantern_works {

namespace {

// Lets scene scripts work the HUD, the guide, three dialogs and the player's progress.
// AddHudBindings enters the functions into the script table; those that record progress change the
// shared game state first and then tell the HUD to refresh its counters. RequiredHud serves calls
// that make no sense without a HUD, while OptionalHud lets coins, jewels and specials be counted
// when there is none. The two helper methods at the end create the dialogs on first use and clear
// a round's items.
const char kSource[] = "src/engine/lo/lo_script_helper";
// The jewel counter shows three digits.
const uint32_t kMaxJewels = 999;
// The jewel board's bonus count of specials.
const size_t kSpecialsCount = 5;

// The HUD where the game needs one: a game window without a layer-2 surface
// is the container's fatal error. Without a game window, the link that does
// nothing.
HudLink& RequiredHud() {
    if (SurfaceContainer* container = ScriptHelper::GetContainer()) {
        // The result is not used, but the call is needed: it makes the container check that the
        // layer exists. FindHud then does the actual lookup.
        container->GetSurfaceByType(ContainerSurfaceType::kHud);
    }
    return FindHud();
}

// The HUD where it is optional: null without a layer-2 surface.
HudLink* OptionalHud() {
    SurfaceContainer* container = ScriptHelper::GetContainer();
    // The extra true asks for null in place of the fatal error when the layer is missing.
    if (!container || !container->GetSurfaceByType(ContainerSurfaceType::kHud, true)) return nullptr;
    return &FindHud();
}

// The surface itself rather than the link, for visibility and pausing. It is null without a game
// window; a missing layer is fatal.
BasicSurface::Ptr HudSurfaceOf() {
    SurfaceContainer* container = ScriptHelper::GetContainer();
    return container ? container->GetSurfaceByType(ContainerSurfaceType::kHud) : BasicSurface::Ptr();
}

// Named apart from the script's "ShowGuide" because it calls the free function of that name.
void ShowGuideBinding(ScriptHelper& helper, const str& name) {
    if (helper.IsRestoring() || !helper.IsActive()) return;
    DebugTrace(str::getFormatted("ShowGuide: %s", name), kSource, 0);
    ShowGuide(name);
}

bool GetHudVisibility(ScriptHelper&) {
    const BasicSurface::Ptr hud = HudSurfaceOf();
    return hud && hud->GetVisibility() == SurfaceVisibility::kShown;
}

void SetHudVisibility(ScriptHelper&, bool shown) {
    const BasicSurface::Ptr hud = HudSurfaceOf();
    if (!hud) return;
    hud->Show(shown);
    // Visibility and pausing move together: a hidden HUD is also paused, and showing it lets it
    // run again.
    hud->SetPaused(!shown);
}

void SetInventoryHiding(ScriptHelper&, bool hiding) { RequiredHud().SetInventoryHiding(hiding); }

void RequestInventory(ScriptHelper&, bool open, bool force) { RequiredHud().RequestInventory(open, force); }

void ShowHudEntry(ScriptHelper& helper, const str& name) {
    if (helper.IsRestoring()) return;
    LogicalItem* item = helper.FindLogicalItem(name);
    // An unknown item, one that is not an inventory item, or one that has no entry yet is left
    // alone without a message.
    if (!item || !item->IsKindOf(LogicalItemStates::kInventory)) return;
    LogicalInvenoryItem* inventory = dynamic_cast<LogicalInvenoryItem*>(item);
    if (!inventory || !inventory->GetInventoryEntry()) return;
    inventory->GetInventoryEntry()->SetPresentationState(InventoryEntry::kShown);
    // The state is set before this call, so whatever reacts to the change already finds the entry
    // shown.
    inventory->GetInventoryEntry()->OnStateChanged();
}

void ShowTooltipAt(ScriptHelper& helper, float x, float y, const str& text) {
    if (helper.IsRestoring()) return;
    RequiredHud().ShowTooltipAt(KS50::TVec2(x, y), text);
}

void SetMessage(ScriptHelper& helper, const str& name) {
    if (helper.IsRestoring()) return;
    HudLink& hud = RequiredHud();
    // "#####" is taken as the sign that a key has no text, and such a message is dropped. For the
    // name "door" the key tried is "hud@msg@door", but the HUD is given the bare "door".
    if (Localize(str("hud@msg@") + name).compare("#####") == 0) return;
    hud.SetMessage(name);
}

void SetAdvHudStayDuration(ScriptHelper& helper, int32_t duration) {
    if (helper.IsRestoring()) return;
    RequiredHud().SetStayDuration(duration);
}

void PauseCounter(ScriptHelper& helper, bool paused) {
    if (helper.IsRestoring()) return;
    HudLink& hud = RequiredHud();
    if (paused) {
        hud.SetCounterPaused(true);
    } else {
        // Going on uses ResumeCounter, as ScriptHelper::ShowInfoWindow does, and not
        // SetCounterPaused(false).
        hud.ResumeCounter();
    }
}

void OpenHudBook(ScriptHelper&) { RequiredHud().OpenHudBook(); }

void CoinAdded(ScriptHelper&) {
    HudLink* hud = OptionalHud();
    GameState& state = GameState::Instance();
    // The coin and its 100 points are stored before the counters are refreshed and whatever the
    // HUD is; only the refresh depends on HUD mode 1. There is no restoring check, so each call
    // counts.
    state.SetCoins(state.GetCoins() + 1);
    state.AddScore(100, 0);
    PlaySoundFromDatabase("jb_gold_awarded", false, 1.0f, 0, 0);
    if (hud && hud->GetHudMode() == 1) {
        hud->UpdateHudCoinsCounter(true, false);
        hud->UpdateScoreCounter();
    }
}

void JewelAdded(ScriptHelper&) {
    HudLink* hud = OptionalHud();
    GameState& state = GameState::Instance();
    // Stops at the limit: 998 becomes 999, and 999 stays 999. The 100 points are still added at
    // the limit.
    state.SetJewels(std::min(state.GetJewels() + 1, kMaxJewels));
    state.AddScore(100, 0);
    if (hud) {
        hud->UpdateJewelsCounter();
        hud->UpdateScoreCounter();
    }
}

void SpecialAdded(ScriptHelper& helper) {
    HudLink* hud = OptionalHud();
    std::vector<int32_t>& counts = GameState::Instance().GetBonusCounts();
    // Index 5 needs a list of at least six counts; a shorter one is left unchanged, though the
    // sound still plays. The lower bound lifts a negative count to 0, so -3 gives 0 while 4 gives
    // 5.
    if (counts.size() > kSpecialsCount) counts[kSpecialsCount] = std::max(counts[kSpecialsCount] + 1, 0);
    if (hud) hud->UpdateSpecialsCounter();
    PlaySoundFromDatabase("jb_gold_awarded", false, 1.0f, 0, 0);
    if (hud) hud->ShowJewelBoardBonuses(true);
    if (helper.GetSequence()->GetCurrentScreen().compare(scene_names::kJbUndergroundRiver) == 0) {
        // On this one screen the HUD is required, so a missing layer, tolerated above, is fatal
        // here.
        RequiredHud().ShowTooltipAt(KS50::TVec2(55, 664), "JbUndergroundRiverSpecial");
    }
}

str GetShardStatus(ScriptHelper&) {
    const GameState& state = GameState::Instance();
    // The answer carries markup: 3 shards of 7 give "<b>3/7</b>".
    return str::getFormatted("<b>%i/%i</b>", int(state.GetShards()), int(state.GetShardsNeeded()));
}

void SetNotebookSectionAvailable(ScriptHelper&, const str& section) {
    // The section's leading number: "12_harbour" is page 12.
    const long page = std::strtol(section.c_str(), nullptr, 10);
    GameState& state = GameState::Instance();
    std::vector<uint32_t>& pages = state.GetNotebookPages();
    // A page must lie below the list's size, so "12_harbour" needs at least 13 entries. The sign
    // is tested before the cast, which would turn a negative number into a huge one.
    if (page < 0 || size_t(page) >= pages.size()) {
        DebugTrace(str::getFormatted("Notebook section '%s' has no page: ignored", section), kSource, 0);
        return;
    }
    pages[size_t(page)] = 1;
    // The page is not only marked available but also set as the state's notebook page.
    state.SetNotebookPage(uint32_t(page));
}

void PremiumBonusComplete(ScriptHelper&, int32_t index) {
    GameState& state = GameState::Instance();
    state.SetBonusState(uint32_t(index), 2);
    // Completing a bonus raises the one two places on from 0 to 1: finishing 3 sets 3 to 2 and may
    // raise 5. One already at 1 or 2 keeps its state. Index 17 is the last that raises another,
    // number 19.
    if (index >= 0 && index <= 17 && state.GetBonusState(uint32_t(index + 2)) == 0) {
        state.SetBonusState(uint32_t(index + 2), 1);
    }
}

void SetMisplacedBlocking(ScriptHelper& helper, bool blocking) {
    if (helper.IsRestoring()) return;
    GameState::Instance().SetMisplacedBlocking(blocking);
}

void RoundEnded(ScriptHelper& helper, const str& area) {
    if (helper.IsRestoring()) return;
    // The restoring check belongs to this binding; EndRound itself makes none, so a direct caller
    // must decide for itself.
    helper.EndRound(area);
}

// Unlike the two dialog functions below, this one also runs during a restore.
void ShowChapterTally(ScriptHelper& helper) { helper.GetDialogs().ShowChapterTally(); }

void ShowJewelBoardDialog(ScriptHelper& helper) {
    if (helper.IsRestoring()) return;
    helper.GetDialogs().ShowJewelBoardDialog();
}

void ControllerBlockedDialog(ScriptHelper& helper) {
    if (helper.IsRestoring()) return;
    helper.GetDialogs().ShowControllerBlockedDialog();
}

}  // namespace

void AddHudBindings(ScriptHelper::Table& table) {
    // Scripts depend on these strings and on the argument order of the functions behind them, so
    // renaming a C++ function is harmless while changing its string is not.
    table.Add("ShowGuide", &ShowGuideBinding);
    table.Add("GetHudVisibility", &GetHudVisibility);
    table.Add("SetHudVisibility", &SetHudVisibility);
    table.Add("SetInventoryHiding", &SetInventoryHiding);
    table.Add("RequestInventory", &RequestInventory);
    table.Add("ShowHudEntry", &ShowHudEntry);
    table.Add("ShowTooltipAt", &ShowTooltipAt);
    table.Add("SetMessage", &SetMessage);
    table.Add("SetAdvHudStayDuration", &SetAdvHudStayDuration);
    table.Add("PauseCounter", &PauseCounter);
    table.Add("OpenHudBook", &OpenHudBook);
    table.Add("CoinAdded", &CoinAdded);
    table.Add("JewelAdded", &JewelAdded);
    table.Add("SpecialAdded", &SpecialAdded);
    table.Add("GetShardStatus", &GetShardStatus);
    table.Add("SetNotebookSectionAvailable", &SetNotebookSectionAvailable);
    table.Add("PremiumBonusComplete", &PremiumBonusComplete);
    table.Add("SetMisplacedBlocking", &SetMisplacedBlocking);
    table.Add("RoundEnded", &RoundEnded);
    table.Add("ShowChapterTally", &ShowChapterTally);
    table.Add("ShowJewelBoardDialog", &ShowJewelBoardDialog);
    table.Add("ControllerBlockedDialog", &ControllerBlockedDialog);
}

SceneDialogs& ScriptHelper::GetDialogs() {
    // The dialogs are built around this helper at the first request and kept in it, so later calls
    // answer the same object.
    if (!dialogs) dialogs = std::make_shared<SceneDialogs>(*this);
    return *dialogs;
}

void ScriptHelper::EndRound(const str& area) {
    GameState& state = GameState::Instance();
    // An area without stored round items is skipped, so ending a round that has nothing stored
    // changes nothing.
    if (state.HasRoundItems(area)) state.EraseRoundItems(area);
}

}  // namespace lantern_works
