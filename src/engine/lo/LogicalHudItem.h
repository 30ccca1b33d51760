#pragma once
// The base of the items the player collects into the HUD rather than finds
// on the scene: it counts its sub-items found and to find, and it answers
// neither clicks nor pointer movement.

#include <boost/shared_ptr.hpp>

#include "engine/lo/LogicalItem.h"

namespace lantern_works {

class InventoryEntry;

class LogicalHudItem : public LogicalItem {
public:
    typedef boost::shared_ptr<InventoryEntry> EntryPtr;

    explicit LogicalHudItem(PuzzleLogicalBlock* block);
    ~LogicalHudItem() override;

    // A component for the collected state 1000 when absent.
    void PostLoad() override;
    void MarkDone(bool quiet) override;
    void Refresh() override;
    bool CanCheckCompletion() override { return true; }
    void Finish(bool /*skipped*/) override {}
    void ApplyState() override {}
    // Fires the sequence's item event with notify.
    bool SetState(unsigned newState, bool notify) override;
    bool IsHudItem() override { return true; }

    unsigned CountFound() const;
    unsigned CountToFind() const;
    bool OwnsEntry(const InventoryEntry* entry) const { return entry && entry == inventoryEntry.get(); }
    // True when the item took the clicked inventory entry.
    virtual bool OnEntryClicked(const EntryPtr& /*entry*/) { return false; }
    virtual void CreateEntry() {}
    const EntryPtr& GetInventoryEntry() const { return inventoryEntry; }

protected:
    EntryPtr inventoryEntry;
};

// One line of a hidden-object search (kind 1001): its sub-items are the
// instances to find; when all are found it is collected (1000).
class LogicalHudCollectingItem : public LogicalHudItem {
public:
    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalHudCollectingItem(PuzzleLogicalBlock* block);

    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kHudCollecting; }
    bool IsDone() override { return state == kCollected; }
    bool CheckCompletion() override;
    void SetDoneState() override;
    bool SetState(unsigned newState, bool notify) override;
    void ShowState(bool /*instant*/) override {}

    // Every misplaced instance takes clicks or stops taking them.
    void SetInstancesPickable(bool pickable);
    // On: instances that may return to the scene do; off: they are parked.
    void ShowInstances(bool show);
    // Some instance lies in the scene (state 1).
    bool HasInstanceToFind() const;

    static constexpr unsigned kCollected = 1000;

private:
    LogicalItem* FirstReferrerOfKind(unsigned kind) const;
};

}  // namespace lantern_works
