/*
 * Runs the loaded game's location flow: it turns container and HUD events into calls on the
 * current block and moves the player between screens. Item states are logged as they change,
 * written out on save and replayed on load. The expected order is LoadBlocks, SetCurrentBlock,
 * Start, then Tick for each update, and Shutdown at the end. Two flags gate most of the work: the
 * current block's restoring flag keeps replayed changes from being logged or heard, and `active`
 * stays false from a requested exchange until OnSurfaceExchanged. GUI panels hold back input
 * separately, through a lock count.
 */
#include "engine/lo/LogicalSequence.h"

#include <algorithm>
#include <list>
#include <lua.hpp>
#include <memory>
#include <utility>

#include "core/foundation/LogLine.h"
#include "core/foundation/TEvent.h"
#include "engine/core/Common.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/GameState.h"
#include "engine/core/GameStateFile.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/LogicalSoundManager.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/AnimationRegistry.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/Cursor.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/ItemSetActivityRegistry.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/VisualItemSurface.h"
#include "implementation/surfaces/HiddenObjectGameplaySurface.h"
#include "implementation/surfaces/hud/HudLink.h"

using KS50::str;
using KS50::TLuaTable;

namespace lantern_works {

namespace {

// Owned by Create and Destroy, which alone write it. A sequence constructed directly is not
// registered here, so GetInstance does not find it.
PuzzleLogicalSequence* gInstance = nullptr;

const char kSource[] = "src/engine/lo/logical_sequence";

typedef boost::shared_ptr<BasicSurface> SurfacePtr;
typedef PuzzleLogicalSequence Sequence;

// Where the game cursor is; the game window's pointer without one.
KS50::TPoint CursorPoint() {
    if (Cursor* cursor = Cursor::Peek()) return cursor->GetHotspotPoint();
    if (GameWindow* window = GetGameWindow()) return window->GetMousePosition();
    return KS50::TPoint(0, 0);
}

// The handlers' lists on the container, each with the handler put on it.
template <class F>
void ForEachHandler(SurfaceContainer& container, Sequence* sequence, F&& with) {
    typedef Parametric2Handler<Sequence, SurfacePtr, VisualItemSet*> SetHandler;
    typedef ParametricHandler<Sequence, SurfacePtr> SurfaceHandler;
    with(container.GetItemSetClickedEvent(), new SetHandler(sequence, &Sequence::OnItemSetClickedEvent));
    with(container.GetItemSetReleasedEvent(), new SetHandler(sequence, &Sequence::OnItemSetReleased));
    with(container.GetItemSetEnteredEvent(), new SetHandler(sequence, &Sequence::OnItemSetMouseOver));
    with(container.GetItemSetLeftEvent(), new SetHandler(sequence, &Sequence::OnItemSetMouseLeave));
    with(container.GetSurfaceLoadedEvent(), new SurfaceHandler(sequence, &Sequence::OnSurfacePrepared));
    with(container.GetSurfaceDestroyedEvent(),
         new ParametricHandler<Sequence, str>(sequence, &Sequence::OnSurfaceReleased));
    with(container.GetSurfaceExchangedEvent(), new SurfaceHandler(sequence, &Sequence::OnSurfaceExchanged));
    with(container.GetSurfaceDeactivatedEvent(), new SurfaceHandler(sequence, &Sequence::OnLayerPopped));
    with(container.GetExtendedMouseEvent(), new Parametric2Handler<Sequence, const KS50::TPoint&, uint32_t>(
                                                sequence, &Sequence::OnExtendedMouseEvent));
}

// Shared by SubscribeHandlers and Shutdown, so that the handler taken off has the same type as the
// one put on.
typedef ParametricHandler<Sequence, const boost::shared_ptr<InventoryEntry>&> EntryHandler;

// Looked up afresh on each use instead of being cached, since the game window can go while the
// sequence lives; callers must expect null.
SurfaceContainer* GameContainer() {
    GameWindow* window = GetGameWindow();
    return window ? &window->GetContainer() : nullptr;
}

void Prepare(const std::vector<str>& screens) {
    if (SurfaceContainer* container = GameContainer())
        container->PrepareSurfaces(std::list<str>(screens.begin(), screens.end()));
}

}  // namespace

// The pointer is set only once the constructor has returned, so GetInstance yields null to
// whatever runs during construction.
PuzzleLogicalSequence* PuzzleLogicalSequence::Create() {
    Destroy();
    gInstance = new PuzzleLogicalSequence();
    return gInstance;
}

void PuzzleLogicalSequence::Destroy() {
    if (!gInstance) return;
    // Runs while gInstance is still set, so code reached from the teardown can still find the
    // sequence. The destructor calls Shutdown a second time, which must therefore stay harmless on
    // an emptied sequence.
    gInstance->Shutdown();
    delete gInstance;
    gInstance = nullptr;
}

PuzzleLogicalSequence* PuzzleLogicalSequence::GetInstance() { return gInstance; }

bool PuzzleLogicalSequence::HasInstance() { return gInstance != nullptr; }

// Both functions push one boolean and return 1, the number of results Lua is to take from the
// stack. The first captures `this` and is valid only while the sequence lives, which is why
// Shutdown releases the globals; the second captures nothing and answers false.
PuzzleLogicalSequence::PuzzleLogicalSequence() : scriptHelper(new ScriptHelper(this)) {
    globals.Install(
        "DuringInit",
        [this](lua_State* L) {
            lua_pushboolean(L, IsRestoringState());
            return 1;
        },
        [](lua_State* L) {
            lua_pushboolean(L, 0);
            return 1;
        });
}

PuzzleLogicalSequence::~PuzzleLogicalSequence() { Shutdown(); }

// Handlers go first, so that no event reaches a half-dismantled sequence, and the blocks go only
// after the script bindings that work on them. Can run twice: the pointers are nulled and the
// lists emptied on the first pass.
void PuzzleLogicalSequence::Shutdown() {
    UnsubscribeHandlers();
    // The handler must not outlive the flow; a HUD that went took its list.
    if (inventorySubscribed && inventorySubscribed == FindHud().GetInventoryEntryClickedEvent()) {
        Unsubscribe(*inventorySubscribed, new EntryHandler(this, &Sequence::OnInventoryEntryClicked));
    }
    inventorySubscribed = nullptr;
    // The null test also ties the sound manager's destruction to the first pass; the later call
    // from the destructor leaves the manager alone.
    if (scriptHelper) {
        scriptHelper->UnregisterBindings();
        scriptHelper.reset();
        LogicalSoundManager::Destroy();
    }
    globals.Release();
    // Last loaded, first deleted.
    for (BlockList::reverse_iterator it = blocks.rbegin(); it != blocks.rend(); ++it) delete *it;
    blocks.clear();
    // A raw pointer to an item, so it must not survive the blocks.
    hintItem = nullptr;
    stateLog.clear();
    itemStateChangedEvent.clear();
    itemPairEvent.clear();
    placementClickedEvent.clear();
    itemClickedEvent.clear();
    blockCompletedEvent.clear();
    sixthEvent.clear();
    zoominEnteredEvent.clear();
    areaEnteredEvent.clear();
    previousScreen = currentScreen = currentZoomin = str();
    preparedScreens.clear();
}

// Load order gives each block its index, the number that SetCurrentBlock, CompleteBlock and
// block_to_replace use. Reordering the entries of the definition changes what those numbers mean.
void PuzzleLogicalSequence::LoadBlocks(TLuaTable& definition) {
    ForEachSubtable(definition, *this, &PuzzleLogicalSequence::LoadBlock);
}

// The items are loaded while the block is still held by the unique_ptr, and only then does it join
// the list. From there on the list owns it and Shutdown deletes it.
void PuzzleLogicalSequence::LoadBlock(TLuaTable& entry) {
    std::unique_ptr<PuzzleLogicalBlock> block(new PuzzleLogicalBlock(this));
    std::unique_ptr<TLuaTable> items(GetSubtable(entry, "LogicalItems"));
    if (!items) detail::RaiseMissingSubtable("LogicalItems");
    ForEachSubtable(*items, *block, &PuzzleLogicalBlock::LoadItem);
    blocks.push_back(block.release());
    if (std::unique_ptr<TLuaTable> list{GetSubtable(entry, "SceneConnections")})
        ForEachSubtable(*list, *blocks.back(), &PuzzleLogicalBlock::AddConnection);
    // Optional: without the table the length is 0 and the loop is skipped. Lua arrays count from
    // 1, hence the loop's start.
    std::unique_ptr<TLuaTable> replacements(GetSubtable(entry, "OptionalReplacements"));
    const unsigned length = replacements ? replacements->GetLength() : 0;
    for (unsigned i = 1; i <= length; ++i) {
        std::unique_ptr<TLuaTable> list(replacements->GetTable(double(i)));
        if (!list) RaiseFatalError("Empty entry within table found");
        // A missing number reads as 10000, which fails the range test below unless that many
        // blocks exist.
        const double target = list->GetNumber("block_to_replace", 10000);
        // Written as a negated range so that NaN, for which both comparisons are false, is refused
        // too. The block just pushed counts: while the third entry loads, 0 to 2 are valid and 3
        // is fatal, so an entry can replace items in itself or in earlier blocks but not in later
        // ones.
        if (!(target >= 0 && target < double(blocks.size())))
            RaiseFatalError(str::sprintf("Block %u to replace does not exist", SaturateToUnsigned(target)));
        // A scratch block that lives for one pass of the loop; TakeReplacements has to take over
        // what is to stay before it is destroyed.
        PuzzleLogicalBlock loaded(this);
        ForEachSubtable(*list, loaded, &PuzzleLogicalBlock::LoadItem);
        blocks[size_t(target)]->TakeReplacements(loaded);
    }
    // Only handed over here; RestoreBlock has the definitions loaded after the saved state is
    // back.
    if (TLuaTable* sounds = GetSubtable(entry, "SoundDistances"))
        LogicalSoundManager::GetInstance().SetPendingDefinitions(std::unique_ptr<TLuaTable>(sounds));
}

// The restoring flag is raised before the reset, so state changes made while the items are reset
// and the tree is built stay out of the log. An index past the last block is stored all the same
// and leaves the sequence without a current block.
void PuzzleLogicalSequence::SetCurrentBlock(unsigned index) {
    currentBlock = index;
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (!block) return;
    block->SetRestoring(true);
    block->ResetItems();
    block->BuildItemTree();
}

PuzzleLogicalBlock* PuzzleLogicalSequence::GetCurrentBlock() const {
    return currentBlock < blocks.size() ? blocks[currentBlock] : nullptr;
}

// Blocks are searched in load order, so an earlier block wins when two hold an item of the same
// name.
LogicalItem* PuzzleLogicalSequence::FindItem(const str& name) const {
    for (PuzzleLogicalBlock* block : blocks)
        if (LogicalItem* item = block->FindItem(name)) return item;
    return nullptr;
}

bool PuzzleLogicalSequence::IsRestoringState() const {
    PuzzleLogicalBlock* block = GetCurrentBlock();
    return block && block->IsRestoring();
}

void PuzzleLogicalSequence::SetRestoringState(bool restoring) {
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->SetRestoring(restoring);
}

// Entries are appended, not merged: an item that changes twice has two entries, and replaying them
// in order ends on the later state.
void PuzzleLogicalSequence::RecordStateChange(const str& name, unsigned state) {
    if (IsRestoringState()) return;
    stateLog.push_back(StateLogEntry{std::string(name.c_str()), state});
}

bool PuzzleLogicalSequence::WriteStateLog(const str& path) const {
    return WriteStateLogFile(path.c_str(), stateLog);
}

bool PuzzleLogicalSequence::ReadStateLog(const str& path) {
    // Cleared before the read, so a failing read cannot leave entries of the former game behind.
    stateLog.clear();
    return ReadStateLogFile(path.c_str(), stateLog);
}

void PuzzleLogicalSequence::SaveState(int saveType) { SaveStateTo(GetLogicalStateFileName(saveType, str())); }

void PuzzleLogicalSequence::SaveStateTo(const str& path) {
    // A failed write keeps the old file; the rest of the save goes on.
    WriteStateLog(path);
    // The screen is not part of the log. It travels through GameState, from where LoadState and
    // RestoreBlock take it back.
    if (GameState::Exists()) GameState::Instance().SetCurrentLocation(currentScreen);
    AnimationRegistry::GetInstance().SaveFlaggedStates();
}

// Leaves the restoring flag to the caller; RestoreBlock raises it around this call.
void PuzzleLogicalSequence::LoadState(int saveType) {
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->PrepareConnections();
    ReadStateLog(TakeOverOldLogicalStateFile(saveType));
    // Replays a copy: the log is what was read, whatever the setters do, less
    // the entries refused, so that the next save no longer carries them.
    const StateLog replay = stateLog;
    // Keeps order and repeats. If the log reads A=1, B=refused, A=2, then A=1 and A=2 remain.
    // Replacing stateLog as a whole also drops whatever was appended to it during the replay.
    StateLog kept;
    for (const StateLogEntry& entry : replay)
        if (ReplayStateChange(str(entry.name.c_str()), entry.state)) kept.push_back(entry);
    stateLog = std::move(kept);
    if (GameState::Exists()) currentScreen = GameState::Instance().GetCurrentLocation();
}

// Only an item that exists and refuses the state makes this false. A name that no block knows
// passes the test, goes on to the script helper and stays in the log.
bool PuzzleLogicalSequence::ReplayStateChange(const str& name, unsigned state) {
    // The log is the player's file: a state its item cannot take (a damaged
    // or older save) is left out, where a script setting it stays fatal.
    LogicalItem* item = FindItem(name);
    if (item && !item->CanTakeState(state)) {
        KS50::LogLine(str::sprintf("The saved logical state %u of %s is not one the item can take; the entry "
                                   "is skipped",
                                   state, name.c_str())
                          .c_str());
        return false;
    }
    if (scriptHelper) {
        scriptHelper->SetLOState(name, state);
    } else if (item) {
        item->SetState(state, true);
    }
    return true;
}

// Acts on the current block; the argument selects the save to read, not a block. The steps build
// on each other: the log is replayed, the start screen is settled, and only then are the
// neighbours of that screen collected.
void PuzzleLogicalSequence::RestoreBlock(int saveType) {
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (block) {
        block->ResetItems();
        block->SetRestoring(true);
    }
    LoadState(saveType);
    if (block) block->SetRestoring(false);
    // The fallbacks run in a fixed order: the saved location, then "menu" if it is empty or names
    // no area, then GameState's start screen, which overrides both unless it is empty or "menu".
    // With a saved "cellar" and start screen "garden" the result is "garden"; with start screen
    // "menu" it stays "cellar".
    currentScreen = GameState::Exists() ? GameState::Instance().GetCurrentLocation() : str();
    // The saved location comes from the player's file: one that names no
    // area (a damaged or older save) resumes as an empty one would.
    if (block && currentScreen.byteLength() != 0 && !block->FindArea(currentScreen)) {
        KS50::LogLine(str::sprintf("The saved location %s names no area; the game resumes on the menu",
                                   currentScreen.c_str())
                          .c_str());
        currentScreen = str();
    }
    if (currentScreen.byteLength() == 0) currentScreen = "menu";
    if (GameState::Exists()) {
        const str& resume = GameState::Instance().GetStartScreen();
        if (resume.byteLength() != 0 && resume != "menu") currentScreen = resume;
    }
    // Gives LeaveBack a defined target before the first screen change.
    previousScreen = "menu";
    preparedScreens.clear();
    CollectScreensToPrepare(preparedScreens);
    LogicalSoundManager::GetInstance().LoadPendingDefinitions();
    LogicalSoundManager::GetInstance().EnterArea(str());
}

// Needs the script helper, which the constructor makes and Shutdown destroys, so a sequence that
// was shut down cannot be started again. `active` is not raised here: clicks and ticks wait for
// the first OnSurfaceExchanged.
void PuzzleLogicalSequence::Start() {
    SubscribeHandlers();
    scriptHelper->RegisterBindings();
    // The 0 is the save type. The block restored is the one SetCurrentBlock chose.
    RestoreBlock(0);
    // Has to follow RestoreBlock, which fills the list.
    Prepare(preparedScreens);
    SetRestoringState(false);
}

void PuzzleLogicalSequence::SubscribeHandlers() {
    SurfaceContainer* container = GameContainer();
    if (!container) return;
    // Drops an earlier subscription first, so calling this again does not make each event arrive
    // twice.
    UnsubscribeHandlers();
    subscribed = container;
    ForEachHandler(*container, this,
                   [](SubscriberList& list, GeneralSubscriber* handler) { Subscribe(list, handler); });
    // Without a HUD that has the event, nothing is subscribed.
    if (!inventorySubscribed) {
        inventorySubscribed = FindHud().GetInventoryEntryClickedEvent();
        if (inventorySubscribed)
            Subscribe(*inventorySubscribed, new EntryHandler(this, &Sequence::OnInventoryEntryClicked));
    }
}

void PuzzleLogicalSequence::UnsubscribeHandlers() {
    // The lists went with their container when the game window did.
    if (subscribed && subscribed == GameContainer()) {
        ForEachHandler(*subscribed, this,
                       [](SubscriberList& list, GeneralSubscriber* handler) { Unsubscribe(list, handler); });
    }
    subscribed = nullptr;
}

void PuzzleLogicalSequence::OnItemSetClickedEvent(SurfacePtr surface, VisualItemSet* set) {
    OnItemSetClicked(surface, set);
}

// Ignored while the block restores, while an exchange is pending or while a GUI panel locks input;
// false is returned then, as for an incomplete block. A click that the block does not take is
// passed to the hidden-object surface, if the current screen is one, to be judged as a bad click.
bool PuzzleLogicalSequence::OnItemSetClicked(SurfacePtr /*surface*/, VisualItemSet* set) {
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (!block || block->IsRestoring()) return false;
    if (!active || guiInputLocks > 0) return false;
    scriptHelper->SetMouseHeld(true);
    if (block->OnClick(set, false)) {
        ResetCursorUnlessBlocked();
        if (set) KS50::LogLine(str::sprintf("Clicked on %s", set->GetName().c_str()).c_str());
    } else if (SurfaceContainer* container = GameContainer()) {
        const BasicSurface::Ptr screen = container->FindSurface(currentScreen, true);
        if (HiddenObjectGameplaySurface* search = dynamic_cast<HiddenObjectGameplaySurface*>(screen.get()))
            search->CheckBadClick();
    }
    return block->IsComplete();
}

void PuzzleLogicalSequence::OnExtendedMouseEvent(const KS50::TPoint& /*point*/, uint32_t code) {
    GameWindow* window = GetGameWindow();
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (code != KS50::kMouseRightDown || !window || !block) return;
    if (const boost::shared_ptr<InventoryEntry> held = window->GetOverlayImage())
        block->OfferToInventory(held, false);
}

// The overlay image tells whether an entry is held. A sound plays only when that changes, so
// exchanging one held entry for another, held before and after, is silent.
void PuzzleLogicalSequence::OnInventoryEntryClicked(const boost::shared_ptr<InventoryEntry>& entry) {
    if (guiInputLocks > 0) return;
    GameWindow* window = GetGameWindow();
    const bool heldBefore = window && window->GetOverlayImage();
    if (scriptHelper) scriptHelper->SetMouseHeld(true);
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->OfferToInventory(entry, false);
    const bool heldNow = window && window->GetOverlayImage();
    if (heldNow != heldBefore)
        PlaySoundFromDatabase(heldNow ? "hud_item_place" : "hud_item_take", false, 1.0f, 0, 0);
}

// Has no lock test, unlike the press: a panel that opens between press and release must not leave
// the mouse marked as held.
void PuzzleLogicalSequence::OnItemSetReleased(SurfacePtr /*surface*/, VisualItemSet* /*set*/) {
    if (scriptHelper) scriptHelper->SetMouseHeld(false);
}

void PuzzleLogicalSequence::OnItemSetMouseOver(SurfacePtr /*surface*/, VisualItemSet* set) {
    if (guiInputLocks > 0) return;
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->OnMouseOver(set);
}

void PuzzleLogicalSequence::OnItemSetMouseLeave(SurfacePtr /*surface*/, VisualItemSet* set) {
    if (guiInputLocks > 0) return;
    // Reset before the block hears of the leave, so a cursor the block sets in response is not
    // overwritten.
    ResetCursorUnlessBlocked();
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->OnMouseLeave(set);
}

void PuzzleLogicalSequence::OnSurfacePrepared(SurfacePtr surface) {
    VisualItemSurface* visual = dynamic_cast<VisualItemSurface*>(surface.get());
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (visual && block) block->AttachAreas(surface->GetName(), true, visual);
}

// Works by name, where OnSurfacePrepared has the surface itself; the areas of that name are
// detached with a null surface.
void PuzzleLogicalSequence::OnSurfaceReleased(str name) {
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (block && GetGameWindow()) block->AttachAreas(name, false, nullptr);
}

void PuzzleLogicalSequence::OnSurfaceExchanged(SurfacePtr surface) {
    // Set before the null test, so input returns even when the exchange brought no surface.
    active = true;
    if (!surface) return;
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) {
        // A scene enters the area of currentScreen, which SwitchToScreen has already set. Any
        // other container type is treated as a zoom-in and goes by the surface's own name.
        if (surface->GetContainerType() == ContainerSurfaceType::kScene) {
            block->EnterMainArea(currentScreen);
        } else {
            currentZoomin = surface->GetName();
            block->EnterZoominArea(surface->GetName());
        }
    }
    // A set already under the pointer is entered at once.
    if (VisualItemSurface* visual = dynamic_cast<VisualItemSurface*>(surface.get())) {
        bool handled = false;
        if (ItemSetActivityRegistry* registry = visual->GetActivityRegistry())
            registry->UpdateHover(CursorPoint(), handled);
    }
}

