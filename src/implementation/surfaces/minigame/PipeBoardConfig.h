#pragma once
// The pipes board's table "pipes": where the board lies, its size, where the
// flow comes in and goes out, how many filler pieces it gets and the
// cumulative thresholds that choose the kind of each new piece.

#include <cstdint>

#include "core/foundation/str.h"
#include "implementation/surfaces/minigame/PipePiece.h"

namespace KS50 {
class TLuaTable;
}

namespace lantern_works {

struct PipeBoardConfig {
    // Absent positions, sides and sizes read as this, which no board accepts.
    static constexpr uint32_t kUnset = 800;

    PipeGeometry geometry;
    PipeCell inputCell;
    uint32_t inputSide = kUnset;
    // May lie just off the grid: the path ends when it reaches the cell.
    PipeCell outputCell;
    // Kept, not used by the trace.
    uint32_t outputSide = kUnset;
    uint32_t difficulty = 0;
    // By kind 0 .. 5; a draw at or above the last makes a straight piece.
    float thresholds[6] = {0.1f, 0.2f, 0.3f, 0.4f, 0.6f, 0.8f};
    KS50::str luaOnEnd;

    // Numbers are truncated, negative ones read as 0. Fatal, naming the key,
    // for a board that cannot be played (see Validate).
    static PipeBoardConfig Read(KS50::TLuaTable& pipes);
    // Fatal for a grid above 14 x 10 or with a side of 0, an input cell off
    // the grid, or an input or output side above 3.
    void Validate() const;
};

}  // namespace lantern_works
