#pragma once
// A placement item with several drop spots (kind 900): the held item on
// the correct spot finishes it (2); on a wrong spot the element lies there
// (one state of 900 to 999 per spot) until the player picks it up again,
// which returns it to the inventory.

#include <map>

#include "core/foundation/TVector.h"
#include "engine/lo/LogicalPlacementItem.h"

namespace lantern_works {

class LogicalRepickableItem : public LogicalPlacementItem {
public:
    static constexpr unsigned kLastRepickableState = 999;

    static LogicalItem* Create(PuzzleLogicalBlock* block);

    explicit LogicalRepickableItem(PuzzleLogicalBlock* block);

    // The scene keys, then "repickable_elements" (required), "correctplace"
    // and "placable".
    void LoadKeys(KS50::TLuaTable& entry) override;
    bool IsKindOf(unsigned kind) const override { return kind == LogicalItemStates::kRepickable; }
    void ApplyState() override;
    bool SetState(unsigned newState, bool notify) override;
    bool IsSolved() override {
        return LogicalPlacementItem::IsSolved() || state == LogicalItemStates::kRepickable;
    }
    bool OnClick(VisualItemSet* set, bool byHint) override;
    bool OnMouseOver(VisualItemSet* set) override;

    // The element lies on the wrong spot of the state.
    void EnterRepickableState(unsigned spot);
    // The first wrong-spot state whose dummy sets hold the set.
    void PlaceWrongly(VisualItemSet* set);

    void SetPlacableSpot(bool value) { placable = value; }
    bool IsPlacableSpot() const { return placable; }
    const KS50::str& GetCorrectPlace() const { return correctPlace; }
    const KS50::TVec2& GetPlacedPosition() const { return placedPosition; }
    const std::map<unsigned, KS50::TVec2>& GetElementPositions() const { return elementPositions; }
    bool KnowsPlacedPosition() const { return placedPosition.x > kUnknown && placedPosition.y > kUnknown; }

private:
    static constexpr float kUnknown = -999.0f;

    static bool IsSpot(unsigned stateNumber) {
        return stateNumber >= LogicalItemStates::kRepickable && stateNumber <= kLastRepickableState;
    }
    void ReadElement(KS50::TLuaTable& element);
    void LearnPlacedPosition();
    void MoveToPlacedPosition(unsigned stateNumber);
    // Picks the element lying on a wrong spot up again.
    void PickUpElement();

    KS50::str correctPlace;
    KS50::TVec2 placedPosition;
    std::map<unsigned, KS50::TVec2> elementPositions;
    bool placable = false;
};

}  // namespace lantern_works
