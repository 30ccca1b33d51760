/*
 * Carries one block of a location's puzzle flow from Lua entries to a completed chapter. LoadItem
 * and AddConnection read the entries, TakeReplacements merges another block in, and BuildItemTree
 * then indexes the items by name and links them to their sub-items. FindItem depends on that tree,
 * so PrepareConnections and the chapter rules need it built first, while FindArea scans the area
 * list and does not. ResetItems brings the items to their rest states and clears their applied
 * flags, and ApplyAll applies whatever is still unapplied. Clicks, pointer movement and ticks then
 * go through the current main area and zoom-in area.
 */
#include "engine/lo/LogicalSequenceBlock.h"

#include <algorithm>
#include <memory>

#include "engine/core/Common.h"
#include "engine/core/GameState.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalAccessControllerItem.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalChapterItem.h"
#include "engine/lo/LogicalClickableItem.h"
#include "engine/lo/LogicalGuiItem.h"
#include "engine/lo/LogicalHotspotItem.h"
#include "engine/lo/LogicalHudItem.h"
#include "engine/lo/LogicalInvenoryItem.h"
#include "engine/lo/LogicalMinigameItem.h"
#include "engine/lo/LogicalMisplacedItem.h"
#include "engine/lo/LogicalPlacementItem.h"
#include "engine/lo/LogicalRepickableItem.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalTravellingItem.h"
#include "engine/lo/LogicalVirtualItem.h"
#include "engine/lo/ParalaxAreaItem.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/surfaces/hud/HudLink.h"

using KS50::str;
using KS50::TLuaTable;

