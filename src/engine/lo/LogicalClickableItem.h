#pragma once
// A prop the player clicks (kind 2000): its click callback usually moves it
// on, and the location flow hears of every click. Its sets take clicks in
// the states 2000 to 2500.

#include "engine/lo/LogicalSceneItem.h"

namespace lantern_works {

class LogicalClickableItem : public LogicalSceneItem {
public:
    static constexpr unsigned kLastClickState = 2500;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalClickableItem(PuzzleLogicalBlock* block);

    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kClickable; }
    bool IsDone() override { return state == LogicalItemStates::kClickable; }
    void MarkDone(bool quiet) override;
    bool CheckCompletion() override;
    void SetDoneState() override { state = LogicalItemStates::kClickable; }
    void ApplyState() override;
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override {
        return state == LogicalItemStates::kWaiting || state == LogicalItemStates::kClickable;
    }
    bool OnClick(VisualItemSet* set, bool byHint) override;
    bool OnAllSubItemsDone() override { return ReturnWhenFree(LogicalItemStates::kClickable); }

protected:
    // The steps every class of the clickable family runs for its range:
    // the registrations move to the new state, which becomes committed.
    void MoveRegistrationsIn(unsigned newState, unsigned first, unsigned last, bool notify);
    // The scene item's, Finish, the kind state's registrations, callback, show.
    void ApplyWithKindState(unsigned kindState);
};

}  // namespace lantern_works
