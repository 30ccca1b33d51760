/*
 * Runs a scene object that waits, then lies in the scene in state kMisplaced, and ends in state 3
 * once picked. OnClick is the main path: the tutorial gate, the base class, the state and the
 * pickable flag can each stop it, then the rewards go to the HUD and GameState, and SetState
 * closes the pick. Shards are counted in SetState, not in OnClick, so MarkDone counts them too.
 * GameState may not exist, so it is asked for before each use.
 */
#include "engine/lo/LogicalMisplacedItem.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/surfaces/hud/HudLink.h"

using KS50::str;

namespace lantern_works {

namespace {

const int32_t kPickPoints = 500;
const char kMisplacedSuffix[] = "_Misplaced";
// What the HUD flies a picked picture to.
enum HudTarget : uint32_t { kToCoins = 1, kToJewels = 2, kToNotebook = 5, kToShards = 6 };
// The notebook pages the tutorial's first shard sets.
const size_t kShardPage = 2;
const size_t kShardPage2 = 3;

bool Contains(const str& text, const char* part) { return std::strstr(text.c_str(), part) != nullptr; }

PuzzleLogicalSequence* Sequence() { return PuzzleLogicalSequence::GetInstance(); }

}  // namespace

LogicalItem* LogicalMisplacedItem::Create(PuzzleLogicalBlock* block) {
    return new LogicalMisplacedItem(block);
}

LogicalMisplacedItem::LogicalMisplacedItem(PuzzleLogicalBlock* block) : LogicalSceneItem(block) {}

void LogicalMisplacedItem::LoadKeys(KS50::TLuaTable& entry) {
    LogicalSceneItem::LoadKeys(entry);
    isJewelShard = Contains(name, scene_names::kJewelShard);
    // The number is read from the digits right after the marker and stops at the first other
    // character: "7_b" gives 7, and no digits give 0. A name without the marker leaves
    // notebookPage as it was.
    if (const char* page = std::strstr(name.c_str(), scene_names::kNotebookPage))
        notebookPage =
            static_cast<int32_t>(std::strtol(page + std::strlen(scene_names::kNotebookPage), nullptr, 10));
}

bool LogicalMisplacedItem::IsKindOf(unsigned kind) const { return kind == LogicalItemStates::kMisplaced; }

void LogicalMisplacedItem::PostLoad() {
    LogicalSceneItem::PostLoad();
    // A component loaded for state 3 is kept; an empty one is made only when there is none.
    if (!GetComponent(3)) components[3] = new LogicalItemComponent(this);
}

void LogicalMisplacedItem::MarkDone(bool quiet) {
    // Must be saved before SetState changes the state. In a quiet call SetState leaves
    // committedState alone, so it keeps the state held before; otherwise it is overwritten with 3.
    committedState = state;
    SetState(3, !quiet);
}

bool LogicalMisplacedItem::CheckCompletion() {
    return state == LogicalItemStates::kWaiting && OnAllSubItemsDone();
}

void LogicalMisplacedItem::ApplyState() {
    LogicalSceneItem::ApplyState();
    Finish(false);
    if (state != LogicalItemStates::kWaiting) {
        if (LogicalItemComponent* lying = GetComponent(LogicalItemStates::kMisplaced))
            lying->SetClickRegistration(true);
    }
    RunSetStateCallback(state);
    ShowState(true);
}

bool LogicalMisplacedItem::SetState(unsigned newState, bool notify) {
    if (!LogicalSceneItem::SetState(newState, notify)) return false;
    // Clicks move from the old state's component to the new one. State 3 gets none, since a picked
    // item has nothing left to click.
    if (notify && previousState != newState) {
        if (LogicalItemComponent* previous = GetComponent(previousState))
            previous->SetClickRegistration(false);
        committedState = newState;
        if (newState != 3) {
            if (LogicalItemComponent* current = GetCurrentComponent()) current->SetClickRegistration(true);
        }
    }
    PuzzleLogicalSequence* sequence = Sequence();
    // While the sequence restores its state the shard is not counted, or each restore would add
    // one to the total again. Having no sequence counts as not restoring.
    if (newState == 3 && !(sequence && sequence->IsRestoringState()) && isJewelShard) {
        if (GameState::Exists()) {
            GameState& game = GameState::Instance();
            game.SetShards(game.GetShards() + 1);
        }
        FindHud().UpdateShardsCounter();
    }
    if (notify) CheckRelatedCompletion();
    ShowState(false);
    RunSetStateCallback(newState);
    return true;
}

// While the tutorial blocks picking, one item at a time gets through, chosen by the tutorial's
// state: at 4004 only the jewel passes. Another screen, a missing helper (read as state 0) or a
// state not listed refuses the click.
bool LogicalMisplacedItem::PassesTutorialGate() const {
    if (!GameState::Exists() || !GameState::Instance().IsMisplacedBlocking()) return true;
    PuzzleLogicalSequence* sequence = Sequence();
    if (!sequence || sequence->GetCurrentScreen() != scene_names::kIslandMuseum) return false;
    ScriptHelper* helper = sequence->GetScriptHelper();
    const uint32_t tutorial = helper ? helper->GetLOState(scene_names::kIslandMuseumTutorial) : 0;
    const char* allowed = nullptr;
    switch (tutorial) {
        case 4002:
            allowed = scene_names::kIslandMuseumKey;
            break;
        case 4004:
            allowed = scene_names::kIslandMuseumJewel;
            break;
        case 4006:
            allowed = scene_names::kIslandMuseumCoin;
            break;
        case 4008:
            allowed = scene_names::kIslandMuseumShard;
            break;
        default:
            return false;
    }
    // The default case has already returned, so allowed is set whenever this line is reached.
    return name == allowed;
}

bool LogicalMisplacedItem::OnClick(VisualItemSet* set, bool byHint) {
    if (!PassesTutorialGate()) return false;
    // The base class goes first, so whatever it does with the click happens even when the state
    // then turns it down.
    if (!LogicalSceneItem::OnClick(set, byHint) || state != LogicalItemStates::kMisplaced) return false;
    // An item that is not pickable still answers true: the click counts as handled, but nothing is
    // picked.
    if (!IsPickable()) return true;
    HudLink& hud = FindHud();
    if (isJewelShard) {
        hud.TransferItemToHud(set, kToShards);
        if (GameState::Exists()) GameState::Instance().AddScore(kPickPoints, 0);
        hud.UpdateScoreCounter();
        if (name == scene_names::kIslandMuseumShard) {
            hud.TransferItemToHud(set, kToNotebook);
            if (GameState::Exists()) {
                std::vector<uint32_t>& pages = GameState::Instance().GetNotebookPages();
                // A size above 3 covers both indexes, so a list of three pages is left alone. Page
                // 2 stands for the pair: if it is already set, neither is written.
                if (pages.size() > kShardPage2 && pages[kShardPage] == 0)
                    pages[kShardPage] = pages[kShardPage2] = 1;
            }
        }
    }
    if (HasHudReferrer())
        RewardWithHudReferrer(set);
    else
        RewardWithoutHudReferrer(set);
    // Comes after the rewards, so the HUD is given the set before the item's display changes to
    // state 3. For a shard this call also raises the shard count.
    SetState(3, true);
    return true;
}

void LogicalMisplacedItem::RewardWithHudReferrer(VisualItemSet* set) {
    HudLink& hud = FindHud();
    // With a nested referrer the item itself is handed to the HUD as pending, and a shared sound
    // replaces the item's own.
    if (HasNestedHudReferrer()) {
        hud.SetPendingInventoryItem(this);
        PlaySoundFromDatabase(scene_names::kFoundAdventureItem, false, 1.0f, 0, 0);
    } else {
        hud.PlayPickEffect(set);
        PlayItemSound(name, kMisplacedSuffix, true);
    }
    if (GameState::Exists()) GameState::Instance().AddScore(kPickPoints, 0);
    hud.UpdateScoreCounter();
    if (isJewelShard)
        hud.TransferItemToHud(set, kToShards);
    else
        ResolveNotebookPage(set);
}

// Starts from the number read out of the name and lets certain names override it; the result is
// stored back. A negative page means the item belongs to none.
void LogicalMisplacedItem::ResolveNotebookPage(VisualItemSet* set) {
    int32_t page = notebookPage;
    if (name == scene_names::kMapPiece) page = 1;
    if (Contains(name, scene_names::kRiverToken)) page = 4;
    if (name == scene_names::kRiverNotebookPage) page = 5;
    if (name == scene_names::kGatesNotebookPage) page = 11;
    notebookPage = page;
    if (page < 0 || !GameState::Exists()) return;
    std::vector<uint32_t>& pages = GameState::Instance().GetNotebookPages();
    // The size is tested before the element is read. A page already set ends the call, so it is
    // not flown to the notebook twice.
    if (static_cast<size_t>(page) >= pages.size() || pages[page] != 0) return;
    pages[page] = 1;
    FindHud().TransferItemToHud(set, kToNotebook);
}

// Coins and jewels have their own target and sound; anything else only plays the item's own sound.
// No points are added here.
void LogicalMisplacedItem::RewardWithoutHudReferrer(VisualItemSet* set) {
    HudLink& hud = FindHud();
    if (Contains(name, scene_names::kGoldenLionCoin)) {
        hud.TransferItemToHud(set, kToCoins);
        PlaySoundFromDatabase(scene_names::kFoundCoin, false, 1.0f, 0, 0);
    } else if (Contains(name, scene_names::kSceneJewel)) {
        hud.TransferItemToHud(set, kToJewels);
        PlaySoundFromDatabase(scene_names::kFoundJewel, false, 1.0f, 0, 0);
    } else {
        PlayItemSound(name, kMisplacedSuffix, true);
    }
}

bool LogicalMisplacedItem::OnAllSubItemsDone() {
    if (!CanReturnToScene()) return false;
    SetState(LogicalItemStates::kMisplaced, true);
    return true;
}

void LogicalMisplacedItem::Update() {
    // Only a shard that still lies in the scene is reported, so this stops by itself once the item
    // reaches state 3.
    if (isJewelShard && state == LogicalItemStates::kMisplaced) UpdateInterestingPlace();
}

// One sub-item answering true to IsSolved holds the item back, and an empty list lets it through.
// Don't go by the name: LogicalMinigameItem answers true while it is waiting or in 4000, and false
// once solved.
bool LogicalMisplacedItem::CanReturnToScene() {
    if (state != LogicalItemStates::kWaiting) return false;
    for (LogicalItem* item : subItems)
        if (item->IsSolved()) return false;
    return true;
}

// Sets both the flag that OnClick tests and the click registration of the current state's
// component, so the two agree.
void LogicalMisplacedItem::SetPickable(bool value) {
    pickable = value;
    if (LogicalItemComponent* current = GetCurrentComponent()) current->SetClickRegistration(value);
}

bool LogicalMisplacedItem::HasHudReferrer() const {
    for (LogicalItem* item : referrers)
        if (item->IsHudItem()) return true;
    return false;
}

// The same referrer must meet both tests; a HUD item and a separate item with answering sub-items
// don't add up to one.
bool LogicalMisplacedItem::HasNestedHudReferrer() const {
    for (LogicalItem* item : referrers)
        if (item->IsHudItem() && item->AnySubItemAnswers()) return true;
    return false;
}

void LogicalMisplacedItem::SetHighlight(bool on, const KS50::TVec4& color) {
    if (!IsPickable()) return;
    if (LogicalItemComponent* current = GetCurrentComponent()) current->ApplyColor(on, color);
}

}  // namespace lantern_works