// Counterpart of the zoom-in branch of OnSurfaceExchanged: the block leaves the zoom-in area, and
// the sounds return to those of the screen beneath.
void PuzzleLogicalSequence::OnLayerPopped(SurfacePtr surface) {
    if (!surface || surface->GetContainerType() != ContainerSurfaceType::kZoomin) return;
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->EnterZoominArea(str());
    currentZoomin = str();
    LogicalSoundManager::GetInstance().EnterArea(currentScreen);
    if (scriptHelper)
        scriptHelper->StopAnimation(scene_names::kCloseZoominAnimation, scene_names::kHudManager);
}

void PuzzleLogicalSequence::SwitchToScreen(const str& requested, VisualItemSet* /*set*/, bool fromCursor,
                                           const str& requestedOrigin) {
    // Copies: callers pass the previous or current screen by reference, and
    // both change below.
    const str target = requested;
    const str origin = requestedOrigin;
    CloseOpenZoomin();
    HudLink& hud = FindHud();
    hud.RequestInventory(false, true);
    hud.SetInventoryLock(false);
    hud.StopHighlight();
    if (GameState::Exists()) GameState::Instance().SetMisplacedBlocking(false);
    // Input waits for the container's exchange.
    active = false;
    if (openGuiItem && target == scene_names::kDebugMenu) CloseOpenGuiItem();
    AnimationRegistry::GetInstance().PurgeStale();
    preparedScreens.clear();
    // The old screen must be saved before it is overwritten, and the neighbours are collected
    // after that, because CollectScreensToPrepare reads currentScreen.
    previousScreen = currentScreen;
    currentScreen = target;
    CollectScreensToPrepare(preparedScreens);
    Prepare(preparedScreens);
    KS50::TPoint point = CursorPoint();
    // The transition starts at the centre of the door in the target area that leads back to
    // origin. If there is no such door, or it has no visual set, the cursor position stands.
    if (!fromCursor) {
        LogicalItem* controller = FindAccessControllerTo(target, origin);
        const LogicalItemComponent* component = controller ? controller->GetCurrentComponent() : nullptr;
        if (VisualItemSet* door = component ? component->FindVisualSet(true) : nullptr)
            point = ToPoint(door->GetCenter());
    }
    if (SurfaceContainer* container = GameContainer()) container->RequestExchange(target, point, false);
    LogicalSoundManager::GetInstance().EnterArea(currentScreen);
    ReleaseHeldItem();
}