namespace lantern_works {

namespace {

// Wraps the constructor so that plain areas fit the ItemCreator signature used by the table below.
LogicalItem* MakeAreaItem(PuzzleLogicalBlock* block) { return new LogicalAreaItem(block); }

// Pairs a kind with its factory. The creator may be null after SetItemClass, which CreateItem
// treats as a fatal error once an item needs that kind.
struct ClassRow {
    unsigned kind;
    PuzzleLogicalBlock::ItemCreator creator;
};

// The class of each kind; the issues that build the classes fill their rows.
ClassRow gClassRows[] = {
    {LogicalItemStates::kMisplaced, &LogicalMisplacedItem::Create},
    {LogicalItemStates::kPlacement, &LogicalPlacementItem::Create},
    {LogicalItemStates::kRepickable, &LogicalRepickableItem::Create},
    {LogicalItemStates::kHudCollecting, &LogicalHudCollectingItem::Create},
    {LogicalItemStates::kInventory, &LogicalInvenoryItem::Create},
    {LogicalItemStates::kClickable, &LogicalClickableItem::Create},
    {LogicalItemStates::kTravelling, &LogicalTravellingItem::Create},
    {LogicalItemStates::kAccessController, &LogicalAccessControllerItem::Create},
    {LogicalItemStates::kArea, &MakeAreaItem},
    {LogicalItemStates::kParalaxArea, &ParalaxAreaItem::Create},
    {LogicalItemStates::kMinigame, &LogicalMinigameItem::Create},
    {LogicalItemStates::kVirtual, &LogicalVirtualItem::Create},
    {LogicalItemStates::kChapter, &LogicalChapterItem::Create},
    {LogicalItemStates::kGui, &LogicalGuiItem::Create},
    {LogicalItemStates::kHotspot, &LogicalHotspotItem::Create},
};

// Returns a pointer into the shared table rather than a copy, because SetItemClass writes through
// it. Null means that the kind has no row.
ClassRow* FindRow(unsigned kind) {
    for (ClassRow& row : gClassRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

}  // namespace

PuzzleLogicalBlock::PuzzleLogicalBlock(PuzzleLogicalSequence* sequence) : sequence(sequence) {}

// The tree goes first because its nodes hold plain pointers to the items. The block owns only what
// is in items; areas, inventoryItems and the tree refer to the same objects and must not delete
// them.
PuzzleLogicalBlock::~PuzzleLogicalBlock() {
    itemTree.Clear();
    for (ItemList::reverse_iterator it = items.rbegin(); it != items.rend(); ++it) delete *it;
    items.clear();
}

// The table is shared by all blocks, so a change affects every item created afterwards and leaves
// existing ones alone. Passing the returned creator back in restores the earlier class. A null
// answer can mean either an unknown kind or a row that had no creator.
PuzzleLogicalBlock::ItemCreator PuzzleLogicalBlock::SetItemClass(unsigned kind, ItemCreator creator) {
    ClassRow* row = FindRow(kind);
    if (!row) return nullptr;
    ItemCreator previous = row->creator;
    row->creator = creator;
    return previous;
}

// The whole range from kArea to kLastZoomin shares two rows, and the entry's "paralax" flag picks
// between them: kArea with the flag set gives kParalaxArea, without it kArea. Other numbers must
// match a row exactly.
unsigned PuzzleLogicalBlock::ClassKindOf(unsigned stateNumber, TLuaTable& stateEntry) {
    if (stateNumber >= LogicalItemStates::kArea && stateNumber <= LogicalItemStates::kLastZoomin)
        return stateEntry.GetBool("paralax", false) ? unsigned(LogicalItemStates::kParalaxArea)
                                                    : unsigned(LogicalItemStates::kArea);
    // The parallax row is only reached through an area state.
    if (stateNumber == LogicalItemStates::kParalaxArea || stateNumber == LogicalItemStates::kArea) return 0;
    return FindRow(stateNumber) ? stateNumber : 0;
}

// The first state entry that maps to a row decides the class, and later entries are not looked at.
// With states 7 and 1, and no row for 7, the item gets the class of row 1. The caller owns the
// returned item, which has not read its entry yet.
LogicalItem* PuzzleLogicalBlock::CreateItem(TLuaTable& entry) {
    const str name = ReadString(entry, "item", str());
    if (name.byteLength() == 0) RaiseFatalError("Logical object needs to have name");
    std::unique_ptr<TLuaTable> states(GetSubtable(entry, "states"));
    if (!states) RaiseFatalError(str::sprintf("Can not load states for item %s", name.c_str()));
    // Lua arrays count from 1, so the loop includes length itself.
    const unsigned length = states->GetLength();
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<TLuaTable> stateEntry(states->GetTable(double(i)));
        if (!stateEntry) RaiseFatalError("Empty entry within table found");
        // A missing "state" reads as 0, which has no row, so the entry is passed over instead of
        // failing the item.
        const unsigned stateNumber = SaturateToUnsigned(stateEntry->GetNumber("state", 0));
        const unsigned kind = ClassKindOf(stateNumber, *stateEntry);
        if (!kind) continue;
        // FindRow cannot answer null here, since ClassKindOf returns a nonzero kind only when the
        // table has a row for it.
        ItemCreator creator = FindRow(kind)->creator;
        if (!creator)
            RaiseFatalError(str::sprintf("No class for state %u of item %s", stateNumber, name.c_str()));
        return creator(this);
    }
    RaiseFatalError(str::sprintf("Item named %s has bad definition in lua.", name.c_str()));
}

// The item joins items only after Load has returned, so a lookup made during its own loading does
// not find it in this block. Until then the unique_ptr owns it.
void PuzzleLogicalBlock::LoadItem(TLuaTable& entry) {
    std::unique_ptr<LogicalItem> item(CreateItem(entry));
    item->Load(entry);
    items.push_back(item.release());
}

// Only the names are kept, because either item may be loaded later; PrepareConnections resolves
// them. Missing fields become empty names.
void PuzzleLogicalBlock::AddConnection(TLuaTable& entry) {
    const str from = ReadString(entry, "from", str());
    connections.push_back(std::make_pair(from, ReadString(entry, "to", str())));
    if (entry.GetBool("backward", false)) backwardControllers.push_back(from);
}

// Moves the items over one at a time from the back until the other block is empty. If it holds A,
// B and C and only B exists here, C is appended, B takes the old B's position, and A is appended
// last.
void PuzzleLogicalBlock::TakeReplacements(PuzzleLogicalBlock& replacements) {
    ItemList& incoming = replacements.items;
    while (!incoming.empty()) {
        LogicalItem* item = incoming.back();
        // Removed from the other block at once, so that its destructor does not delete an item
        // this block now owns.
        incoming.pop_back();
        // Looked up in the items themselves: the tree is built only when the
        // block becomes current.
        ItemList::iterator old = std::find_if(
            items.begin(), items.end(),
            [item](const LogicalItem* existing) { return existing->GetName() == item->GetName(); });
        if (old != items.end()) {
            LogicalItem* replaced = *old;
            *old = item;
            // The old item must leave areas before it is deleted, or the list would keep a
            // dangling pointer. Its slot in items has already been overwritten.
            areas.erase(std::remove(areas.begin(), areas.end(), replaced), areas.end());
            delete replaced;
        } else {
            items.push_back(item);
        }
        // The item was created for the other block, so its back pointer has to follow the change
        // of owner.
        item->SetBlock(this);
        // An area is also listed in areas, and that entry must move along with the ownership.
        if (LogicalAreaItem* area = dynamic_cast<LogicalAreaItem*>(item)) {
            replacements.areas.erase(std::remove(replacements.areas.begin(), replacements.areas.end(), area),
                                     replacements.areas.end());
            AddArea(area);
        }
    }
}

// An ordinary binary search, so the comparison of names here must agree with the order LoleafLess
// used when inserting. Before BuildItemTree has run the tree is empty and every name yields null.
LogicalItem* PuzzleLogicalBlock::FindItem(const str& name) const {
    ItemTree::node* at = itemTree.GetRoot();
    while (!itemTree.IsNil(at)) {
        const str& atName = at->value.item->GetName();
        if (atName == name) return at->value.item;
        at = name < atName ? at->left : at->right;
    }
    return nullptr;
}

// Must run again after items are added or replaced, since nothing else here fills the tree.
void PuzzleLogicalBlock::BuildItemTree() {
    itemTree.Clear();
    for (LogicalItem* item : items) {
        // The lookup sees only the items inserted so far, so a repeated name is reported at its
        // second occurrence, not its first.
        if (FindItem(item->GetName()))
            KS50::LogLine(str::sprintf("Item %s is defined twice in one block", item->GetName().c_str()));
        itemTree.Insert(Loleaf(item));
    }
    // Linking waits until the tree is complete, because a sub-item may come later in items than
    // the item that names it.
    LinkSubItems();
}

// Sets up both directions: the item gets the sub-item, and the sub-item gets the item as referrer.
// An unknown name is only logged, so the item goes on without that sub-item.
void PuzzleLogicalBlock::LinkSubItems() {
    for (LogicalItem* item : items) {
        for (const str& subName : item->GetSubItemNames()) {
            if (subName.byteLength() == 0) continue;
            if (LogicalItem* found = FindItem(subName)) {
                item->AddSubItem(found);
                found->AddReferrer(item);
            } else {
                KS50::LogLine(subName);
            }
        }
    }
}

// Settles the items in repeated passes, because an item can take its done state only once its
// sub-items have states. If A precedes its sub-item B, the first pass leaves A waiting and settles
// B, and the second settles A.
void PuzzleLogicalBlock::ResetItems() {
    for (LogicalItem* item : items) {
        item->SetState(0, true);
        item->SetApplied(false);
    }
    for (;;) {
        bool changed = false;
        LogicalItem* waiting = nullptr;
        for (LogicalItem* item : items) {
            // A nonzero state means that an earlier pass, or an earlier step of this one, already
            // settled the item.
            if (item->GetState() != 0) continue;
            if (item->AllSubItemsHaveState()) {
                item->SetDoneState();
                item->SetInitialState(item->GetState());
                if (item->GetState() != 0) {
                    changed = true;
                    continue;
                }
            }
            // Only the first unsettled item is kept, both as the sign that another pass is needed
            // and as the name for the error message.
            if (!waiting) waiting = item;
        }
        if (!waiting) return;
        // A sub-item cycle or a class without a rest state would never end.
        if (!changed)
            RaiseFatalError(str::sprintf("Item %s never reaches a rest state", waiting->GetName().c_str()));
    }
}

// Turns the stored name pairs into links between access controllers and areas. An unknown name or
// an item of the wrong class at either end is fatal.
void PuzzleLogicalBlock::PrepareConnections() {
    for (const std::pair<str, str>& connection : connections) {
        LogicalItem* from = FindItem(connection.first);
        if (!from)
            RaiseFatalError(
                str::sprintf("Can not find item %s, to create basic connection", connection.first.c_str()));
        LogicalAccessControllerItem* controller = from->IsKindOf(LogicalItemStates::kAccessController)
                                                      ? dynamic_cast<LogicalAccessControllerItem*>(from)
                                                      : nullptr;
        if (!controller)
            RaiseFatalError(str::sprintf("Can not find item %s, which implements AccessController",
                                         connection.first.c_str()));
        LogicalItem* to = FindItem(connection.second);
        if (!to)
            RaiseFatalError(
                str::sprintf("Can not find item %s, to create basic connection", connection.second.c_str()));
        LogicalAreaItem* area =
            to->IsKindOf(LogicalItemStates::kArea) ? dynamic_cast<LogicalAreaItem*>(to) : nullptr;
        if (!area)
            RaiseFatalError(str::sprintf("Can not find item %s, which implements LogicalItemStates::Scene",
                                         connection.second.c_str()));
        controller->SetTarget(area);
        area->AddReferrer(controller);
    }
    // Each name here is also the "from" of a connection, so the loop above has already proved that
    // it is an access controller.
    for (const str& backward : backwardControllers)
        if (LogicalAccessControllerItem* controller =
                dynamic_cast<LogicalAccessControllerItem*>(FindItem(backward)))
            controller->SetForward(false);
    // Applied after the linking, so that controllers already have their target and direction when
    // ApplyState runs.
    ApplyAll();
    if (mainArea) mainArea->SetCollectListActive(false);
}

void PuzzleLogicalBlock::ApplyAll() {
    for (LogicalItem* item : items)
        if (!item->IsApplied()) item->ApplyState();
}

// An empty block counts as complete.
bool PuzzleLogicalBlock::IsComplete() const {
    for (LogicalItem* item : items)
        if (!item->IsDone()) return false;
    return true;
}

void PuzzleLogicalBlock::AttachAreas(const str& screen, bool enable, VisualItemSurface* surface) {
    for (LogicalAreaItem* area : areas) area->AttachComponents(screen, enable, surface);
}

// The zoom-in gets the click first, and the main area only if the zoom-in did not take it. Both
// slots are cleared beforehand so that a wrong placement left from an earlier click cannot trigger
// the feedback again.
bool PuzzleLogicalBlock::OnClick(VisualItemSet* set, bool byHint) {
    wrongPlacement[0] = wrongPlacement[1] = nullptr;
    if (zoominArea && zoominArea->OnClick(set, byHint)) return true;
    if (mainArea && mainArea->OnClick(set, byHint)) return true;
    DebugTrace("When there is functionality for misplaced uncoment this and remove this comment",
               "src/engine/lo/logical_sequence_block", 7);
    if (!wrongPlacement[0]) return false;
    // Reached when neither area took the click but a wrong placement is recorded. The held item is
    // let go and the player gets a message and a sound, yet the click still counts as not taken.
    LogicalItem* placement = wrongPlacement[0];
    if (sequence) sequence->ReleaseHeldItem();
    FindHud().PublishStatusText(Localize("hud@msg@wont_work"));
    if (LogicalSceneItem* scene = dynamic_cast<LogicalSceneItem*>(placement))
        scene->PlayItemSound(scene->GetName(), "_PlacedOnWrongly", true);
    return false;
}

bool PuzzleLogicalBlock::OfferToInventory(const boost::shared_ptr<InventoryEntry>& entry, bool /*flag*/) {
    // A copy: an item that takes the entry may change the list.
    const ItemList offered = inventoryItems;
    for (LogicalItem* item : offered) {
        LogicalHudItem* hudItem = dynamic_cast<LogicalHudItem*>(item);
        if (hudItem && hudItem->OnEntryClicked(entry)) return true;
    }
    return false;
}

// Works two levels down, from the area to its placement and repickable items and then to their
// sub-items. Only sub-items now in state kInventory are moved; others keep their state.
void PuzzleLogicalBlock::FinishCurrentAreas() {
    LogicalAreaItem* open[] = {mainArea, zoominArea};
    for (LogicalAreaItem* area : open) {
        if (!area) continue;
        for (LogicalItem* item : area->GetSubItems()) {
            if (!item->IsKindOf(LogicalItemStates::kPlacement) &&
                !item->IsKindOf(LogicalItemStates::kRepickable))
                continue;
            for (LogicalItem* sub : item->GetSubItems())
                if (sub->GetState() == LogicalItemStates::kInventory)
                    sub->SetState(LogicalInvenoryItem::kInBar, true);
        }
    }
}

void PuzzleLogicalBlock::OnMouseOver(VisualItemSet* set) {
    if (mainArea) mainArea->OnMouseOver(set);
    if (zoominArea) zoominArea->OnMouseOver(set);
}

// The main area is not told while a zoom-in is open, and the zoom-in itself gets no leave call
// from here.
void PuzzleLogicalBlock::OnMouseLeave(VisualItemSet* set) {
    if (mainArea && !zoominArea) mainArea->OnMouseLeave(set);
}

LogicalAreaItem* PuzzleLogicalBlock::FindArea(const str& name) const {
    for (LogicalAreaItem* area : areas)
        if (area->GetName() == name) return area;
    return nullptr;
}

// An unknown screen leaves the current main area in place. OnEnter runs before mainArea changes,
// so code it calls still sees the previous area, while listeners of the event see the new one.
void PuzzleLogicalBlock::EnterMainArea(const str& screen) {
    LogicalAreaItem* area = FindArea(screen);
    if (!area) return;
    area->OnEnter();
    mainArea = area;
    if (sequence) FireEvent<LogicalItem*>(sequence->areaEnteredEvent, area);
}

ParalaxAreaItem* PuzzleLogicalBlock::GetParalaxArea(const str& name) {
    LogicalItem* item = FindItem(name);
    if (!item)
        RaiseFatalError(str::sprintf("Area %s not found for preparing paralax based gameplay", name.c_str()));
    ParalaxAreaItem* area =
        item->IsKindOf(LogicalItemStates::kParalaxArea) ? dynamic_cast<ParalaxAreaItem*>(item) : nullptr;
    if (area) area->Populate();
    return area;
}

// Unlike EnterMainArea, an unknown name clears the current zoom-in, and OnClick, Tick and the
// pointer calls then skip it.
void PuzzleLogicalBlock::EnterZoominArea(const str& name) {
    LogicalAreaItem* area = FindArea(name);
    zoominArea = area;
    if (!area) return;
    area->PrepareItems();
    area->RunEnterCallback();
}

// Appends the screen itself first and then its neighbours; out is not cleared, so earlier entries
// stay.
void PuzzleLogicalBlock::CollectNeighbourScreens(const str& screen, std::vector<str>& out) {
    LogicalAreaItem* area = FindArea(screen);
    if (!area) RaiseFatalError(str::sprintf("Trying to enter nonexisting screen %s", screen.c_str()));
    out.push_back(area->GetName());
    AreaList neighbours;
    area->AddNeighbours(neighbours);
    for (LogicalAreaItem* neighbour : neighbours) out.push_back(neighbour->GetName());
}

void PuzzleLogicalBlock::Tick() {
    if (zoominArea) zoominArea->Update();
    if (mainArea) mainArea->Update();
}

// Adding the same area twice has no effect, so callers need not check first.
void PuzzleLogicalBlock::AddArea(LogicalAreaItem* area) {
    if (std::find(areas.begin(), areas.end(), area) == areas.end()) areas.push_back(area);
}

void PuzzleLogicalBlock::SetWrongPlacement(LogicalItem* first, LogicalItem* second) {
    wrongPlacement[0] = first;
    wrongPlacement[1] = second;
}

namespace {

// Without a GameState the chapter is 0, which matches none of the chapter rules below.
uint32_t CurrentChapter() { return GameState::Exists() ? GameState::Instance().GetChapter() : 0; }

}  // namespace

// The two toggle rules hold with or without the flag. In chapter 1 only the museum storage room
// passes until the whole-map toggle is done; in chapter 6 the second garden terrace is held back
// until the gates toggle is done. With the flag but no GameState the result is empty.
PuzzleLogicalBlock::AreaList PuzzleLogicalBlock::GetAreaItems(bool currentChapterOnly) const {
    const uint32_t chapter = CurrentChapter();
    LogicalItem* wholeMap = FindItem(scene_names::kWholeMapToggle);
    LogicalItem* gates = FindItem(scene_names::kGatesOpenedToggle);
    AreaList kept;
    for (LogicalAreaItem* area : areas) {
        if (currentChapterOnly &&
            !(GameState::Exists() && GameState::Instance().IsLocationInChapter(area->GetName(), chapter)))
            continue;
        // A missing toggle counts as not done.
        if (chapter == 1 && !(wholeMap && wholeMap->IsDone()) &&
            area->GetName() != scene_names::kMuseumStorageRoom)
            continue;
        if (chapter == 6 && !(gates && gates->IsDone()) &&
            area->GetName() == scene_names::kGardenTerraceTwo)
            continue;
        kept.push_back(area);
    }
    return kept;
}

// Takes the number of the new chapter and works on the locations of the one before it: 3 handles
// those of chapter 2. Zero is skipped because subtracting 1 from an unsigned 0 would wrap.
void PuzzleLogicalBlock::OnChapterRaised(unsigned chapter) {
    for (LogicalAreaItem* area : areas) {
        if (chapter == 0 || !GameState::Exists() ||
            !GameState::Instance().IsLocationInChapter(area->GetName(), chapter - 1))
            continue;
        area->SetCollectListActive(false);
        if (!(chapter == 1 && area->GetName() == scene_names::kIslandMuseum)) area->PlaceCollectibles();
    }
    // The museum is passed over when chapter 1 is raised and gets its collectibles here, whichever
    // chapter its location belongs to.
    if (chapter == 3) {
        if (LogicalAreaItem* museum = FindArea(scene_names::kIslandMuseum)) museum->PlaceCollectibles();
    }
}

// The given area is left out of the count, so the caller must already know that it has nothing
// left.
void PuzzleLogicalBlock::CheckChapterTime(LogicalAreaItem* area) {
    const AreaList chapterAreas = GetAreaItems(true);
    for (LogicalAreaItem* other : chapterAreas)
        if (other != area && other->CountRemainingItems() != 0) return;
    // A single area in chapter 1 can mean that the map is not open yet and only the storage room
    // passed the filter, so the timer keeps running.
    if (CurrentChapter() == 1 && chapterAreas.size() == 1) return;
    FindHud().SaveRemainingTime(1);
    if (GameState::Exists()) GameState::Instance().SetChapterTimerFrozen(true);
}

// The save happens on every call, even when the chapter turns out to be unfinished. The given area
// is not checked, so it is taken as done.
void PuzzleLogicalBlock::CheckChapterCompletion(LogicalAreaItem* area) {
    if (GameState::Exists()) GameState::Instance().Save(0);
    for (LogicalAreaItem* other : GetAreaItems(true))
        if (other != area && !other->IsDone()) return;
    // GetAreaItems drops the second garden terrace while the gates are closed, so the loop alone
    // could pass in chapter 6 with that area unplayed. This check closes that gap.
    LogicalItem* gates = FindItem(scene_names::kGatesOpenedToggle);
    if (CurrentChapter() == 6 && !(gates && gates->IsDone())) return;
    ScriptHelper* helper = sequence ? sequence->GetScriptHelper() : nullptr;
    if (helper) helper->SetLOState(scene_names::kWholeChapterToggle, LogicalVirtualItem::kDone);
}

void PuzzleLogicalBlock::ToggleMisplacedMarkers(bool on, const KS50::TVec4& color) {
    for (LogicalItem* item : items)
        if (item->IsKindOf(LogicalItemStates::kMisplaced))
            if (LogicalMisplacedItem* misplaced = dynamic_cast<LogicalMisplacedItem*>(item))
                misplaced->SetHighlight(on, color);
}

}  // namespace lantern_works
