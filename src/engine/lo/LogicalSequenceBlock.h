#pragma once
// One stage of a location's flow: creates and owns its logical items, picks
// each item's class from its state numbers, links items to their sub-items,
// resets them and routes clicks and pointer movement to the area of the open
// zoom-in and of the current screen.

#include <boost/shared_ptr.hpp>
#include <utility>
#include <vector>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "core/lua/TLuaTable.h"
#include "engine/lo/LogicalItem.h"
#include "engine/lo/LogicalItemTree.h"

namespace lantern_works {

class InventoryEntry;
class LogicalAreaItem;
class ParalaxAreaItem;
class PuzzleLogicalSequence;

class PuzzleLogicalBlock {
public:
    typedef rb_tree<Loleaf, Loleaf::LoleafLess> ItemTree;
    typedef std::vector<LogicalItem*> ItemList;
    typedef std::vector<LogicalAreaItem*> AreaList;
    // Makes an item of one class; the block then reads it.
    typedef LogicalItem* (*ItemCreator)(PuzzleLogicalBlock* block);

    explicit PuzzleLogicalBlock(PuzzleLogicalSequence* sequence);
    PuzzleLogicalBlock(const PuzzleLogicalBlock&) = delete;
    PuzzleLogicalBlock& operator=(const PuzzleLogicalBlock&) = delete;
    virtual ~PuzzleLogicalBlock();

    // The class for the row of kind (1, 5, 900, 1001, 1002, 2000, 2501,
    // 3000, 3500 for the areas, 3600 for the parallax areas, 4000, 4001,
    // 4002, 5002, 6002). Answers the row's previous creator; an unknown
    // kind is ignored.
    static ItemCreator SetItemClass(unsigned kind, ItemCreator creator);
    // The row a state entry chooses, 0 when none.
    static unsigned ClassKindOf(unsigned stateNumber, KS50::TLuaTable& stateEntry);

    LogicalItem* CreateItem(KS50::TLuaTable& entry);
    // Creates, reads and appends one item.
    void LoadItem(KS50::TLuaTable& entry);
    void AddConnection(KS50::TLuaTable& entry);
    // Takes the items of a replacement block: one of an equal name takes
    // that item's place, the rest are appended.
    void TakeReplacements(PuzzleLogicalBlock& replacements);
    LogicalItem* FindItem(const KS50::str& name) const;
    void BuildItemTree();
    void LinkSubItems();
    void ResetItems();
    void PrepareConnections();
    void ApplyAll();
    bool IsComplete() const;
    void AttachAreas(const KS50::str& screen, bool enable, VisualItemSurface* surface);
    bool OnClick(VisualItemSet* set, bool byHint);
    void OnMouseOver(VisualItemSet* set);
    void OnMouseLeave(VisualItemSet* set);
    void EnterMainArea(const KS50::str& screen);
    void EnterZoominArea(const KS50::str& name);
    void CollectNeighbourScreens(const KS50::str& screen, std::vector<KS50::str>& out);
    void Tick();
    void AddArea(LogicalAreaItem* area);
    LogicalAreaItem* FindArea(const KS50::str& name) const;
    void SetWrongPlacement(LogicalItem* first, LogicalItem* second);
    LogicalItem* GetWrongPlacement() const { return wrongPlacement[0]; }
    // Appended again on every application.
    void AddInventoryItem(LogicalItem* item) { inventoryItems.push_back(item); }
    const ItemList& GetInventoryItems() const { return inventoryItems; }
    // Offers the entry to each inventory item until one takes it.
    bool OfferToInventory(const boost::shared_ptr<InventoryEntry>& entry, bool flag);
    // The placements of the open areas get their inventory items into the
    // bar (the cheat window's finish).
    void FinishCurrentAreas();
    // The parallax area of the name, populated first; null for another
    // item. A missing item is fatal.
    ParalaxAreaItem* GetParalaxArea(const KS50::str& name);

    // The chapter rules. With the flag, only the areas of the current
    // chapter's locations that the chapter's progress has opened.
    AreaList GetAreaItems(bool currentChapterOnly) const;
    // The areas of the finished chapter let their lists go and draw anew.
    void OnChapterRaised(unsigned chapter);
    // When no other area of the chapter has items left, the chapter's time
    // is kept.
    void CheckChapterTime(LogicalAreaItem* area);
    // Saves, and when every area of the chapter is done, the whole chapter is.
    void CheckChapterCompletion(LogicalAreaItem* area);
    // Colours the pickable misplaced items while on.
    void ToggleMisplacedMarkers(bool on, const KS50::TVec4& color);

    const ItemList& GetItems() const { return items; }
    const AreaList& GetAreas() const { return areas; }
    const ItemTree& GetItemTree() const { return itemTree; }
    const std::vector<std::pair<KS50::str, KS50::str>>& GetConnections() const { return connections; }
    const std::vector<KS50::str>& GetBackwardControllers() const { return backwardControllers; }
    PuzzleLogicalSequence* GetSequence() const { return sequence; }
    LogicalItem* GetHeldItem() const { return heldItem; }
    void SetHeldItem(LogicalItem* item) { heldItem = item; }
    bool IsRestoring() const { return restoring; }
    void SetRestoring(bool value) { restoring = value; }
    bool IsCompleted() const { return completed; }
    void SetCompleted(bool value) { completed = value; }
    LogicalAreaItem* GetMainArea() const { return mainArea; }
    LogicalAreaItem* GetZoominArea() const { return zoominArea; }

private:
    ItemList items;
    AreaList areas;
    ItemList inventoryItems;
    std::vector<std::pair<KS50::str, KS50::str>> connections;
    std::vector<KS50::str> backwardControllers;
    ItemTree itemTree;
    LogicalItem* heldItem = nullptr;
    bool restoring = true;
    bool completed = false;
    PuzzleLogicalSequence* sequence;
    LogicalItem* wrongPlacement[2] = {nullptr, nullptr};
    LogicalAreaItem* mainArea = nullptr;
    LogicalAreaItem* zoominArea = nullptr;
};

}  // namespace lantern_works
