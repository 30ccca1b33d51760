/*
 * Keeps a piece's covered cells and its two flow ends in step with its position and rotation.
 * SetPosition derives the squares, SetEntry derives the exit from the entry, and SetRotation works
 * out the turned entry and passes it to SetEntry. For a two-by-two piece the order is position,
 * entry, then rotation, because the later steps look the entry cell up among the squares.
 */
#include "implementation/surfaces/minigame/PipePiece.h"

#include <cmath>

#include "engine/core/Common.h"

namespace lantern_works {

namespace {

struct KindRow {
    uint32_t baseRotation;
    // Added to the entry side.
    uint32_t exitTurn;
    // 0 means the pictures are not numbered.
    uint32_t variants;
    const char* word;
};

// By kind: the two big corners, the two curves, the two small corners and
// the straight piece.
const KindRow kKinds[PipePiece::kKindCount] = {
    {3, 3, 2, "bigcorner"}, {0, 1, 2, "bigcorner"}, {1, 2, 0, "scurve1"},  {0, 2, 0, "scurve2"},
    {3, 3, 4, "corner"},    {0, 1, 4, "corner"},    {1, 2, 6, "straight"},
};

}  // namespace

PipeCell StepThrough(const PipeCell& cell, uint32_t side) {
    switch (side) {
        case 0:
            return PipeCell{cell.i, cell.j - 1};
        case 1:
            return PipeCell{cell.i + 1, cell.j};
        case 2:
            return PipeCell{cell.i, cell.j + 1};
        case 3:
            return PipeCell{cell.i - 1, cell.j};
        default:
            RaiseFatalError("Unknown direction");
    }
}

PipePiece::PipePiece(uint32_t kindValue, const PipeGeometry& geometryValue)
    : geometry(geometryValue), kind(kindValue) {
    // The kind indexes the table unchecked everywhere else, so it is refused here.
    if (kind >= kKindCount) RaiseFatalError("Unknown pipe piece");
    ComputeSquares();
}

uint32_t PipePiece::GetBaseRotation() const { return kKinds[kind].baseRotation; }
uint32_t PipePiece::GetVariantCount() const { return kKinds[kind].variants; }
const char* PipePiece::GetTemplateWord() const { return kKinds[kind].word; }

void PipePiece::SetPosition(int32_t px, int32_t py) {
    x = px;
    y = py;
    ComputeSquares();
}

void PipePiece::ComputeSquares() {
    const float u = float(x - int32_t(geometry.startX)) / PipeGeometry::kCellSize;
    const float v = float(y - int32_t(geometry.startY)) / PipeGeometry::kCellSize;
    // A big piece lies half a cell off the centres: at 120 pixels from the start, 120 / 48 = 2.5
    // gives columns 2 and 3. A small piece on a centre gives whole numbers, and its four squares
    // coincide.
    const int32_t left = int32_t(std::floor(u)), right = int32_t(std::ceil(u));
    const int32_t top = int32_t(std::floor(v)), bottom = int32_t(std::ceil(v));
    squares = {PipeCell{left, top}, PipeCell{right, top}, PipeCell{right, bottom}, PipeCell{left, bottom}};
}

std::vector<PipeCell> PipePiece::GetCells() const {
    if (IsBig()) return std::vector<PipeCell>(squares.begin(), squares.end());
    return std::vector<PipeCell>(1, entry.cell);
}

uint32_t PipePiece::SquareIndex(const PipeCell& cell) const {
    for (uint32_t k = 0; k < 4; ++k)
        if (squares[k] == cell) return k;
    RaiseFatalError("Square not found");
}

void PipePiece::SetEntry(const PipeCell& cell, uint32_t side) {
    if (side > 3) RaiseFatalError("Unknown orientation");
    entry = PipeEnd{cell, side};
    exit.side = (side + kKinds[kind].exitTurn) % 4;
    // The squares run clockwise, so two further on is the diagonal one: a big J corner entered at
    // the top right (1) leaves from the bottom left (3).
    exit.cell = IsBig() ? squares[(SquareIndex(cell) + 2) % 4] : cell;
}

void PipePiece::SetRotation(uint32_t value) {
    if (value > 3) RaiseFatalError("Unknown orientation");
    rotation = value;
    // Undoes the base rotation to get the new entry side: for kind 0, whose base is 3, rotation 0
    // gives side 1.
    const uint32_t orientation = (value + 4 - GetBaseRotation()) % 4;
    PipeCell cell = entry.cell;
    // The entry cell moves round the squares by as many quarter turns as its side does. From
    // square 1 on side 0, a turn to side 1 gives (1 + 1 + 4 - 0) % 4 = 2, the bottom right. This
    // needs the old side, so it comes before SetEntry.
    if (IsBig()) cell = squares[(SquareIndex(cell) + orientation + 4 - entry.side) % 4];
    SetEntry(cell, orientation);
}

}  // namespace lantern_works
