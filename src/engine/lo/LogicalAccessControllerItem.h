#pragma once
// The door of a scene (kind 3000): it leads to another screen of the
// location, a scene (an area in 3500) or a zoom-in (3501 to 3508), through
// its chapter, inventory and blocker gates. Open in 3000, visited in 3001.

#include "engine/lo/LogicalSceneItem.h"

namespace lantern_works {

class LogicalAreaItem;

class LogicalAccessControllerItem : public LogicalSceneItem {
public:
    static constexpr unsigned kVisited = 3001;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalAccessControllerItem(PuzzleLogicalBlock* block);
    ~LogicalAccessControllerItem() override;

    // The scene keys, "interesting" again (default true), the door's three
    // keys and the tooltip of "<name>_tooltip".
    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kAccessController; }
    // An empty component for 3001 when absent.
    void PostLoad() override;
    bool IsDone() override { return state == kVisited; }
    void MarkDone(bool quiet) override;
    bool CheckCompletion() override;
    void SetDoneState() override { state = LogicalItemStates::kAccessController; }
    void ApplyState() override;
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override {
        return state == LogicalItemStates::kWaiting || state == LogicalItemStates::kAccessController;
    }
    bool OnClick(VisualItemSet* set, bool byHint) override;
    bool OnMouseOver(VisualItemSet* set) override;
    bool OnAllSubItemsDone() override;
    LogicalItem* GetTargetArea() const override;

    // Clear for a backward connection: the switch starts at the door that
    // leads back.
    virtual void SetForward(bool value) { forward = value; }

    // A sub-item is an inventory item the player still has to use here.
    bool HasRequiredInventoryItem() const;
    // The inventory items used here (1004) are marked done.
    void ResetUsedInventoryItems();

    void SetTarget(LogicalAreaItem* area) { target = area; }
    LogicalAreaItem* GetTarget() const { return target; }
    bool IsForward() const { return forward; }
    bool GetTransferByClick() const { return transferByClick; }
    bool GetPrecacheOnSetState() const { return precacheOnSetState; }
    const KS50::str& GetTooltip() const { return tooltip; }
    const KS50::str& GetBlockedBy() const { return blockedBy; }

private:
    // A gate that stops the player: the text (when any) and the sound.
    void Refuse(const KS50::str& text);

    LogicalAreaItem* target = nullptr;
    bool forward = true;
    bool transferByClick = true;
    bool precacheOnSetState = true;
    KS50::str tooltip;
    KS50::str blockedBy;
};

}  // namespace lantern_works
