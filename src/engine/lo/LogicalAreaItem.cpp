/*
 * Runs one screen of the game: what lies on it, which items the player has to collect, and when
 * the place counts as finished. ApplyState finds the timekeeper, deals the collectibles into pools
 * and scatters jewels and coins. OnEnter and AttachComponents may come in either order, and the
 * visit starts once both have happened. The round of names is drawn once, kept in GameState and
 * read from there by the collect list and by the completion checks. CheckCompletion compares old
 * flags with new ones so that the end of a search is announced once. Hint and markers share the
 * same tests.
 */
#include "engine/lo/LogicalAreaItem.h"

#include <algorithm>
#include <cstring>

#include "core/foundation/TMersenneTwister.h"
#include "engine/core/Common.h"
#include "engine/core/GameScript.h"
#include "engine/core/GameState.h"
#include "engine/core/LuaReaders.h"
#include "engine/core/Random.h"
#include "engine/lo/LogicalHudItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalMinigameItem.h"
#include "engine/lo/LogicalMisplacedItem.h"
#include "engine/lo/LogicalSceneItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/LogicalTravellingItem.h"
#include "engine/lo/LogicalVirtualItem.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/GameplaySurface.h"
#include "implementation/surfaces/HiddenObjectGameplaySurface.h"
#include "implementation/surfaces/hud/HoContainer.h"
#include "implementation/surfaces/hud/HudLink.h"

using KS50::str;

