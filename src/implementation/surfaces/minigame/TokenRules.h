#pragma once
// The token board's measures, apart from any picture: which kind each cell
// is given, how far a dragged kind opens into its cells' shape, where a
// token may go and when a dropped token lies on its cell.

#include <cstdint>
#include <vector>

#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/TVector.h"
#include "implementation/surfaces/minigame/BoardGrid.h"

namespace lantern_works {

class TokenRules {
public:
    struct Cell {
        uint32_t row;
        uint32_t column;
        bool operator==(const Cell& other) const { return row == other.row && column == other.column; }
    };

    struct Assignment {
        // Each covered cell holds its kind + 2; 0 stays no cell.
        BoardGrid::Cells cells;
        // Per kind, its cells in board order (instance i belongs to cell i).
        std::vector<std::vector<Cell>> targets;
        // A kind that received no cell has nothing to place: it is
        // satisfied from the start, or the board could never be won.
        std::vector<bool> satisfied;
    };

    struct Margins {
        float left = 320;
        float right = 924;
        float top = 44;
        float bottom = 570;
    };

    // Moves at this height and below do not drag.
    static constexpr int32_t kNoDragFromY = 590;
    static constexpr float kClampRight = 1034;
    static constexpr float kClampBottom = 624;
    // How close (on each axis, truncated) a token must lie to its cell.
    static constexpr int32_t kPlaceDistance = 40;

    // Every non-zero cell goes to one of kinds kinds, drawn until the kind
    // has fewer than count / kinds + 1 cells.
    static Assignment Assign(const BoardGrid::Cells& board, uint32_t kinds,
                             KS50::TMersenneTwister& generator);
    // 0 at the token column, 1 past the left margin, closing again toward
    // the right edge and toward the top and the bottom.
    static float SpreadFactor(const KS50::TVec2& point, const KS50::TVec2& home, const Margins& margins);
    // True when the centre lay outside the screen's range and was moved in.
    static bool Clamp(KS50::TVec2& centre);
    static bool IsPlaced(const KS50::TVec2& centre, const KS50::TVec2& target);
    // The board cell (index into cells) a token lies on, by the same measure
    // as IsPlaced: its own cell when it lies on that, else the nearest one,
    // the first in the list on a tie; -1 when it lies on none.
    static int32_t CellUnder(const KS50::TVec2& centre, const KS50::TVec2& own,
                             const std::vector<KS50::TVec2>& cells);
    // A dropped kind may lie where it was let go only when each of its tokens
    // lies on a cell (under, -1 for none) that no other token of it and none
    // of the other kinds' tokens (taken) lie on.
    static bool CanLie(const std::vector<int32_t>& under, const std::vector<int32_t>& taken);
};

}  // namespace lantern_works
