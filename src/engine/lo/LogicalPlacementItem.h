#pragma once
// A spot on a scene where the player uses an inventory item (kind 5): it
// takes the held item when that is one of its sub-items and is then done
// (state 2). Another held item is a wrong placement, which the block
// reports when nothing else takes the click.

#include "engine/lo/LogicalSceneItem.h"

namespace lantern_works {

class LogicalPlacementItem : public LogicalSceneItem {
public:
    static constexpr unsigned kPlaced = 2;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalPlacementItem(PuzzleLogicalBlock* block);

    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kPlacement; }
    // State 5 gets copies of state 2's sets when absent, then 2 an empty
    // component when absent.
    void PostLoad() override;
    bool IsDone() override { return state == kPlaced; }
    void MarkDone(bool quiet) override;
    bool CheckCompletion() override;
    void SetDoneState() override { state = LogicalItemStates::kPlacement; }
    void ApplyState() override;
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override {
        return state == LogicalItemStates::kWaiting || state == LogicalItemStates::kPlacement;
    }
    bool OnClick(VisualItemSet* set, bool byHint) override;
    bool OnMouseOver(VisualItemSet* set) override;
    bool OnAllSubItemsDone() override { return ReturnWhenFree(LogicalItemStates::kPlacement); }
    bool IsPlacementPending() override { return state == LogicalItemStates::kPlacement; }

protected:
    // The block's held item when it is one of the sub-items.
    bool HoldsOwnItem() const;
    LogicalItem* HeldItem() const;
    // A held item that is not ours: recorded unless clicked by a hint.
    bool RecordWrongPlacement(bool byHint);
    // Nothing held: the placement-clicked event unless clicked by a hint.
    bool AnnounceClick(bool byHint);
};

}  // namespace lantern_works