void PuzzleLogicalSequence::CloseOpenZoomin() {
    SurfaceContainer* container = GameContainer();
    const BasicSurface::Ptr zoomin =
        container ? container->GetSurfaceByType(ContainerSurfaceType::kZoomin, true) : BasicSurface::Ptr();
    if (!zoomin || !zoomin->IsKindOf(SurfaceKind::kZoominSurface)) return;
    const SurfaceVisibility::Visibility seen = zoomin->GetVisibility();
    // A zoom-in in any other visibility, such as one already on its way out, is left alone.
    if (seen != SurfaceVisibility::kShown && seen != SurfaceVisibility::kAppearing) return;
    zoomin->Show(false);
    zoomin->SetPaused(true);
    container->PopActiveTypeIfTop(ContainerSurfaceType::kZoomin);
}

// A door counts only when both its kind and its present state are access controller, and when the
// area it leads to is itself in the area state. An empty origin takes the first such door.
LogicalItem* PuzzleLogicalSequence::FindAccessControllerTo(const str& area, const str& origin) {
    LogicalItem* item = scriptHelper ? scriptHelper->FindLogicalItem(area) : nullptr;
    if (!item || !item->IsKindOf(LogicalItemStates::kArea)) return nullptr;
    for (LogicalItem* sub : item->GetSubItems()) {
        if (sub->GetState() != LogicalItemStates::kAccessController ||
            !sub->IsKindOf(LogicalItemStates::kAccessController))
            continue;
        const LogicalItem* target = sub->GetTargetArea();
        if (!target || target->GetState() != LogicalItemStates::kArea) continue;
        if (origin.byteLength() == 0 || origin == target->GetName()) return sub;
    }
    return nullptr;
}

