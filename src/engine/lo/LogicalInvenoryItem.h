#pragma once
// An object of the inventory bar (kind 1002) put together from its
// sub-items: once part of it is found it shows in the bar with a
// "found/total" badge (1002), complete it waits in the bar (1004), the
// pointer carries it (1003) to placement items, and used up (1000) it goes.

#include "engine/lo/LogicalHudItem.h"

namespace lantern_works {

class LogicalInvenoryItem : public LogicalHudItem {
public:
    static constexpr unsigned kHeld = 1003;
    static constexpr unsigned kInBar = 1004;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalInvenoryItem(PuzzleLogicalBlock* block);

    // "show_counter".
    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override {
        return kind == LogicalItemStates::kHudCollecting || kind == LogicalItemStates::kInventory;
    }
    // The HUD item's, then 1004 and 1003 when absent.
    void PostLoad() override;
    bool IsDone() override { return state == LogicalHudCollectingItem::kCollected; }
    bool CheckCompletion() override;
    void SetDoneState() override;
    // The base's, then the item joins its block's inventory items.
    void ApplyState() override;
    bool SetState(unsigned newState, bool notify) override;
    void ShowState(bool /*instant*/) override {}
    bool OnEntryClicked(const EntryPtr& entry) override;
    void CreateEntry() override;

    // While set, reaching 1004 leaves the entry out of the bar.
    void SetEntrySuppressed(bool value) { entrySuppressed = value; }
    bool IsEntrySuppressed() const { return entrySuppressed; }
    bool GetShowCounter() const { return showCounter; }
    // Creates the entry when missing, then refreshes its counts.
    void RefreshEntry();
    // A search line adds its found instances, any other sub-item 1 when done.
    unsigned CountCollected() const;
    // A search line adds its instances, any other sub-item 1.
    unsigned CountTotal() const;

private:
    void ShowEntry();
    void UpdateCounter();
    bool IsHeldByBlock() const;

    bool entrySuppressed = false;
    bool showCounter = true;
};

}  // namespace lantern_works