namespace lantern_works {

namespace {

// The collect list's limit.
const size_t kMaxRound = 12;
// Collectibles that stay on a screen.
const size_t kStayingJewels = 5;
const size_t kStayingCoins = 3;
// Where the end of a search shows its message, and when what follows runs.
const float kMessageX = 512.0f;
const float kMessageY = 307.0f;
const uint32_t kMessageTime = 4000;
const uint32_t kMessageDelay = 1000;
const uint32_t kWinSoundDelay = 2000;
const uint32_t kLeaveDelay = 6000;

bool Contains(const str& text, const char* part) { return std::strstr(text.c_str(), part) != nullptr; }

bool Lists(const std::vector<str>& names, const str& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The active surface when it is a hidden-object search screen.
HiddenObjectGameplaySurface* ActiveSearch() {
    // Null without a container or when another kind of surface is active. The raw pointer does not
    // keep the surface alive, so use it within the call and do not store it.
    SurfaceContainer* container = ScriptHelper::GetContainer();
    return container ? dynamic_cast<HiddenObjectGameplaySurface*>(container->GetActiveSurface().get()) : nullptr;
}

uint32_t CurrentChapter() { return GameState::Exists() ? GameState::Instance().GetChapter() : 0; }

// Removes names at random while more than limit remain; a protected name is
// drawn again.
void ThinOut(LogicalItem::ItemList& staying, LogicalItem::ItemList& removed, size_t limit, const char* keep,
             KS50::TMersenneTwister& random) {
    while (staying.size() > limit) {
        // The draw stays below 1, so the index stays in range: 8 items and a draw of 0.5 give
        // index 4.
        const size_t at = static_cast<size_t>(random.NextReal53() * staying.size());
        // With a protected name the limit must be at least 1. Then two or more items are present
        // whenever the loop runs, and a name held by one item leaves another to draw; with a limit
        // of 0 the loop would never end.
        if (keep && staying[at]->GetName() == keep) continue;
        removed.push_back(staying[at]);
        staying.erase(staying.begin() + at);
    }
}

// Nothing is left to do in a place whose every item is done or has shown
// all it has, one item at least.
bool NothingLeftIn(const LogicalItem& area) {
    const LogicalItem::ItemList& items = area.GetSubItems();
    // An empty place does not count as used up, so a door into one keeps its marker.
    if (items.empty()) return false;
    for (LogicalItem* item : items)
        if (!item->IsDone() && !item->HasShownAll()) return false;
    return true;
}

// What the markers and the hint leave alone: an item done, one that has shown
// all it has in its state (a spot already looked at), or an open door into a
// place with nothing left to do.
bool NothingLeftToGive(LogicalItem& item) {
    if (item.IsDone() || item.HasShownAll()) return true;
    const bool openDoor =
        item.GetState() == LogicalItemStates::kAccessController && item.IsKindOf(LogicalItemStates::kAccessController);
    // A door that is not open, or has no target, leaves this null and therefore still has
    // something to give.
    const LogicalItem* target = openDoor ? item.GetTargetArea() : nullptr;
    return target && NothingLeftIn(*target);
}

// What the markers point at: an item that shows itself worth a look and still
// has something to give. The hint keeps to the same.
bool Marked(LogicalItem& item) { return item.IsInteresting() && !NothingLeftToGive(item); }

bool IsLyingShard(const LogicalItem& item) {
    return item.GetState() == LogicalItemStates::kMisplaced && Contains(item.GetName(), scene_names::kJewelShard);
}

// A set the player sees: drawn and not hidden.
VisualItemSet* Seen(VisualItemSet* set) { return set && set->IsEnabled() ? set : nullptr; }

VisualItemSet* SeenSetOf(LogicalItem& item) {
    const LogicalItemComponent* component = item.GetCurrentComponent();
    return component ? Seen(component->FindVisualSet(false)) : nullptr;
}

}  // namespace

LogicalAreaItem::LogicalAreaItem(PuzzleLogicalBlock* block) : LogicalItem(block) {}

LogicalAreaItem::~LogicalAreaItem() {
    collectList.reset();
    enterCallback = str();
    roundPools.clear();
    exits.clear();
}

void LogicalAreaItem::LoadKeys(KS50::TLuaTable& entry) {
    enterCallback = ReadString(entry, "lua_callback_on_enter", str());
    location = entry.GetBool("location", false);
    // The block has to know its areas, and loading the keys is the point where this one signs up.
    if (block) block->AddArea(this);
}

bool LogicalAreaItem::IsKindOf(unsigned kind) const { return kind == LogicalItemStates::kArea; }

// Called for other screens as well: components and sub-items follow any screen, but the visit and
// the collect list below react to this area's own name alone.
void LogicalAreaItem::AttachComponents(const str& screen, bool enable, VisualItemSurface* surface) {
    LogicalItem::AttachComponents(screen, enable, surface);
    for (LogicalItem* item : subItems) {
        item->AttachComponents(screen, enable, surface);
        if (enable) item->ShowState(true);
    }
    if (screen != name) return;
    // Set before OnEnter, which would otherwise find the area inactive and postpone the visit
    // again.
    active = enable;
    if (enable && enterPending) OnEnter();
    // After a postponed OnEnter the list exists already and this call changes nothing; when
    // disabling, it takes the list down.
    SetCollectListActive(enable);
}

// The result says whether the check was carried out, not whether the area is complete.
bool LogicalAreaItem::CheckCompletion() {
    if (block && block->IsRestoring()) return false;
    HiddenObjectGameplaySurface* search = ActiveSearch();
    // Any active search screen will do here; the steps meant for this place's own screen compare
    // the names themselves.
    if (!search) return false;
    SurfaceContainer* container = ScriptHelper::GetContainer();
    const BasicSurface::Ptr own = container->FindSurface(name, true);
    // Zoom-ins drop out by the kind of their surface, or by their name on the next line when no
    // surface is found.
    if (own && own->IsKindOf(SurfaceKind::kZoominSurface)) return false;
    if (Contains(name, scene_names::kZoominPart)) return false;
    // The place's own search ended here (its doors aside): the chapter's
    // countdown stands until the player leaves.
    const bool wasSearched = searched;
    // Kept between calls so that the change from false to true is seen once. Jewel shards count
    // here, doors do not.
    searched = IsSearchDone();
    if (searched && !wasSearched && search->GetName() == name) search->StandCountdown();
    // Has to be read now, because IsAreaComplete clears the flag as its first step.
    const bool wasComplete = IsComplete();
    // Two degrees: with true, open doors to the map or to a scrolling puzzle are allowed; with
    // false, no door may be open. The second call has the last word on the complete flag, so an
    // area that passes the first alone stays incomplete.
    if (IsAreaComplete(true)) {
        if (IsAreaComplete(false)) {
            if (CurrentChapter() == 0 && name == scene_names::kIslandMuseum) GameState::Instance().RaiseChapter();
            if (!wasComplete && search->GetName() == name) {
                KS50::LogLine(str::sprintf("LEAVING BACK FROM HO: %s", name.c_str()));
                // No exit is in the open state at this point, so this finds doors still waiting
                // but already finished. Such a way onward keeps the player here instead of sending
                // them back.
                if (!HasOpenAccessTo(3)) SendBack();
            }
        }
        if (block) block->CheckChapterCompletion(this);
        search->SetSearchActive(false);
    }
    // Looks at the round alone: with nothing left to collect, the time check runs even while doors
    // are still open.
    if (CountRemainingItems() == 0 && block) block->CheckChapterTime(this);
    return true;
}

// Plays the end of a search in steps: the message particles first, the win sound at 2000 and the
// leave call at 6000. Meanwhile the inventory is asked to close, the map button is off and the
// counter stands.
void LogicalAreaItem::SendBack() {
    if (ScriptHelper* helper = ScriptHelper::Current()) {
        helper->DelaySpawnParticles(kMessageX, kMessageY, ContainerSurfaceType::kScene,
                                    scene_names::kCompleteParticles, kMessageTime, kMessageTime, kMessageDelay,
                                    name);
        helper->ScheduleLuaCall(scene_names::kPlayWinSound, kWinSoundDelay, name, false);
    }
    HudLink& hud = FindHud();
    hud.SetCloseInventoryOnEvent(true);
    hud.RequestInventory(false, false);
    hud.SetSearchEnded(true);
    // The call is built as Lua source, so the name has to be quoted; a bare name would be read as
    // a variable.
    if (ScriptHelper* helper = ScriptHelper::Current())
        helper->ScheduleLuaCall(str(scene_names::kLeaveBackFromHo) + "(" + QuoteLuaString(name) + ");", kLeaveDelay,
                                name, false);
    hud.DisableMapButton();
    hud.SetCounterPaused(true);
}

// The last component in the area range that the loop meets gives the state. With none in the range
// the state stays as it was and is still committed.
void LogicalAreaItem::SetDoneState() {
    for (const ComponentMap::value_type& entry : components)
        if (entry.first >= LogicalItemStates::kArea && entry.first <= LogicalItemStates::kParalaxArea)
            state = entry.first;
    committedState = state;
}

void LogicalAreaItem::ApplyState() {
    LogicalItem::ApplyState();
    entries = 0;
    for (LogicalItem* item : subItems)
        if (item->IsKindOf(LogicalItemStates::kTravelling))
            if (LogicalTravellingItem* travelling = dynamic_cast<LogicalTravellingItem*>(item))
                travelling->SetArea(this);
    // Must come before the pools, since BuildRoundPools uses the timekeeper without a test.
    FindTimekeeper();
    if (timekeeper) BuildRoundPools();
    PlaceCollectibles();
    complete = false;
}

void LogicalAreaItem::FindTimekeeper() {
    // Cleared first, so an area whose timekeeper is gone does not keep the old one; DrawRound then
    // yields an empty round.
    timekeeper = nullptr;
    const str wanted = name + scene_names::kTimekeeperSuffix;
    for (LogicalItem* item : referrers) {
        if (item->IsKindOf(LogicalItemStates::kVirtual) && item->GetName() == wanted) {
            timekeeper = dynamic_cast<LogicalVirtualItem*>(item);
            return;
        }
    }
}

// Makes one pool fewer than the timekeeper has components: 4 components give 3 pools, and 7 shared
// items are dealt out in turn as 3, 2 and 2. With fewer than two components there is no pool and a
// round holds mandatory names alone.
void LogicalAreaItem::BuildRoundPools() {
    roundPools.clear();
    const size_t count = timekeeper->GetComponents().size();
    if (count < 2) return;
    roundPools.resize(count - 1);
    ItemList shared;
    for (LogicalItem* item : subItems) {
        // This kind test is also what the static cast below relies on.
        if (!item->IsKindOf(LogicalItemStates::kHudCollecting) || item->GetSubItems().empty()) continue;
        // Mandatory items stay out of the pools, since DrawRound adds them by name. Their
        // instances are hidden until FillCollectList shows those of the current round.
        if (Lists(timekeeper->GetMandatoryItems(), item->GetName()))
            static_cast<LogicalHudCollectingItem*>(item)->ShowInstances(false);
        else
            shared.push_back(item);
    }
    for (size_t i = 0; i < shared.size(); ++i) roundPools[i % roundPools.size()].push_back(shared[i]);
}

// The first call draws and saves; later calls read the saved list. Without that, the collect list
// and the completion checks would each work from a different random round.
void LogicalAreaItem::GetRound(std::vector<str>& names) {
    names.clear();
    GameState& game = GameState::Instance();
    if (!game.HasRoundItems(name)) {
        DrawRound(names);
        game.SetRoundItems(name, names);
        return;
    }
    game.GetRoundItems(name, names);
}

void LogicalAreaItem::DrawRound(std::vector<str>& names) {
    if (!timekeeper) return;
    const unsigned keeperState = timekeeper->GetState();
    // Once the timekeeper is done no pool is used, and the round consists of the mandatory names
    // of that state.
    if (keeperState != LogicalVirtualItem::kDone && !roundPools.empty()) {
        // A state without a pool draws from an empty one.
        const size_t pool = keeperState - LogicalItemStates::kVirtual;
        // The subtraction above is unsigned, so a state below kVirtual would wrap to a huge
        // number; this test drops it along with states past the last pool.
        if (keeperState >= LogicalItemStates::kVirtual && pool < roundPools.size())
            for (LogicalItem* item : roundPools[pool]) names.push_back(item->GetName());
        KS50::TMersenneTwister random;
        random.Seed(NextSeed());
        // Names go at random positions, not from the end, so that each has the same chance to
        // stay.
        while (names.size() > kMaxRound)
            names.erase(names.begin() + static_cast<size_t>(random.NextReal53() * names.size()));
    }
    const std::vector<str>& mandatory = timekeeper->GetMandatoryFor(keeperState);
    if (mandatory.empty()) return;
    // Mandatory names take the place of drawn ones: 12 drawn and 3 mandatory make 15, so the drawn
    // names are cut to 9 and the round is 12 again.
    if (mandatory.size() + names.size() > kMaxRound) {
        // More mandatory names than drawn ones leave no drawn name.
        names.resize(names.size() > mandatory.size() ? names.size() - mandatory.size() : 0);
    }
    names.insert(names.end(), mandatory.begin(), mandatory.end());
}

void LogicalAreaItem::SetCollectListActive(bool on) {
    HudLink& hud = FindHud();
    if (!on) {
        // The control is released only when it is this area's list; another area's list may have
        // taken its place and must stay.
        if (collectList && hud.GetActiveControl() == collectList) hud.SetActiveControl(boost::shared_ptr<HoContainer>());
        collectList.reset();
        return;
    }
    // A second switch-on leaves the existing list alone, so its entries are not added twice.
    if (collectList) return;
    collectList = hud.CreateHoContainer();
    if (!collectList) return;
    FillCollectList();
}

void LogicalAreaItem::FillCollectList() {
    std::vector<str> round;
    GetRound(round);
    // Everything is made unpickable first, and the loop below frees the items of this round again.
    // An item outside the round therefore cannot be picked up.
    for (LogicalItem* item : subItems)
        if (item->IsKindOf(LogicalItemStates::kHudCollecting))
            static_cast<LogicalHudCollectingItem*>(item)->SetInstancesPickable(false);
    ScriptHelper* helper = ScriptHelper::Current();
    for (const str& itemName : round) {
        LogicalHudCollectingItem* item =
            helper ? dynamic_cast<LogicalHudCollectingItem*>(helper->FindLogicalItem(itemName)) : nullptr;
        if (!item) {
            // A saved round may name an item the location no longer has.
            KS50::LogLine(str::sprintf("Item %s, is not a hud collecting item!", itemName.c_str()));
            continue;
        }
        CollectEntry* entry = collectList->AddEntry(itemName);
        // Done comes first; of the others, an item with an instance to find is open, and one
        // without is shown as blocked.
        if (item->IsDone())
            entry->SetVisualizationType(CollectEntry::kFound);
        else if (item->HasInstanceToFind())
            entry->SetVisualizationType(CollectEntry::kToFind);
        else
            entry->SetVisualizationType(CollectEntry::kBlocked);
        item->SetInstancesPickable(true);
        item->ShowInstances(true);
        entry->SetCount(item->CountToFind());
        ++entries;
    }
}

// A name that finds no item is not counted, so a saved round naming a vanished item can still be
// finished.
unsigned LogicalAreaItem::CountRemainingItems() {
    std::vector<str> round;
    GetRound(round);
    ScriptHelper* helper = ScriptHelper::Current();
    unsigned remaining = 0;
    for (const str& itemName : round) {
        LogicalItem* item = helper ? helper->FindLogicalItem(itemName) : nullptr;
        if (item && !item->IsDone()) ++remaining;
    }
    return remaining;
}

// An empty round is no finished search, although IsAreaComplete accepts one; a place without a
// list therefore never stops the countdown.
bool LogicalAreaItem::IsSearchDone() {
    std::vector<str> round;
    GetRound(round);
    return !round.empty() && CountRemainingItems() == 0 && !HasJewelShard();
}

// Not a plain query: it rewrites the complete flag, and each early return leaves it false. Call it
// with the degree whose result should stand afterwards.
bool LogicalAreaItem::IsAreaComplete(bool checkExits) {
    complete = false;
    for (LogicalItem* item : subItems) {
        if (item->GetState() == LogicalItemStates::kPlacement) return false;
        if (item->GetState() == LogicalItemStates::kMisplaced && Contains(item->GetName(), scene_names::kJewelShard))
            return false;
    }
    // Doors that are not open are skipped. An open one fails the strict check at once; in the
    // other it passes only if it leads to the map or to a scrolling puzzle.
    for (LogicalItem* exit : exits) {
        if (exit->GetState() != LogicalItemStates::kAccessController) continue;
        if (!checkExits) return false;
        const LogicalItem* target = exit->GetTargetArea();
        if (!target) return false;
        if (target->GetName() != scene_names::kMap && !Contains(target->GetName(), scene_names::kScrollingPuzzlePrefix))
            return false;
    }
    if (CountRemainingItems() != 0) return false;
    complete = true;
    return true;
}

// The kind selects the target: 1 a jewel board, 2 a bonus puzzle, 3 a scrolling puzzle or the map.
// Any other value answers false.
bool LogicalAreaItem::HasOpenAccessTo(unsigned kind) const {
    for (LogicalItem* exit : exits) {
        // A waiting door that is already finished counts as open here, unlike in IsAreaComplete.
        const bool open = exit->GetState() == LogicalItemStates::kAccessController ||
                          (exit->GetState() == LogicalItemStates::kWaiting && exit->IsFinished());
        const LogicalItem* target = exit->GetTargetArea();
        if (!open || !target) continue;
        const str& targetName = target->GetName();
        if (kind == 1 && Contains(targetName, scene_names::kJewelBoardPrefix)) return true;
        if (kind == 2 && Contains(targetName, scene_names::kBonusPuzzlePrefix)) return true;
        if (kind == 3 && (Contains(targetName, scene_names::kScrollingPuzzlePrefix) || targetName == scene_names::kMap))
            return true;
    }
    return false;
}

// Chooses anew on each application. Of 8 jewels, 5 end in kMisplaced and 3 in kWaiting; with 5 or
// fewer all of them stay.
void LogicalAreaItem::PlaceCollectibles() {
    KS50::TMersenneTwister random;
    random.Seed(NextSeed());
    ItemList jewels, coins, removedJewels, removedCoins;
    for (LogicalItem* item : subItems) {
        if (Contains(item->GetName(), scene_names::kSceneJewel))
            jewels.push_back(item);
        else if (Contains(item->GetName(), scene_names::kGoldenLionCoin))
            coins.push_back(item);
    }
    // In chapter 0 the museum keeps one named jewel and one named coin whatever the draw, while
    // the rest are thinned out as elsewhere.
    const bool tutorial = CurrentChapter() == 0 && name == scene_names::kIslandMuseum;
    ThinOut(jewels, removedJewels, kStayingJewels, tutorial ? scene_names::kIslandMuseumJewel : nullptr, random);
    ThinOut(coins, removedCoins, kStayingCoins, tutorial ? scene_names::kIslandMuseumCoin : nullptr, random);
    for (LogicalItem* item : jewels) item->SetState(LogicalItemStates::kMisplaced, true);
    for (LogicalItem* item : removedJewels) item->SetState(LogicalItemStates::kWaiting, true);
    for (LogicalItem* item : coins) item->SetState(LogicalItemStates::kMisplaced, true);
    for (LogicalItem* item : removedCoins) item->SetState(LogicalItemStates::kWaiting, true);
}

// Searches in two passes. The first takes the first visible, pickable item lying here that the HUD
// refers to, and with useIt clicks it on the player's behalf. The second merely points at
// something, so with useIt it is skipped and the answer is null.
VisualItemSet* LogicalAreaItem::FindHintSet(bool useIt) {
    PuzzleLogicalSequence* sequence = PuzzleLogicalSequence::GetInstance();
    for (LogicalItem* item : subItems) {
        // The kind test is what permits the static cast below; the state test makes sure the item
        // is still lying here.
        if (!item->IsKindOf(LogicalItemStates::kMisplaced) || item->GetState() != LogicalItemStates::kMisplaced)
            continue;
        LogicalMisplacedItem* misplaced = static_cast<LogicalMisplacedItem*>(item);
        if (!misplaced->HasHudReferrer() || !misplaced->IsPickable()) continue;
        const LogicalItemComponent* lying = item->GetComponent(LogicalItemStates::kMisplaced);
        VisualItemSet* set = lying ? Seen(lying->FindVisualSet(false)) : nullptr;
        if (!set) continue;
        if (useIt) item->OnClick(set, true);
        if (sequence) sequence->SetHintItem(item);
        return set;
    }
    if (useIt) return nullptr;
    // Only at what the player sees and the markers would point at (a shard
    // still lying shows by its own glints): a placeholder without a picture,
    // a spot looked at or a door into a place with nothing left is passed.
    LogicalItem* winner = nullptr;
    LogicalItem* shard = nullptr;
    LogicalItem* door = nullptr;
    LogicalItem* other = nullptr;
    for (LogicalItem* item : subItems) {
        const bool shardLying = IsLyingShard(*item) && !NothingLeftToGive(*item);
        if (!(shardLying || Marked(*item)) || !SeenSetOf(*item)) continue;
        // An item in kPlacement beats all others, so the search ends here.
        if (item->GetState() == LogicalItemStates::kPlacement) {
            winner = item;
            break;
        }
        if (shardLying) {
            // Of several shards or doors the last one met is kept, whereas of the other items it
            // is the first.
            shard = item;
        } else if (item->GetState() == LogicalItemStates::kAccessController) {
            door = item;
        } else if (!other) {
            other = item;
        }
    }
    if (!winner) winner = shard ? shard : door ? door : other;
    // Without a winner this passes null, so an earlier hint item does not stay set.
    if (sequence) sequence->SetHintItem(winner);
    return winner ? SeenSetOf(*winner) : nullptr;
}

bool LogicalAreaItem::HasJewelShard() const {
    for (const LogicalItem* item : subItems)
        if (item->GetState() == LogicalItemStates::kMisplaced && Contains(item->GetName(), scene_names::kJewelShard))
            return true;
    return false;
}

// Asks for the item's kind as well, where HasJewelShard goes by state and name alone.
bool LogicalAreaItem::HasMisplacedJewelShard() const {
    for (LogicalItem* item : subItems)
        if (item->IsKindOf(LogicalItemStates::kMisplaced) && item->GetState() == LogicalItemStates::kMisplaced &&
            Contains(item->GetName(), scene_names::kJewelShard))
            return true;
    return false;
}

void LogicalAreaItem::MarkEntryFound(const str& itemName) {
    if (!collectList) return;
    if (CollectEntry* entry = collectList->FindEntry(itemName, true)) entry->SetVisualizationType(CollectEntry::kFound);
}

// True only when the shown number changed. A count of 0 leaves the look of the entry alone, since
// turning it to found is the job of MarkEntryFound.
bool LogicalAreaItem::UpdateEntryCount(const str& itemName, unsigned count, bool available) {
    if ((block && block->IsRestoring()) || !collectList) return false;
    CollectEntry* entry = collectList->FindEntry(itemName, true);
    if (!entry) return false;
    if (count != 0) entry->SetVisualizationType(available ? CollectEntry::kToFind : CollectEntry::kBlocked);
    if (count == entry->GetCount()) return false;
    entry->SetCount(count);
    // Comes after the new count is stored, so that the list judges by the current numbers.
    CheckOnlyBlockedLeft();
    return true;
}

void LogicalAreaItem::CheckOnlyBlockedLeft() {
    if (!collectList) return;
    ScriptHelper* helper = ScriptHelper::Current();
    // The list is asked only while this item is in state kVirtual; in another state, or without a
    // helper, nothing happens.
    if (helper && helper->GetLOState(scene_names::kHudUseInventory) == LogicalItemStates::kVirtual)
        collectList->CheckOnlyBlockedLeft();
}

// Goes one door deep and does not follow the neighbours' own exits. An area already in the list is
// passed over, so two doors to the same place add it once.
void LogicalAreaItem::AddNeighbours(std::vector<LogicalAreaItem*>& areas) {
    for (LogicalItem* exit : exits) {
        if (exit->GetState() != LogicalItemStates::kAccessController) continue;
        LogicalAreaItem* target = dynamic_cast<LogicalAreaItem*>(exit->GetTargetArea());
        if (!target || std::find(areas.begin(), areas.end(), target) != areas.end()) continue;
        areas.push_back(target);
        // Also creates the neighbour's collect list, which draws and saves that area's round if it
        // has none yet.
        target->SetCollectListActive(true);
    }
}

bool LogicalAreaItem::OnClick(VisualItemSet* set, bool byHint) {
    // A complete area takes no more clicks, with the menu button's area as the one exception.
    if (IsComplete() && name != "button_menu") return false;
    bool taken = false;
    // The loop does not stop at the first taker: each sub-item that accepts clicks is asked, and
    // one that takes the click is enough for true.
    for (LogicalItem* item : subItems)
        if (item->AcceptsClick() && item->OnClick(set, byHint)) taken = true;
    return taken;
}

bool LogicalAreaItem::OnMouseOver(VisualItemSet* set) {
    for (LogicalItem* item : subItems)
        if (item->AcceptsMouseOver()) item->OnMouseOver(set);
    return true;
}

bool LogicalAreaItem::OnMouseLeave(VisualItemSet* set) {
    for (LogicalItem* item : subItems)
        if (item->AcceptsMouseOver()) item->OnMouseLeave(set);
    return true;
}

void LogicalAreaItem::Update() {
    for (LogicalItem* item : subItems)
        if (LogicalSceneItem* scene = dynamic_cast<LogicalSceneItem*>(item)) scene->Update();
}

void LogicalAreaItem::OnEnter() {
    // The wish to enter is noted before the test, so that AttachComponents can carry it out once
    // the screen is attached.
    enterPending = true;
    if (!active) return;
    enterPending = false;
    PrepareItems();
    // The list must exist before the HUD gets it below; filling it also raises entries, which
    // decides between list and no control.
    SetCollectListActive(true);
    HudLink& hud = FindHud();
    if (entries != 0) {
        if (hud.GetActiveControl() != collectList) hud.SetActiveControl(collectList);
    } else {
        hud.SetActiveControl(boost::shared_ptr<HoContainer>());
    }
    RunEnterCallback();
    if (SurfaceContainer* container = ScriptHelper::GetContainer()) {
        BasicSurface::Ptr surface = container->FindSurface(name, true);
        if (GameplaySurface* gameplay = dynamic_cast<GameplaySurface*>(surface.get())) gameplay->RequestStart();
        if (HiddenObjectGameplaySurface* search = dynamic_cast<HiddenObjectGameplaySurface*>(surface.get()))
            search->SetSearchActive(true);
    }
    // A search done before this visit does not end again.
    searched = IsSearchDone();
    // Sets the complete flag ahead of the check below, so a place finished on an earlier visit
    // counts as complete already and the player is not sent back again.
    IsAreaComplete(false);
    CheckCompletion();
}

void LogicalAreaItem::RunEnterCallback() {
    if (enterCallback.byteLength() != 0) Callback(enterCallback);
}

void LogicalAreaItem::PrepareItems() {
    // Components are activated for all sub-items before the second loop updates the skip buttons
    // of unfinished minigames.
    for (LogicalItem* item : subItems) item->ActivateComponentsOnScreen(name);
    for (LogicalItem* item : subItems) {
        if (!item->IsKindOf(LogicalItemStates::kMinigame) || item->IsDone()) continue;
        if (LogicalMinigameItem* game = dynamic_cast<LogicalMinigameItem*>(item)) game->UpdateSkipButton();
    }
}

bool LogicalAreaItem::ContainsItem(const LogicalItem* item) const {
    for (const LogicalItem* sub : subItems)
        if (sub == item) return true;
    return false;
}

// The item itself is left out by name, not by pointer; a null item leaves nobody out. With
// dummySets, a set held as a dummy counts as owned too.
bool LogicalAreaItem::AnotherItemOwnsSet(const LogicalItem* item, const VisualItemSet* set,
                                         bool dummySets) const {
    for (const LogicalItem* sub : subItems) {
        if (item && sub->GetName() == item->GetName()) continue;
        const LogicalItemComponent* component = sub->GetCurrentComponent();
        if (!component) continue;
        if (component->OwnsSet(set) || (dummySets && component->OwnsDummySet(set))) return true;
    }
    return false;
}

bool LogicalAreaItem::HasSubItemInState5() const {
    for (const LogicalItem* sub : subItems)
        if (sub->GetState() == LogicalItemStates::kPlacement) return true;
    return false;
}

// The mode picks one group of marked items: kArea + 1 gives doors with a target, kChapter gives
// tutorial items, and any other value the ordinary ones. The sets are appended, so the caller's
// list is not cleared first.
void LogicalAreaItem::CollectHighlightSets(std::vector<VisualItemSet*>& sets, unsigned mode) {
    for (LogicalItem* item : subItems) {
        if (!Marked(*item)) continue;
        const bool tutorial = item->IsTutorial();
        const LogicalItemComponent* component = item->GetCurrentComponent();
        VisualItemSet* set = component ? component->FindVisualSet(false) : nullptr;
        const unsigned itemState = item->GetState();
        const bool openDoor =
            itemState == LogicalItemStates::kAccessController && item->IsKindOf(LogicalItemStates::kAccessController);
        const LogicalItem* target = openDoor ? item->GetTargetArea() : nullptr;
        if (mode == LogicalItemStates::kArea + 1) {
            if (!tutorial && target && set) sets.push_back(set);
        } else if (mode == LogicalItemStates::kChapter) {
            if (tutorial && set) sets.push_back(set);
        } else if (!tutorial) {
            if (itemState == LogicalItemStates::kPlacement || itemState == LogicalItemStates::kHotspot) {
                sets.push_back(set);
            } else if (openDoor) {
                const unsigned targetState = target ? target->GetState() : 0;
                // In the ordinary mode only doors to a zoom-in are taken, with a target in 3501 to
                // 3508. A door to a full scene shows up in the kArea + 1 mode instead.
                if (set && targetState > LogicalItemStates::kArea && targetState <= LogicalItemStates::kLastZoomin)
                    sets.push_back(set);
            } else if (itemState != LogicalItemStates::kAccessController && set) {
                sets.push_back(set);
            }
        }
    }
}

}  // namespace lantern_works