// Chooses among the previous screen, the map and the menu. A completed game gets the menu wherever
// the map would have been the answer: previous map gives the map in a running game and the menu in
// a finished one. With no previous screen the menu is the target.
void PuzzleLogicalSequence::LeaveBack() {
    const str previous = previousScreen;
    const bool complete = GameState::Exists() && GameState::Instance().IsGameComplete();
    const str menuOrMap = complete ? str(scene_names::kMenu) : str(scene_names::kMap);
    str target = scene_names::kMenu;
    if (previous == scene_names::kMenu || previous == scene_names::kMap) {
        target = complete ? str(scene_names::kMenu) : previous;
    } else if (previous == scene_names::kNotebook) {
        target = menuOrMap;
    } else if (previous.byteLength() != 0) {
        // An area the player may still do something in: items left or an
        // open exit (with their classes), a use pending, or the one screen
        // always returned to.
        LogicalItem* item = scriptHelper ? scriptHelper->FindLogicalItem(previous) : nullptr;
        LogicalAreaItem* area =
            item && item->IsKindOf(LogicalItemStates::kArea) ? dynamic_cast<LogicalAreaItem*>(item) : nullptr;
        const bool back = area && (area->HasSubItemInState5() || previous == scene_names::kAncientCity);
        target = back ? previous : menuOrMap;
    }
    SwitchToScreen(target, nullptr, true, str());
}

