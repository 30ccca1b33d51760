#pragma once
// One cell of the jewel board as the player sees it: the cell's tile set,
// its cover picture and the jewel lying in it, beside the cell's state in
// the board's rules grid, which every operation keeps in step.

#include <cstdint>
#include <memory>

#include "implementation/surfaces/minigame/JewelRules.h"

namespace lantern_works {

class VisualItemManager;
class VisualItemSet;

// A jewel lying in a cell: its cloned set and its type.
struct BoardJewel {
    VisualItemSet* set = nullptr;
    uint32_t type = JewelRules::kNoJewel;
    uint8_t reserved = 0;
    // The set's name contains "fire".
    bool fiery = false;
};

class BoardSet {
public:
    // The cell (row, column) of the rules' grid.
    BoardSet(JewelRules* rules, int32_t row, int32_t column);

    JewelCell& Cell() const { return rules->At(row, column); }

    uint32_t Decode(uint32_t value) { return JewelRules::Decode(value, Cell()); }
    void SetValue(uint32_t value) { JewelRules::SetValue(value, Cell()); }
    bool IsEmptySlot() const { return JewelRules::IsEmptySlot(Cell()); }
    uint32_t JewelType() const { return jewel ? jewel->type : JewelRules::kNoJewel; }
    bool HoldsType(uint32_t type) const { return JewelRules::HoldsType(Cell(), type); }
    int32_t GoldPoints() const { return JewelRules::GoldPoints(Cell()); }

    // The cell owns a new jewel; it becomes a kind-2 cell.
    void PlaceJewel(VisualItemSet* set, uint32_t type);
    // Deletes the jewel's set from the manager and frees the jewel.
    void DeleteJewel(VisualItemManager& manager);
    // Takes the jewel out without deleting its set (the set lives on
    // elsewhere, as an explosion or a falling picture).
    void ForgetJewel();
    // A gold tile picture from the template's first item on the cell.
    void SetGoldTile(VisualItemSet& goldTemplate);
    void MakeGap();
    void RestoreTile(int32_t row, int32_t column);
    void RestoreShape(int32_t row, int32_t column);
    // The picture set, enabled exactly for a playable cell; no longer gold.
    void AttachPicture(VisualItemSet* set);
    void HideJewel();
    void ShowJewel();

    VisualItemSet* picture = nullptr;
    // The cover's clone, owned by the surface's manager.
    VisualItemSet* overlay = nullptr;
    std::unique_ptr<BoardJewel> jewel;

private:
    JewelRules* rules;
    int32_t row;
    int32_t column;
};

}  // namespace lantern_works
