#pragma once
// The scene item the player finds and picks up with one click (kind 1): a
// coin, a scene jewel, a jewel-board shard, a notebook page or an object of
// a collect list or of the inventory. State 1 lies in the scene, 3 is
// picked up, 6 waits while a sub-item holds it back.

#include <cstdint>

#include "core/foundation/TVector.h"
#include "engine/lo/LogicalSceneItem.h"

namespace lantern_works {

class LogicalMisplacedItem : public LogicalSceneItem {
public:
    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalMisplacedItem(PuzzleLogicalBlock* block);

    // The scene keys, then the shard flag and the notebook page of the name.
    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override;
    void PostLoad() override;
    bool IsDone() override { return state == 3; }
    void MarkDone(bool quiet) override;
    bool CheckCompletion() override;
    void SetDoneState() override { state = LogicalItemStates::kMisplaced; }
    void ApplyState() override;
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override {
        return state == LogicalItemStates::kWaiting || state == LogicalItemStates::kMisplaced;
    }
    bool OnClick(VisualItemSet* set, bool byHint) override;
    bool OnAllSubItemsDone() override;
    void Update() override;

    // In 6 and no sub-item holds it back.
    virtual bool CanReturnToScene();
    virtual bool IsPickable() { return pickable; }
    // The current state's sets take clicks or stop taking them.
    virtual void SetPickable(bool value);

    bool HasHudReferrer() const;
    // A HUD item that a HUD item refers to: the inventory's object.
    bool HasNestedHudReferrer() const;
    // Colours the selectable sets of the current state (the neutral colour
    // when off) while the item is pickable.
    void SetHighlight(bool on, const KS50::TVec4& color);

    bool IsJewelShard() const { return isJewelShard; }
    int32_t GetNotebookPage() const { return notebookPage; }

private:
    // The tutorial's gate while picking is blocked.
    bool PassesTutorialGate() const;
    void RewardWithHudReferrer(VisualItemSet* set);
    void RewardWithoutHudReferrer(VisualItemSet* set);
    void ResolveNotebookPage(VisualItemSet* set);

    bool pickable = true;
    bool isJewelShard = false;
    int32_t notebookPage = -1;
};

}  // namespace lantern_works
