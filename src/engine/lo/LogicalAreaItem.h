#pragma once
// One screen of a location (state 3500) or one of its zoom-ins (3501 to
// 3508): the items on the screen are its sub-items, and it routes clicks and
// pointer movement to them and runs its enter callback when it is shown.

#include <vector>

#include "engine/lo/LogicalItem.h"

namespace lantern_works {

class LogicalAreaItem : public LogicalItem {
public:
    explicit LogicalAreaItem(PuzzleLogicalBlock* block);
    ~LogicalAreaItem() override;

    // "lua_callback_on_enter" and "location"; registers with the block.
    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override;
    bool IsDone() override { return true; }
    void MarkDone(bool /*done*/) override {}
    void Refresh() override { RestoreCommittedState(); }
    void AttachComponents(const KS50::str& screen, bool enable, VisualItemSurface* surface) override;
    bool CanCheckCompletion() override { return true; }
    bool CheckCompletion() override;
    // The largest of its states from 3500 to 3600.
    void SetDoneState() override;
    void Finish(bool /*skipped*/) override {}
    void ApplyState() override;
    bool AcceptsMouseOver() override { return true; }
    bool AcceptsClick() override { return true; }
    bool OnClick(VisualItemSet* set, bool byHint) override;
    bool OnMouseOver(VisualItemSet* set) override;
    bool OnMouseLeave(VisualItemSet* set) override;
    void ShowState(bool /*instant*/) override {}
    virtual void Update();
    // Waits until the area's screen is attached.
    virtual void OnEnter();
    virtual bool IsComplete() { return complete; }

    void RunEnterCallback();
    void PrepareItems();
    bool ContainsItem(const LogicalItem* item) const;
    bool AnotherItemOwnsSet(const LogicalItem* item, const VisualItemSet* set, bool dummySets) const;
    bool HasSubItemInState5() const;
    // The sets of the interesting sub-items that the marker particles of the
    // mode point at: 3501 the doors that lead on, 4002 tutorial items, any
    // other mode the rest (items in state 5 or 6002 add theirs even when they
    // have none, which ends the list there).
    void CollectHighlightSets(std::vector<VisualItemSet*>& sets, unsigned mode);

    bool IsLocation() const { return location; }
    bool IsActive() const { return active; }
    bool IsEnterPending() const { return enterPending; }
    const ItemList& GetExits() const { return exits; }
    const KS50::str& GetEnterCallback() const { return enterCallback; }
    void SetComplete(bool value) { complete = value; }

protected:
    bool location = false;
    bool active = false;
    bool enterPending = false;
    ItemList exits;
    KS50::str enterCallback;
    bool complete = false;
};

}  // namespace lantern_works
