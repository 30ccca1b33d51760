#pragma once
// A flavour spot (kind 6002): in the states 6002 to 7000 it reacts to clicks
// with its callback and announces each on the placement-clicked event, and
// shows the "flavourspot" cursor. It never reports a click as taken. Done
// in 3.

#include "engine/lo/LogicalSceneItem.h"

namespace lantern_works {

class LogicalHotspotItem : public LogicalSceneItem {
public:
    static constexpr unsigned kLastClickState = 7000;
    static constexpr unsigned kDone = 3;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalHotspotItem(PuzzleLogicalBlock* block);

    // The scene keys, then "interesting" with default true.
    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kHotspot; }
    void PostLoad() override;
    bool IsDone() override { return state == kDone; }
    void MarkDone(bool quiet) override;
    bool CheckCompletion() override;
    void SetDoneState() override { state = LogicalItemStates::kHotspot; }
    void ApplyState() override;
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override {
        return state == LogicalItemStates::kWaiting || state == LogicalItemStates::kHotspot;
    }
    bool OnClick(VisualItemSet* set, bool byHint) override;
    bool OnMouseOver(VisualItemSet* set) override;
    // Looked at in its current state (the game state keeps it across saves).
    bool HasShownAll() override;
    bool OnAllSubItemsDone() override { return ReturnWhenFree(LogicalItemStates::kHotspot); }

private:
    bool InClickRange(unsigned stateNumber) const {
        return stateNumber >= LogicalItemStates::kHotspot && stateNumber <= kLastClickState;
    }
};

}  // namespace lantern_works