// Input stops here until the surface is exchanged in; currentZoomin changes only then, in
// OnSurfaceExchanged. Listeners hear the event before the exchange is requested.
void PuzzleLogicalSequence::EnterZoomin(unsigned number, const str& surface, VisualItemSet* /*set*/) {
    active = false;
    // Zoom-in 0 is reported as 2, and the trace below uses the same shifted number.
    FireEvent<unsigned>(zoominEnteredEvent, number + 2);
    if (SurfaceContainer* container = GameContainer())
        container->RequestExchange(surface, CursorPoint(), true);
    DebugTrace(str::sprintf("Zoomin %i was entered.", static_cast<int>(number + 2)), kSource, 7);
    LogicalSoundManager::GetInstance().EnterArea(surface);
}

// The screen joins the list once, however often it is asked for, but the whole list is handed to
// the container each time. The next SwitchToScreen rebuilds the list and forgets the addition
// unless it is a neighbour.
void PuzzleLogicalSequence::PrecacheScreen(const str& screen) {
    if (std::find(preparedScreens.begin(), preparedScreens.end(), screen) == preparedScreens.end())
        preparedScreens.push_back(screen);
    Prepare(preparedScreens);
}

void PuzzleLogicalSequence::CollectScreensToPrepare(std::vector<str>& out) {
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->CollectNeighbourScreens(currentScreen, out);
}

