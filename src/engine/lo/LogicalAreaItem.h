#pragma once
// One screen of a location (state 3500) or one of its zoom-ins (3501 to
// 3508): the items on the screen are its sub-items, and it routes clicks and
// pointer movement to them and runs its enter callback when it is shown.

#include <boost/shared_ptr.hpp>
#include <vector>

#include "engine/lo/LogicalItem.h"

namespace lantern_works {

class HoContainer;
class LogicalVirtualItem;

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

    // The hidden-object search. The round is the list of the items to find,
    // drawn once and kept in the game state under the area's name.
    void SetCollectListActive(bool on);
    // The round's items not yet found; names without an item do not count.
    unsigned CountRemainingItems();
    // The place's own search is done: its round (one item at least) found
    // and no shard of it lying. Its doors and placements do not count.
    bool IsSearchDone();
    // With check exits, open exits to the map and to "sp_" screens do not
    // stand in the way.
    bool IsAreaComplete(bool checkExits);
    // Five "scenejewel" and three "goldenlioncoin" items stay, drawn at
    // random; the rest wait in 6.
    void PlaceCollectibles();
    // The set the hint points at: an object of the round still to find, else
    // (by the first placement waiting, the last shard lying, the last door,
    // the first other) what the markers would point at; only what the player
    // sees, never an item with nothing left to give; none when nothing is
    // left. With use it, a collect-list object is picked on the player's
    // behalf.
    VisualItemSet* FindHintSet(bool useIt);
    // Kind 1 an exit to "jb_", 2 to "bp_", 3 to "sp_" or the map.
    bool HasOpenAccessTo(unsigned kind) const;
    bool HasJewelShard() const;
    bool HasMisplacedJewelShard() const;
    // Collect-list updates of the HUD-collecting items.
    void MarkEntryFound(const KS50::str& itemName);
    bool UpdateEntryCount(const KS50::str& itemName, unsigned count, bool available);
    void CheckOnlyBlockedLeft();
    // The doors that open the round's neighbours' lists.
    void AddNeighbours(std::vector<LogicalAreaItem*>& areas);
    // The round's names, drawn when the game state has none.
    void GetRound(std::vector<KS50::str>& names);

    void RunEnterCallback();
    void PrepareItems();
    bool ContainsItem(const LogicalItem* item) const;
    bool AnotherItemOwnsSet(const LogicalItem* item, const VisualItemSet* set, bool dummySets) const;
    bool HasSubItemInState5() const;
    // The sets of the interesting sub-items that the marker particles of the
    // mode point at: 3501 the doors that lead on, 4002 tutorial items, any
    // other mode the rest (items in state 5 or 6002 add theirs even when they
    // have none, which ends the list there). Items with nothing left to give
    // add none: done, a spot already looked at, a door into a place whose
    // items are all so.
    void CollectHighlightSets(std::vector<VisualItemSet*>& sets, unsigned mode);

    bool IsLocation() const { return location; }
    bool IsActive() const { return active; }
    bool IsEnterPending() const { return enterPending; }
    const ItemList& GetExits() const { return exits; }
    // The doors that stand on the area add themselves, on every
    // application of their state (so a door may be listed twice).
    void AddExit(LogicalItem* exit) { exits.push_back(exit); }
    bool ContainsExit(const LogicalItem* exit) const {
        for (const LogicalItem* each : exits)
            if (each == exit) return true;
        return false;
    }
    const KS50::str& GetEnterCallback() const { return enterCallback; }
    void SetComplete(bool value) { complete = value; }
    const boost::shared_ptr<HoContainer>& GetCollectList() const { return collectList; }
    unsigned GetEntryCount() const { return entries; }
    LogicalVirtualItem* GetTimekeeper() const { return timekeeper; }
    const std::vector<ItemList>& GetRoundPools() const { return roundPools; }

protected:
    bool location = false;
    bool active = false;
    bool enterPending = false;
    ItemList exits;
    KS50::str enterCallback;
    bool complete = false;
    // The search was done when last looked at (on entry, and at each check).
    bool searched = false;
    boost::shared_ptr<HoContainer> collectList;
    unsigned entries = 0;
    LogicalVirtualItem* timekeeper = nullptr;
    std::vector<ItemList> roundPools;

private:
    void FindTimekeeper();
    void BuildRoundPools();
    void DrawRound(std::vector<KS50::str>& names);
    void FillCollectList();
    // The end of a search: the message, the win sound and the way back.
    void SendBack();
};

}  // namespace lantern_works
