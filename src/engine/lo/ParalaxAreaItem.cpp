/*
 * Runs the items of a scrolling screen by moving them between the in view, parked and waiting
 * states. Populate sets up a run from the items' present places; after that FeedNext brings items
 * in one at a time, called from the timer in Update, from CheckCompletion and when a layer wraps.
 * CheckCompletion recounts the shown and parked items from their states, updates the HUD and
 * either announces a refill or feeds. Parked items come from two sources, picked and carried off,
 * and sentAway counts the second kind so that the difference is what the player found.
 */
#include "engine/lo/ParalaxAreaItem.h"

#include "engine/lo/LogicalItemComponent.h"
#include "engine/lo/LogicalSequenceBlock.h"
#include "engine/lo/ScriptHelper.h"
#include "engine/visualitem/VisualItemSet.h"
#include "implementation/ParalaxSurface.h"
#include "implementation/SurfaceContainer.h"
#include "implementation/surfaces/hud/HudLink.h"
#include "implementation/surfaces/minigame/ScrollingPuzzleServices.h"

namespace lantern_works {

namespace {

constexpr unsigned kInView = LogicalItemStates::kMisplaced;
constexpr unsigned kParked = 3;
constexpr unsigned kWaiting = LogicalItemStates::kWaiting;
constexpr unsigned kClickable = LogicalItemStates::kClickable;
// The screen's band: items come in at its left edge or just right of it.
constexpr float kLeftEdge = -10.0f;
constexpr float kPopulateRight = 768.0f;
constexpr float kEnterFrom = 824.0f;
constexpr float kScreenWidth = 1024.0f;
// Updates a feeding item takes to fade in.
constexpr int kFadeInUpdates = 50;

bool IsMisplaced(const LogicalItem* item) { return item->IsKindOf(LogicalItemStates::kMisplaced); }
bool IsClickable(const LogicalItem* item) { return item->IsKindOf(kClickable); }

KS50::TVec2 CenterOf(const LogicalItem* item, unsigned stateNumber) {
    const LogicalItemComponent* component = item->GetComponent(stateNumber);
    return component ? component->GetCenter() : KS50::TVec2(0, 0);
}

VisualItemSet* SetOf(const LogicalItem* item, unsigned stateNumber) {
    const LogicalItemComponent* component = item->GetComponent(stateNumber);
    return component ? component->FindVisualSet(false) : nullptr;
}

// Its current set lies wholly right of the screen.
bool IsWide(const LogicalItem* item) {
    // The test is strict: a left edge at 1025 counts and one at 1024 does not. An item without a
    // set never counts.
    const VisualItemSet* set = SetOf(item, item->GetState());
    return set && set->GetBoundingRect().left > int32_t(kScreenWidth);
}

// The main layer's surface when it is the scrolling puzzle.
BasicSurface::Ptr ScrollingPuzzleSurface() {
    SurfaceContainer* container = ScriptHelper::GetContainer();
    const BasicSurface::Ptr surface =
        container ? container->GetSurfaceByType(ContainerSurfaceType::kScene, true) : BasicSurface::Ptr();
    return surface && surface->IsKindOf(SurfaceKind::kScrollingPuzzleSurface) ? surface : BasicSurface::Ptr();
}

}  // namespace

LogicalItem* ParalaxAreaItem::Create(PuzzleLogicalBlock* block) { return new ParalaxAreaItem(block); }

ParalaxAreaItem::ParalaxAreaItem(PuzzleLogicalBlock* block) : LogicalAreaItem(block) {}

ParalaxAreaItem::~ParalaxAreaItem() {
    setEnteredEvent.clear();
    refilledEvent.clear();
}

// Also answers to the kinds of the base class, so code that looks for a plain area still finds
// this one.
bool ParalaxAreaItem::IsKindOf(unsigned kind) const {
    return kind == LogicalItemStates::kParalaxArea || LogicalAreaItem::IsKindOf(kind);
}

// Turns smoothing off for this one change. Afterwards it is on, whatever it was before.
void ParalaxAreaItem::SetStateQuietly(LogicalItem& item, unsigned newState, bool notify) {
    item.SetSmoothChanges(false);
    item.SetState(newState, notify);
    item.SetSmoothChanges(true);
}

void ParalaxAreaItem::SetDoneState() {
    LogicalAreaItem::SetDoneState();
    seen = shown = sentAway = parked = tick = 0;
    const bool restoring = block && block->IsRestoring();
    if (!restoring) FindHud().SetScrollingPuzzleCounter(0);
    for (LogicalItem* item : subItems)
        if (item->GetState() == kParked) SetStateQuietly(*item, kInView, false);
    // A restore ends here with the counters cleared and the parked items back in view; Populate
    // would hide and show the items anew over the states being restored.
    if (restoring) return;
    const BasicSurface::Ptr puzzle = ScrollingPuzzleSurface();
    if (ParalaxSurface* surface = dynamic_cast<ParalaxSurface*>(puzzle.get())) {
        surface->RestartLayers();
        Populate();
    }
}

void ParalaxAreaItem::ResetScroll() {
    tick = 0;
    Populate();
}

void ParalaxAreaItem::OnEnter() {
    // A visit starts anew: what was picked or carried off lies where the
    // layers bring it again, and the count, which the HUD shows from 0 on
    // each visit, starts with it.
    const bool restoring = block && block->IsRestoring();
    // With nothing parked the layers and items stay as they are. Otherwise Populate runs even when
    // no surface of this name is found.
    if (active && !restoring && CountParkedNow() != 0) {
        // What the layers faded out on the way shows whole again.
        SurfaceContainer* container = ScriptHelper::GetContainer();
        const BasicSurface::Ptr own = container ? container->FindSurface(name, true) : BasicSurface::Ptr();
        if (ParalaxSurface* surface = dynamic_cast<ParalaxSurface*>(own.get())) surface->RestartLayers();
        Populate();
    }
    LogicalAreaItem::OnEnter();
}

unsigned ParalaxAreaItem::CountParkedNow() const {
    unsigned count = 0;
    for (const LogicalItem* item : subItems)
        if (item->GetState() == kParked) ++count;
    return count;
}

void ParalaxAreaItem::Populate() {
    // While this is set CheckCompletion returns at once. A call set off by the state changes below
    // would otherwise recount and feed items in the middle of the loops.
    busy = true;
    shown = 0;
    seen = 0;
    // No item stays parked below, so none counts as picked or sent away.
    sentAway = 0;
    parked = 0;
    // Hiding comes first in a loop of its own, so that the limit below is filled in list order and
    // not by items left over from before.
    for (LogicalItem* item : subItems)
        if (IsMisplaced(item)) SetStateQuietly(*item, kWaiting, false);
    unsigned clickables = 0;
    for (LogicalItem* item : subItems) {
        if (IsMisplaced(item)) {
            // Counted before the limit is tested, so seen is the number of misplaced items, shown
            // or not.
            ++seen;
            if (shown >= kMaxShown) continue;
            // The place is read from the in view component, since the item is in the waiting state
            // at this moment. Both bounds are exclusive: -10 and 768 stay hidden.
            const float x = CenterOf(item, kInView).x;
            if (x > kLeftEdge && x < kPopulateRight) {
                SetStateQuietly(*item, kInView, true);
                ++shown;
            }
        } else if (IsClickable(item)) {
            // Of nine clickables the first seven in the list come into view and the other two
            // wait.
            if (clickables < kMaxClickables) {
                item->SetState(kClickable, true);
                if (VisualItemSet* set = SetOf(item, kClickable)) set->SetSelectable(false);
            } else if (item->GetState() != kWaiting) {
                item->SetState(kWaiting, true);
                FireEvent<VisualItemSet*>(setEnteredEvent, SetOf(item, kClickable));
            }
            ++clickables;
        }
    }
    busy = false;
}

void ParalaxAreaItem::FeedNext() {
    for (LogicalItem* item : subItems) {
        if (item->GetState() != kWaiting) continue;
        if (IsMisplaced(item)) {
            // Goes on instead of returning, so clickables further down the list can still come
            // back when the view is full.
            if (shown >= kMaxShown) continue;
            // Left off on purpose: the item fades in by itself.
            item->SetSmoothChanges(false);
            const float x = CenterOf(item, kInView).x;
            const bool fromRight = x > kEnterFrom && x < kScreenWidth;
            // An item at x 900 enters from the right and is announced, and one at -50 enters
            // without the event. Those at 500 or 1100 keep waiting, so nothing appears in the
            // middle of the screen.
            if (x >= kLeftEdge && !fromRight) continue;
            if (fromRight) FireEvent<VisualItemSet*>(setEnteredEvent, SetOf(item, kInView));
            item->SetState(kInView, true);
            if (VisualItemSet* set = SetOf(item, item->GetState())) set->FadeIn(kFadeInUpdates, true);
            ++shown;
            // One misplaced item per call; clickables after it in the list wait for a later call.
            return;
        }
        if (IsClickable(item) && CenterOf(item, kClickable).x < kLeftEdge) item->SetState(kClickable, true);
    }
}

// The comparison keeps the unsigned difference from wrapping: 3 parked and 5 sent away give 0. The
// parked count is the one CheckCompletion took last.
unsigned ParalaxAreaItem::WaitingCount() const { return parked > sentAway ? parked - sentAway : 0; }

unsigned ParalaxAreaItem::CountFound() const {
    // Counts afresh, because the parked member can lag behind the items' states between two
    // checks.
    const unsigned nowParked = CountParkedNow();
    return nowParked > sentAway ? nowParked - sentAway : 0;
}

bool ParalaxAreaItem::CanScroll() const { return WaitingCount() >= kRefillCount; }

bool ParalaxAreaItem::CheckCompletion() {
    if ((block && block->IsRestoring()) || busy) return false;
    // Both counts are rebuilt from the states, which replaces what Populate and FeedNext added up
    // along the way.
    shown = 0;
    parked = 0;
    for (const LogicalItem* item : subItems) {
        if (item->GetState() == kInView) ++shown;
        if (item->GetState() == kParked) ++parked;
    }
    const unsigned waiting = WaitingCount();
    FindHud().SetScrollingPuzzleCounter(int32_t(waiting));
    // With 23 parked and 3 sent away, 20 wait and the refill is announced without feeding. With 22
    // parked it is 19, and an item may be fed if fewer than five are in view.
    if (waiting >= kRefillCount) {
        NotifyRefilled();
        return true;
    }
    if (shown >= kMaxShown) return false;
    FeedNext();
    // True means that feeding was tried, not that an item came in.
    return true;
}

void ParalaxAreaItem::Update() {
    LogicalAreaItem::Update();
    if (++tick <= kFeedPeriod) return;
    // Reset before the puzzle is looked at, so a puzzle that is not running costs a full period
    // until the next try.
    tick = 0;
    const BasicSurface::Ptr puzzle = ScrollingPuzzleSurface();
    ScrollingPuzzleServices* services = dynamic_cast<ScrollingPuzzleServices*>(puzzle.get());
    if (services && services->IsPuzzleRunning()) FeedNext();
}

void ParalaxAreaItem::SendAwayWide(const KS50::str& setName) {
    if (setName.byteLength() == 0) return;
    for (LogicalItem* item : subItems) {
        if (item->GetState() == kInView && IsWide(item)) {
            item->SetState(kParked, false);
            // Raised together with the parked state, so a carried off item cancels out: 4 picked
            // and 2 carried off make 6 parked, and 6 - 2 leaves 4 found.
            ++sentAway;
        } else if (IsClickable(item) && IsWide(item)) {
            item->SetState(kWaiting, false);
        }
    }
    FeedNext();
}

}  // namespace lantern_works
