#pragma once
// The atom board's measures, apart from any picture. Board values: 0 no
// cell, 1 empty floor, n >= 2 floor holding an atom of type n - 2.
// Directions: 0 up, 1 right, 2 down, 3 left.

#include <array>
#include <cstdint>

#include "core/foundation/TVector.h"
#include "core/foundation/str.h"
#include "implementation/surfaces/minigame/BoardGrid.h"

namespace lantern_works {

class AtomRules {
public:
    struct Cell {
        int32_t row = -1;
        int32_t column = -1;
        bool IsNone() const { return row < 0; }
        bool operator==(const Cell& other) const { return row == other.row && column == other.column; }
    };

    enum Side : uint32_t { kOpenTop = 4, kOpenBottom = 128, kOpenLeft = 16, kOpenRight = 32 };

    // A drag shorter than this on both axes pushes nothing (half a cell).
    static constexpr float kDragThreshold = 26;
    static constexpr uint32_t kStepMs = 100;

    // The open sides of a cell: a board edge or a neighbour without cell.
    static uint32_t ShadowMask(const BoardGrid::Cells& board, int32_t row, int32_t column);
    static Cell Neighbour(const Cell& cell, uint32_t direction);
    // Where an atom pushed in the direction stops: the first step is always
    // taken, then it goes on over empty floor.
    static Cell SlideDestination(const BoardGrid::Cells& board, const Cell& from, uint32_t direction);
    // (|rows| + |columns| + 1) x 100 ms.
    static uint32_t SlideDurationMs(const Cell& from, const Cell& to);
    // Per direction, the empty floor cell next to the atom an arrow points
    // at; none where there is no such cell.
    static std::array<Cell, 4> ArrowTargets(const BoardGrid::Cells& board, const Cell& atom);
    // The step (rows, columns) a drag asks for, delta being the selection
    // marker minus the pointer; both 0 for a short drag. A diagonal step is
    // possible, which no arrow answers.
    static void DragStep(const KS50::TVec2& delta, int32_t& rows, int32_t& columns);
    // True when at least one cell holds the pattern's first value and the
    // pattern fits from each such cell; 0 and 1 in the pattern match any
    // value.
    static bool PatternFound(const BoardGrid::Cells& board, const BoardGrid::Cells& pattern);
    // "assemble<type>" in the set's name with no digit after the number.
    static bool IsAtomSetOf(const KS50::str& name, uint32_t type);
};

}  // namespace lantern_works
