#pragma once
// The area of a scrolling parallax screen: its misplaced items and
// clickables ride on the moving picture layers. It feeds the misplaced items
// into view a few at a time, parks those the layers carry away, counts the
// parked ones for the HUD and tells the screen when twenty or more wait.
// Item states: 1 in view, 3 parked, 6 waiting off screen; clickables 2000
// in view, 6 waiting.

#include "engine/core/Events.h"
#include "engine/lo/LogicalAreaItem.h"

namespace lantern_works {

class ParalaxAreaItem : public LogicalAreaItem {
public:
    // At most this many misplaced items are in view at once.
    static constexpr unsigned kMaxShown = 5;
    // Clickables beyond this many wait off screen.
    static constexpr unsigned kMaxClickables = 7;
    // Parked items that make the screen refill.
    static constexpr unsigned kRefillCount = 20;
    // The update feeds an item every this many calls plus one.
    static constexpr unsigned kFeedPeriod = 30;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit ParalaxAreaItem(PuzzleLogicalBlock* block);
    ~ParalaxAreaItem() override;

    bool IsKindOf(unsigned kind) const override;
    bool CheckCompletion() override;
    // Restarts the run outside a restore: parked items back, layers
    // restarted, items populated.
    void SetDoneState() override;
    void Update() override;
    bool IsComplete() override { return false; }
    // Each visit starts with every item back on its layer and none found.
    void OnEnter() override;

    // Hides the misplaced items (parked ones too, so nothing counts as found
    // or sent away any more), then shows the first five whose place is on
    // screen and the first seven clickables.
    virtual void Populate();
    // One waiting misplaced item that reached the screen's edge enters, and
    // clickables that came round on the left come back.
    virtual void FeedNext();
    virtual void NotifyRefilled() { FireSimpleEvent(refilledEvent); }
    // A layer wrapped: items that left to the right are parked.
    virtual void SendAwayWide(const KS50::str& setName);

    // The run from its start again: Populate, the feeding's tick back to 0.
    void ResetScroll();

    // Parked items exceed the ones sent away by twenty or more.
    bool CanScroll() const;
    // The items picked in this run, counted now: parked minus sent away.
    unsigned CountFound() const;

    unsigned GetSeen() const { return seen; }
    unsigned GetShown() const { return shown; }
    unsigned GetSentAway() const { return sentAway; }
    unsigned GetParked() const { return parked; }

    // The set of an item about to come into view (VisualItemSet*).
    SubscriberList setEnteredEvent;
    // Enough items are parked to scroll on (no argument).
    SubscriberList refilledEvent;

private:
    // Parked minus sent away, 0 when fewer are parked.
    unsigned WaitingCount() const;
    // Sub-items in state 3 now.
    unsigned CountParkedNow() const;
    void SetStateQuietly(LogicalItem& item, unsigned newState, bool notify);

    unsigned seen = 0;
    unsigned shown = 0;
    unsigned sentAway = 0;
    unsigned parked = 0;
    unsigned tick = 0;
    bool busy = false;
};

}  // namespace lantern_works