void PuzzleLogicalSequence::CompleteBlock(unsigned index) {
    if (index >= blocks.size() || blocks[index]->IsCompleted()) return;
    blocks[index]->SetCompleted(true);
    // A replayed completion was heard when it happened.
    if (IsRestoringState()) return;
    FireEvent<unsigned>(blockCompletedEvent, index);
    const char* sound =
        index + 1 < blocks.size() ? scene_names::kSceneCompleteSmall : scene_names::kSceneComplete;
    PlaySoundFromDatabase(sound, false, 1.0f, 0, 0);
}

// Countdowns stand still while an exchange is pending or the block restores, so their periods are
// counted in active ticks. An open GUI panel does not stop them.
void PuzzleLogicalSequence::Tick() {
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (!active || !block || block->IsRestoring()) return;
    // Below 2 a countdown reloads and fires; otherwise it counts down.
    const auto due = [](unsigned& countdown, unsigned reload) {
        if (countdown >= 2) {
            --countdown;
            return false;
        }
        countdown = reload;
        return true;
    };
    if (due(countdown6002, 550)) scriptHelper->ShowInterestingParticles(LogicalItemStates::kHotspot);
    if (due(countdown4002, 50)) scriptHelper->ShowInterestingParticles(LogicalItemStates::kChapter);
    if (due(countdown3501, 75)) scriptHelper->ShowInterestingParticles(LogicalItemStates::kArea + 1);
    block->Tick();
}

