/*
 * Carries a player's click on a door through its gates to a screen switch or a zoom-in, and keeps
 * the door's state, registrations and cursor in step. LoadKeys reads the gates' settings, and
 * OnAllSubItemsDone opens a waiting door. State changes go through SetState, where notify decides
 * whether the old registrations are dropped and related items are checked. OnClick tries the gates
 * in a fixed order and stops at the first that refuses; the state of the target then picks the
 * kind of transfer.
 */
#include "engine/lo/LogicalAccessControllerItem.h"

#include <cstring>

#include "engine/core/Common.h"
#include "engine/core/Events.h"
#include "engine/core/ExtendedSound.h"
#include "engine/core/LuaReaders.h"
#include "engine/lo/LogicalAreaItem.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequence.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/LogicalVirtualItem.h"
#include "engine/lo/SceneDialogs.h"
#include "engine/lo/SceneNames.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/GameEntry.h"
#include "implementation/GameWindow.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/surfaces/hud/HudLink.h"

using KS50::str;

namespace lantern_works {

namespace {

// A tooltip equal to this text counts as no tooltip at all.
const char kMissingString[] = "#####";
const char kBlockedSound[] = "blocked_controller";
const char kSoundSuffix[] = "_AccessController";
// States of the collecting sub-items: one in 1002 stops a click on the door, one in 1004 is marked
// done when the door is passed or visited.
const unsigned kUsedInventory = 1004;
const unsigned kCarriedInventory = 1002;

bool Contains(const str& text, const char* part) { return std::strstr(text.c_str(), part) != nullptr; }

PuzzleLogicalSequence* Sequence() { return PuzzleLogicalSequence::GetInstance(); }

// Null when there is no sequence, so callers have to test the result.
ScriptHelper* SceneApi() {
    PuzzleLogicalSequence* sequence = Sequence();
    return sequence ? sequence->GetScriptHelper() : nullptr;
}

}  // namespace

LogicalItem* LogicalAccessControllerItem::Create(PuzzleLogicalBlock* block) {
    return new LogicalAccessControllerItem(block);
}

LogicalAccessControllerItem::LogicalAccessControllerItem(PuzzleLogicalBlock* block)
    : LogicalSceneItem(block) {}

LogicalAccessControllerItem::~LogicalAccessControllerItem() {
    tooltip = str();
    blockedBy = str();
}

void LogicalAccessControllerItem::LoadKeys(KS50::TLuaTable& entry) {
    LogicalSceneItem::LoadKeys(entry);
    // Read after the base class so that this default of true has the last word when the key is
    // absent.
    interesting = entry.GetBool("interesting", true);
    transferByClick = entry.GetBool("transfer_by_click", true);
    precacheOnSetState = entry.GetBool("precache_on_setstate", true);
    blockedBy = ReadString(entry, "blocked_by", str());
    tooltip = Localize(name + "_tooltip");
    if (tooltip == kMissingString) tooltip = str();
}

void LogicalAccessControllerItem::PostLoad() {
    LogicalSceneItem::PostLoad();
    // Filled only when absent, so a component loaded for 3001 is kept.
    if (!GetComponent(kVisited)) components[kVisited] = new LogicalItemComponent(this);
}

LogicalItem* LogicalAccessControllerItem::GetTargetArea() const { return target; }

// The state being left is committed first. SetState below commits 3001 in its place only with
// notify, that is when quiet is false.
void LogicalAccessControllerItem::MarkDone(bool quiet) {
    committedState = state;
    SetState(kVisited, !quiet);
}

// The state test has to come first: OnAllSubItemsDone is no plain query but opens the door itself.
bool LogicalAccessControllerItem::CheckCompletion() {
    return state == LogicalItemStates::kWaiting && OnAllSubItemsDone();
}

void LogicalAccessControllerItem::ApplyState() {
    LogicalSceneItem::ApplyState();
    // Appended on every application, even when already listed.
    for (LogicalItem* referrer : referrers)
        if (referrer->IsKindOf(LogicalItemStates::kArea))
            if (LogicalAreaItem* area = dynamic_cast<LogicalAreaItem*>(referrer)) area->AddExit(this);
    Finish(false);
    // A waiting door gets no registrations here; an open and a visited one both take those of
    // 3000.
    if (state != LogicalItemStates::kWaiting) SetRegistrations(LogicalItemStates::kAccessController, true);
    RunSetStateCallback(state);
    ShowState(true);
}

// When the base class turns the change down, nothing below runs and the caller gets false.
bool LogicalAccessControllerItem::SetState(unsigned newState, bool notify) {
    if (!LogicalSceneItem::SetState(newState, notify)) return false;
    if ((newState == LogicalItemStates::kAccessController || newState == kVisited) && notify &&
        newState != previousState) {
        // Off for the old state before on for the new one further down, so whatever the two share
        // ends switched on. A quiet change skips this block and leaves the old registrations as
        // they are.
        SetRegistrations(previousState, false);
        committedState = newState;
    }
    // Runs for quiet changes too, so a door marked visited without notice still uses up its items.
    if (newState == kVisited) ResetUsedInventoryItems();
    SetRegistrations(newState, true);
    if (notify) CheckRelatedCompletion();
    ShowState(false);
    RunSetStateCallback(newState);
    // Told with or without notify.
    if (PuzzleLogicalSequence* sequence = Sequence())
        FireEvent<LogicalItem*>(sequence->itemStateChangedEvent, this);
    return true;
}

bool LogicalAccessControllerItem::OnAllSubItemsDone() {
    if (AnySubItemSolved()) return false;
    SetState(LogicalItemStates::kAccessController, true);
    PuzzleLogicalSequence* sequence = Sequence();
    // The target screen is loaded ahead as soon as the door opens, but not during a restore or
    // when the door's key turns it off.
    if (target && precacheOnSetState && !IsBlockRestoring() && sequence)
        sequence->PrecacheScreen(target->GetName());
    if (GameWindow* window = GetGameWindow()) window->GetContainer().ClearMouseOverStates();
    return true;
}

// Each path answers false; the effect lies in the cursor and in the tooltip.
bool LogicalAccessControllerItem::OnMouseOver(VisualItemSet* set) {
    const LogicalItemComponent* current = GetCurrentComponent();
    const str text = current ? current->tooltip : str();
    // Replaces the text LoadKeys found; with no current component the tooltip becomes empty.
    tooltip = text;
    if (!LogicalSceneItem::OnMouseOver(set) || !target) return false;
    PuzzleLogicalSequence* sequence = Sequence();
    if (!sequence) return false;
    if (Contains(target->GetName(), scene_names::kJewelBoardPrefix)) {
        sequence->SetCursor("default");
        sequence->ChangeCursor("board", tooltip);
    } else if (target->GetState() != LogicalItemStates::kArea) {
        // A target in state 3500 is a full scene and leaves the cursor alone; one in another state
        // shows the zoom-in cursor.
        sequence->SetCursor("default");
        sequence->ChangeCursor("zoomin", tooltip);
    }
    return false;
}

// An empty text leaves just the sound, as for a blocked door, where a dialog does the telling.
void LogicalAccessControllerItem::Refuse(const str& text) {
    if (text.byteLength() != 0) FindHud().PublishStatusText(text);
    PlaySoundFromDatabase(kBlockedSound, false, 1.0f, 0, 0);
}

// True means the click was dealt with, and a refusal counts as that; it does not mean that the
// screen changed.
bool LogicalAccessControllerItem::OnClick(VisualItemSet* set, bool byHint) {
    if (!LogicalSceneItem::OnClick(set, byHint) || state != LogicalItemStates::kAccessController)
        return false;
    // Such a door answers with its sound alone, and none of the gates below is tried.
    if (!transferByClick) {
        PlayItemSound(name, kSoundSuffix, true);
        return true;
    }
    if (!target) return false;
    ScriptHelper* helper = SceneApi();
    const str& targetName = target->GetName();
    if (targetName == scene_names::kMap || Contains(targetName, scene_names::kScrollingPuzzlePrefix)) {
        // Checked before the toggle is read, so that a chapter whose last condition has just been
        // met can count at once. Without a helper the chapter is taken as unfinished.
        CheckRelatedCompletion();
        if (!helper || helper->GetLOState(scene_names::kWholeChapterToggle) != LogicalVirtualItem::kDone) {
            Refuse(Localize("hud@msg@need_to_finish_chapter"));
            return true;
        }
    }
    if (HasRequiredInventoryItem()) {
        Refuse(Localize(name + "_inventory"));
        return true;
    }
    // This gate lets the player through when there is no helper or when blockedBy names no item
    // that can be found.
    if (blockedBy.byteLength() != 0 && helper) {
        LogicalItem* blocker = helper->FindLogicalItem(blockedBy);
        if (blocker && !blocker->IsDone()) {
            helper->GetDialogs().ShowControllerBlockedDialog();
            Refuse(str());
            return true;
        }
    }
    PlayItemSound(name, kSoundSuffix, true);
    // Reached after the gates, so a refused click uses nothing up.
    if (!target->IsKindOf(LogicalItemStates::kParalaxArea)) ResetUsedInventoryItems();
    PuzzleLogicalSequence* sequence = Sequence();
    const unsigned targetState = target->GetState();
    if (targetState == LogicalItemStates::kArea) {
        // A copy: the switch changes the current screen before it reads the origin.
        const str origin = sequence ? sequence->GetCurrentScreen() : str();
        if (sequence) sequence->SwitchToScreen(targetName, set, forward, origin);
    } else if (targetState > LogicalItemStates::kArea && targetState <= LogicalItemStates::kLastZoomin) {
        // The distance from 3500 is the zoom-in's number: a target in 3503 enters as 3.
        if (sequence) sequence->EnterZoomin(targetState - LogicalItemStates::kArea, targetName, set);
    } else {
        return false;
    }
    return true;
}

bool LogicalAccessControllerItem::HasRequiredInventoryItem() const {
    for (const LogicalItem* item : subItems)
        if (item->IsKindOf(LogicalItemStates::kHudCollecting) && item->GetState() == kCarriedInventory)
            return true;
    return false;
}

void LogicalAccessControllerItem::ResetUsedInventoryItems() {
    for (LogicalItem* item : subItems)
        if (item->IsKindOf(LogicalItemStates::kHudCollecting) && item->GetState() == kUsedInventory)
            item->MarkDone(false);
}

}  // namespace lantern_works
