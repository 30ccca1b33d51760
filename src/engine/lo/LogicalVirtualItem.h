#pragma once
// An item without a place on the screen (kind 4001): states, callbacks and,
// per state, a list of mandatory item names. Done in 5000. An area's
// "<area>_timekeeper" splits the area's objects into rounds.

#include <map>
#include <vector>

#include "engine/lo/LogicalSceneItem.h"

namespace lantern_works {

class LogicalVirtualItem : public LogicalSceneItem {
public:
    typedef std::vector<KS50::str> NameList;
    static constexpr unsigned kDone = 5000;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalVirtualItem(PuzzleLogicalBlock* block);
    ~LogicalVirtualItem() override;

    // "mandatory_items" of every "states" entry; not the scene keys.
    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kVirtual; }
    // Components for 4001 and 5000 when absent; none for 3 or 6.
    void PostLoad() override;
    bool IsDone() override { return state == kDone; }
    void MarkDone(bool /*quiet*/) override { SetState(kDone, true); }
    void Refresh() override { RestoreCommittedState(); }
    bool CheckCompletion() override { return false; }
    void SetDoneState() override;
    void Finish(bool /*skipped*/) override {}
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override { return state == LogicalItemStates::kWaiting || state != kDone; }
    bool OnAllSubItemsDone() override { return false; }

    const std::map<unsigned, NameList>& GetMandatoryByState() const { return mandatoryByState; }
    const NameList& GetMandatoryItems() const { return mandatoryItems; }
    // The names of the state, empty when it lists none.
    const NameList& GetMandatoryFor(unsigned stateNumber) const;

private:
    void ReadMandatory(KS50::TLuaTable& stateEntry);

    std::map<unsigned, NameList> mandatoryByState;
    NameList mandatoryItems;
};

}  // namespace lantern_works