// Skipped during a restore, when the toggle's state comes from the replayed log. The block hears
// the chapter number first, 0 without a game state, and the toggle is set after it.
void PuzzleLogicalSequence::OnChapterRaised() {
    if (IsRestoringState() || !scriptHelper) return;
    if (PuzzleLogicalBlock* block = GetCurrentBlock())
        block->OnChapterRaised(GameState::Exists() ? GameState::Instance().GetChapter() : 0);
    scriptHelper->SetLOState(scene_names::kWholeChapterToggle, LogicalItemStates::kVirtual);
}

void PuzzleLogicalSequence::ReleaseHeldItem() {
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) {
        // The item changes state while the block still names it as held; only then is the block's
        // pointer cleared, and the overlay image last.
        if (LogicalItem* held = block->GetHeldItem()) held->SetState(1004, true);
        block->SetHeldItem(nullptr);
    }
    if (GameWindow* window = GetGameWindow()) window->SetOverlayImage(boost::shared_ptr<InventoryEntry>());
}

// openGuiItemLocks remembers whether this item took a lock, so that closing gives back just that
// one. The count goes down only in CloseOpenGuiItem, so close a locking item there before setting
// another.
void PuzzleLogicalSequence::SetOpenGuiItem(LogicalItem* item, bool locksInput) {
    openGuiItem = item;
    openGuiItemLocks = item && locksInput;
    if (openGuiItemLocks) ++guiInputLocks;
}

