#pragma once
// The atom board: atoms lie on floor cells; the player selects one and
// pushes it by an arrow or a drag, and it slides to the next wall, atom or
// edge. Forming the finishing pattern plays an effect and leads to the map.
// The rules live in AtomRules; there are no rewards, no time-out reaction,
// and a skip only finishes the guide entries.

#include <array>
#include <vector>

#include "core/foundation/TVector.h"
#include "implementation/MiniGameSurface.h"
#include "implementation/surfaces/minigame/AtomRules.h"

namespace lantern_works {

class VisualItemSet;

class AtomSlidingSurface : public MiniGameSurface {
public:
    explicit AtomSlidingSurface(const KS50::str& surfaceRoot);

    bool IsKindOf(int32_t kind) const override;
    void Initialize() override;
    void Activate() override;
    void Update() override;
    void OnMouseDown(const KS50::TPoint& point, bool& handled) override;
    void OnMouseMove(const KS50::TPoint& point, bool& handled) override;
    void OnMouseUp(const KS50::TPoint& point, bool& handled) override;
    void OnMouseLeave() override;
    // The finishing pattern; a skip only answers true.
    bool CheckAndFinish(bool skipped) override;

    // What a press on the cell does (the press's own hit needs the cell
    // pictures' pixels): select its atom, or push the selected one there.
    void PressCell(int32_t row, int32_t column);
    // Selects the atom at the cell, or nothing for a row of -1.
    void Select(int32_t row, int32_t column);

    const BoardGrid::Cells& GetBoard() const { return board; }
    AtomRules::Cell GetSelection() const { return selection; }
    VisualItemSet* GetAtomAt(int32_t row, int32_t column) const { return atoms[row][column]; }
    VisualItemSet* GetArrow(uint32_t direction) const { return arrows[direction].set; }
    AtomRules::Cell GetArrowTarget(uint32_t direction) const { return arrows[direction].target; }
    KS50::TVec2 GetCellCentre(int32_t row, int32_t column) const;
    bool IsMoving() const { return moving != nullptr; }
    // The shadow drawn for the cell; null for none.
    VisualItemSet* GetShadow(int32_t row, int32_t column) const { return shadows[row][column].set; }

private:
    struct Arrow {
        VisualItemSet* set = nullptr;
        AtomRules::Cell target;
    };
    struct Shadow {
        VisualItemSet* set = nullptr;
        KS50::TVec2 centre;
    };

    void BuildBoard();
    VisualItemSet* CellSet(int32_t row, int32_t column, bool required) const;
    VisualItemSet* AtomSetOf(uint32_t type) const;
    void ShowArrow(uint32_t direction, const AtomRules::Cell& target);
    void HideArrow(uint32_t direction);
    // Pushes the selected atom in the direction.
    void Move(uint32_t direction);
    void FinishMove();
    void DrawShadows();
    // The arrow pointing at the cell, or -1.
    int32_t ArrowAt(const AtomRules::Cell& cell) const;

    BoardGrid::Cells board;
    BoardGrid::Cells pattern;
    std::vector<std::vector<VisualItemSet*>> atoms;
    std::vector<std::vector<Shadow>> shadows;
    std::array<Arrow, 4> arrows;
    VisualItemSet* preselect = nullptr;
    VisualItemSet* overshade = nullptr;
    AtomRules::Cell selection;
    VisualItemSet* moving = nullptr;
    AtomRules::Cell destination;
    KS50::TVec2 displacement;
    bool pressed = false;
};

}  // namespace lantern_works
