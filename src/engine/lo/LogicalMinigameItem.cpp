/*
 * Moves a scene item between waiting, open, solved and skipped, and keeps the Skip button of a
 * zoom-in in step. A change goes through SetState, where the base class may refuse it before
 * clicks, related items and the display follow. UpdateSkipButton subscribes OnSkip to the zoom-in,
 * and a skip comes back through SetState. The zoom-in is remembered weakly, so the destructor can
 * unsubscribe without keeping it alive.
 */
#include "engine/lo/LogicalMinigameItem.h"

#include "engine/core/Events.h"
#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/ScriptHelper.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/ZoominSurface.h"

namespace lantern_works {

LogicalItem* LogicalMinigameItem::Create(PuzzleLogicalBlock* block) { return new LogicalMinigameItem(block); }

LogicalMinigameItem::LogicalMinigameItem(PuzzleLogicalBlock* block) : LogicalSceneItem(block) {}

LogicalMinigameItem::~LogicalMinigameItem() {
    // The handler holds this item without owning it.
    if (const boost::shared_ptr<ZoominSurface> zoomin = listenedTo.lock()) StopListening(*zoomin);
}

void LogicalMinigameItem::LoadKeys(KS50::TLuaTable& entry) {
    LogicalSceneItem::LoadKeys(entry);
    skipable = entry.GetBool("skipable", true);
}

void LogicalMinigameItem::PostLoad() {
    LogicalSceneItem::PostLoad();
    EnsureComponent(kEntered);
    EnsureComponent(kSolved);
}

void LogicalMinigameItem::SetClicks(unsigned stateNumber, bool on) {
    if (LogicalItemComponent* component = GetComponent(stateNumber)) component->SetClickRegistration(on);
}

void LogicalMinigameItem::ApplyState() {
    LogicalSceneItem::ApplyState();
    Finish(false);
    if (state != LogicalItemStates::kWaiting) SetClicks(LogicalItemStates::kMinigame, true);
    RunSetStateCallback(state);
    ShowState(true);
}

bool LogicalMinigameItem::SetState(unsigned newState, bool notify) {
    if (!LogicalSceneItem::SetState(newState, notify)) return false;
    if (notify) {
        // Testing the previous state keeps a repeated 4000 from switching clicks off and on again.
        // From waiting to 4000, clicks leave the waiting component and go to the one for 4000.
        if (newState == LogicalItemStates::kMinigame && previousState != LogicalItemStates::kMinigame) {
            SetClicks(previousState, false);
            committedState = LogicalItemStates::kMinigame;
            SetClicks(LogicalItemStates::kMinigame, true);
        } else if (newState == kSolved && previousState != kSolved) {
            UpdateSkipButton();
        }
        CheckRelatedCompletion();
    }
    ShowState(false);
    RunSetStateCallback(newState);
    return true;
}

bool LogicalMinigameItem::OnAllSubItemsDone() {
    if (AnySubItemSolved()) return false;
    // The state has to change first, because UpdateSkipButton returns at once while the item is
    // waiting.
    SetState(LogicalItemStates::kMinigame, true);
    UpdateSkipButton();
    return true;
}

void LogicalMinigameItem::ActivateOnScreen(const KS50::str& screen) {
    ActivateComponentsOnScreen(screen);
    UpdateSkipButton();
}

void LogicalMinigameItem::UpdateSkipButton() {
    if (state == LogicalItemStates::kWaiting || !skipable) return;
    for (LogicalItem* referrer : referrers) {
        // Passes over referrers that are not areas and areas still in state kArea. The first one
        // left decides: the loop ends there even when its zoom-in can't be found.
        if (!referrer->IsKindOf(LogicalItemStates::kArea) || referrer->GetState() == LogicalItemStates::kArea)
            continue;
        SurfaceContainer* container = ScriptHelper::GetContainer();
        const boost::shared_ptr<ZoominSurface> zoomin = boost::dynamic_pointer_cast<ZoominSurface>(
            container ? container->GetSurfaceByName(referrer->GetName(), true) : BasicSurface::Ptr());
        if (!zoomin || !zoomin->IsKindOf(SurfaceKind::kZoominSurface)) return;
        if (state == kSolved) {
            // A visible button is taken to mean that the handler is subscribed, so this test must
            // come before the button is hidden.
            if (zoomin->IsSkipButtonVisible()) StopListening(*zoomin);
            zoomin->SetSkipButtonVisible(false);
        } else if (!zoomin->IsSkipButtonVisible()) {
            // Subscribing only while the button is hidden keeps repeated calls from adding a
            // second handler.
            Subscribe(zoomin->GetSkipRequestedEvent(),
                      new SimpleHandler<LogicalMinigameItem>(this, &LogicalMinigameItem::OnSkip));
            listenedTo = zoomin;
            zoomin->SetSkipButtonVisible(true);
        }
        return;
    }
}

void LogicalMinigameItem::StopListening(ZoominSurface& zoomin) {
    // The handler first subscribed is not kept, so a new one with the same target and method is
    // passed to name it.
    Unsubscribe(zoomin.GetSkipRequestedEvent(),
                new SimpleHandler<LogicalMinigameItem>(this, &LogicalMinigameItem::OnSkip));
    listenedTo.reset();
}

void LogicalMinigameItem::OnSkip() { SetState(kSkipped, true); }

}  // namespace lantern_works