void PuzzleLogicalSequence::CloseOpenGuiItem() {
    if (!openGuiItem) return;
    LogicalItem* item = openGuiItem;
    // Cleared before the state change below, so a call that comes back here from SetState finds
    // nothing open and returns at once, without a second decrement.
    openGuiItem = nullptr;
    if (openGuiItemLocks) --guiInputLocks;
    openGuiItemLocks = false;
    item->SetState(6000, true);
    SetCursor("default");
    ChangeCursor(str(), str());
    if (SurfaceContainer* container = GameContainer()) container->ClearMouseOverStates();
}

void PuzzleLogicalSequence::SetCursor(const str& name) {
    Cursor* cursor = Cursor::Peek();
    // An unchanged class is not set again, so repeated calls from hover and leave events do not
    // restart the cursor.
    if (cursor && cursor->GetCursorClassName() != name) cursor->SetCursor(name, false);
}

// Only the secondary cursor is compared; the tooltip is set on every call, so an empty one clears
// what was there.
void PuzzleLogicalSequence::ChangeCursor(const str& secondary, const str& tooltip) {
    Cursor* cursor = Cursor::Peek();
    if (cursor && cursor->GetSecondaryName() != secondary) cursor->SetSecondaryCursor(secondary, false);
    SetTooltip(tooltip);
}

void PuzzleLogicalSequence::SetTooltip(const str& text) {
    if (Cursor* cursor = Cursor::Peek()) cursor->SetTooltipText(text);
    Cursor::ShowTooltip(text.byteLength() != 0);
}

// A "blocked" secondary cursor keeps everything, its tooltip included, until some other code
// replaces it.
void PuzzleLogicalSequence::ResetCursorUnlessBlocked() {
    Cursor* cursor = Cursor::Peek();
    if (cursor && cursor->GetSecondaryName() == "blocked") return;
    SetCursor("default");
    ChangeCursor(str(), str());
}

void PuzzleLogicalSequence::FinishCurrentAreas() {
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->FinishCurrentAreas();
}

ParalaxAreaItem* PuzzleLogicalSequence::GetParalaxArea(const str& name) {
    PuzzleLogicalBlock* block = GetCurrentBlock();
    return block ? block->GetParalaxArea(name) : nullptr;
}

// The flag flips even without a current block; the colour is only passed on, not stored.
void PuzzleLogicalSequence::ToggleMisplacedMarkers(const KS50::TVec4& color) {
    misplacedMarkers = !misplacedMarkers;
    if (PuzzleLogicalBlock* block = GetCurrentBlock()) block->ToggleMisplacedMarkers(misplacedMarkers, color);
}

// An open zoom-in lies over the screen, so its area comes first. With neither area present, `sets`
// is left as it was.
void PuzzleLogicalSequence::CollectAreaSets(std::vector<VisualItemSet*>& sets, unsigned mode) {
    PuzzleLogicalBlock* block = GetCurrentBlock();
    if (!block) return;
    LogicalAreaItem* area = block->GetZoominArea() ? block->GetZoominArea() : block->GetMainArea();
    if (area) area->CollectHighlightSets(sets, mode);
}

}  // namespace lantern_works
