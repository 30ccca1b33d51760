/*
 * Builds a solvable pipe board and follows the flow through it. Build lays a chain of pieces from
 * the input cell, backing out of dead ends, then records each chain piece's solving rotation,
 * turns it at random and puts fillers on free cells. The store owns the pieces, while the grid and
 * the other lists hold bare pointers into it, so all must be emptied together. Turning a piece
 * moves its ends but not the cells it covers, so the grid stays valid and Trace can look up the
 * piece under the flow at each step.
 */
#include "implementation/surfaces/minigame/PipeBoard.h"

#include <algorithm>

#include "engine/core/Common.h"
#include "engine/core/Random.h"

namespace lantern_works {

namespace {

// R_d: a vector given for a flow entering through the top, turned for the
// entry side.
PipeCell TurnBySide(uint32_t side, int32_t a, int32_t b) {
    // Screen y grows downward, so each side is one more clockwise quarter turn. Straight on from
    // the top is (0, 1); for side 1 it becomes (-1, 0), since a flow entering at the right runs
    // left.
    switch (side) {
        case 0:
            return PipeCell{a, b};
        case 1:
            return PipeCell{-b, a};
        case 2:
            return PipeCell{-a, -b};
        case 3:
            return PipeCell{b, -a};
        default:
            RaiseFatalError("Unknown orientation");
    }
}

// By kind: where the cursor goes from the entry cell, and the turn of its
// side.
struct Advance {
    // In cells, for a flow entering through the top.
    int32_t a, b;
    uint32_t turn;
};
// The big J corner, entered at its top-right cell, leaves leftward from its bottom-left one. The
// next cell is thus (-2, 1) away and is entered through its right side, a turn of 1.
const Advance kAdvance[PipePiece::kKindCount] = {{-2, 1, 1}, {2, 1, 3}, {-1, 2, 0}, {1, 2, 0},
                                                 {-1, 0, 1}, {1, 0, 3}, {0, 1, 0}};

}  // namespace

// The configuration is copied and the pieces refer to the copy's geometry; the generator and the
// listener are only referred to and must outlive their use here.
PipeBoard::PipeBoard(const PipeBoardConfig& configValue, KS50::TMersenneTwister& generatorValue,
                     Listener* listenerValue)
    : config(configValue), generator(generatorValue), listener(listenerValue) {}

PipeBoard::~PipeBoard() = default;

PipePiece* PipeBoard::At(const PipeCell& cell) const {
    if (!config.geometry.IsOnGrid(cell)) return nullptr;
    // Rows are kMaxWidth apart whatever the board's own width: cell (3, 2) is at 2 * 14 + 3 = 31.
    return grid[size_t(cell.j) * PipeGeometry::kMaxWidth + size_t(cell.i)];
}

// A small piece reports its entry cell and a big one its squares, so position and entry must be
// set before this is called.
void PipeBoard::Occupy(PipePiece& piece, PipePiece* value) {
    for (const PipeCell& cell : piece.GetCells())
        if (config.geometry.IsOnGrid(cell))
            grid[size_t(cell.j) * PipeGeometry::kMaxWidth + size_t(cell.i)] = value;
}

PipePiece* PipeBoard::Make(uint32_t kind) {
    store.push_back(std::unique_ptr<PipePiece>(new PipePiece(kind, config.geometry)));
    return store.back().get();
}

void PipeBoard::Clear() {
    traced.clear();
    // The listener hears of each shown piece while it still exists; freeing the store first would
    // hand it dangling references. Rejected pieces were never shown, so they go without a call.
    if (listener)
        for (PipePiece* piece : pieces) listener->OnPieceDeleted(*piece);
    pieces.clear();
    path.clear();
    rejected.clear();
    store.clear();
    grid.fill(nullptr);
}

void PipeBoard::Build() {
    Clear();
    BuildPath();
    ShowPath();
    PlaceFillers();
}

void PipeBoard::BuildPath() {
    cursor = PipeEnd{config.inputCell, config.inputSide};
    for (;;) {
        if (PlaceNext()) {
            // Tested before the next placement because the output cell may lie off the grid, where
            // no piece could be placed.
            if (cursor.cell == config.outputCell) return;
            continue;
        }
        if (path.empty()) RaiseFatalError("No pipe path from the input to the output");
        PipePiece* last = path.back();
        path.pop_back();
        // A dead end takes back the last piece and resumes from its entry. The piece stays in the
        // rejected pool for the rest of the build, so the same placement cannot come up again and
        // the search must end.
        rejected.push_back(last);
        cursor = last->GetEntry();
        Occupy(*last, nullptr);
    }
}

bool PipeBoard::PlaceNext() {
    const PipeCell c = cursor.cell;
    const uint32_t d = cursor.side;
    if (!IsFree(c)) return false;

    const double r = DrawUnit();
    uint32_t kind = PipePiece::kStraight;
    // The first threshold above the draw wins: with the defaults, 0.35 passes 0.1, 0.2 and 0.3 and
    // picks kind 3, while 0.9 passes all six and leaves the straight piece.
    for (uint32_t k = 0; k < 6; ++k) {
        if (double(config.thresholds[k]) > r) {
            kind = k;
            break;
        }
    }
    bool tried[PipePiece::kKindCount] = {};
    for (;;) {
        // A kind that does not fit or was rejected gives way to the next one, wrapping from 6 to
        // 0, until all seven have been tried.
        if (std::all_of(std::begin(tried), std::end(tried), [](bool t) { return t; })) return false;
        while (tried[kind]) kind = (kind + 1) % PipePiece::kKindCount;

        PipePiece candidate(kind, config.geometry);
        int32_t x = config.geometry.CellX(c.i), y = config.geometry.CellY(c.j);
        if (candidate.IsBig()) {
            const bool leftward = kind == PipePiece::kBigJCorner || kind == PipePiece::kZCurve;
            // A big piece is positioned on the corner its four cells share, half a cell (24
            // pixels) from the entry cell's centre on each axis. The J corner and the Z curve
            // extend to the other side of the flow than the L corner and the S curve.
            const PipeCell corner = TurnBySide(d, leftward ? -24 : 24, 24);
            x += corner.i;
            y += corner.j;
            candidate.SetPosition(x, y);
            bool fits = true;
            for (const PipeCell& square : candidate.GetSquares()) fits = fits && IsFree(square);
            if (!fits) {
                tried[kind] = true;
                continue;
            }
        } else {
            candidate.SetPosition(x, y);
        }
        // Kind, entry side and position together identify a placement; for a big piece they also
        // fix the entry cell.
        const bool wasRejected = std::any_of(rejected.begin(), rejected.end(), [&](const PipePiece* piece) {
            return piece->GetKind() == kind && piece->GetEntry().side == d && piece->GetX() == x &&
                   piece->GetY() == y;
        });
        if (wasRejected) {
            tried[kind] = true;
            continue;
        }

        PipePiece* piece = Make(kind);
        piece->SetPosition(x, y);
        piece->SetEntry(c, d);
        Occupy(*piece, piece);
        path.push_back(piece);
        const PipeCell step = TurnBySide(d, kAdvance[kind].a, kAdvance[kind].b);
        cursor = PipeEnd{PipeCell{c.i + step.i, c.j + step.j}, (d + kAdvance[kind].turn) % 4};
        return true;
    }
}

void PipeBoard::Show(PipePiece& piece) {
    const uint32_t variants = piece.GetVariantCount();
    if (variants > 0) piece.SetVariant(uint32_t(generator.NextReal53() * variants) + 1);
    piece.SetRotationFromEntry();
    if (listener) listener->OnPieceCreated(piece);
    pieces.push_back(&piece);
}

PipePiece* PipeBoard::PlacePiece(uint32_t kind, int32_t x, int32_t y, const PipeCell& entry, uint32_t side) {
    PipePiece* piece = Make(kind);
    piece->SetPosition(x, y);
    piece->SetEntry(entry, side);
    Occupy(*piece, piece);
    Show(*piece);
    return piece;
}

void PipeBoard::ShowPath() {
    for (PipePiece* piece : path) {
        Show(*piece);
        // The rotation must be saved before the random turn overwrites it, since Solve has no
        // other record of it.
        piece->SetSolvedRotation(piece->GetRotation());
        RandomRotation(*piece);
    }
}

void PipeBoard::PlaceFillers() {
    const PipeGeometry& g = config.geometry;
    const float* t = config.thresholds;
    uint32_t budget = config.difficulty;
    for (int32_t j = 0; j < int32_t(g.height); ++j) {
        for (int32_t i = 0; i < int32_t(g.width); ++i) {
            // Drawn before the cell is examined, so occupied cells use up a number too.
            const uint32_t draw = generator.NextUInt32();
            const PipeCell cell{i, j};
            if (At(cell)) continue;
            // Each filler costs one unit of difficulty whatever its size, and the scan runs row by
            // row, so a small budget fills the top rows first.
            if (budget == 0) return;
            --budget;
            const double x = draw / 4294967296.0;
            const bool roomForBig = i < int32_t(g.width) - 1 && j < int32_t(g.height) - 1 &&
                                    IsFree(PipeCell{i + 1, j}) && IsFree(PipeCell{i, j + 1}) &&
                                    IsFree(PipeCell{i + 1, j + 1});
            if (roomForBig && x < t[PipePiece::kSCurve]) {
                const uint32_t kind = x < t[0] ? 0u : x < t[1] ? 1u : x < t[2] ? 2u : 3u;
                const bool fromRight = kind == PipePiece::kBigJCorner || kind == PipePiece::kZCurve;
                PlacePiece(kind, g.CellX(i) + 24, g.CellY(j) + 24, fromRight ? PipeCell{i + 1, j} : cell, 0);
                continue;
            }
            // A draw meant for a big piece also lands here when there is no room: 0.05 becomes
            // kind 4.
            const uint32_t kind = x < t[4] ? 4u : x < t[5] ? 5u : 6u;
            RandomRotation(
                *PlacePiece(kind, g.CellX(i), g.CellY(j), cell, uint32_t(generator.NextReal53() * 4)));
        }
    }
}

void PipeBoard::RandomRotation(PipePiece& piece) {
    // The rotation comes from a local generator, not from the board's own.
    KS50::TMersenneTwister fresh;
    fresh.Seed(NextSeed());
    piece.SetRotation(uint32_t(fresh.NextReal53() * 4));
    if (listener) listener->OnPieceRotationSet(piece);
}

void PipeBoard::Solve() {
    // Fillers are left as they are; they have no solved rotation recorded.
    for (PipePiece* piece : path) {
        piece->SetRotation(piece->GetSolvedRotation());
        if (listener) listener->OnPieceRotationSet(*piece);
    }
}

void PipeBoard::Scramble() {
    for (PipePiece* piece : pieces) RandomRotation(*piece);
}

bool PipeBoard::Trace() {
    traced.clear();
    PipeCell cell = config.inputCell;
    uint32_t side = config.inputSide;
    // Reaching the output cell is enough, whichever side the flow arrives through.
    while (cell != config.outputCell) {
        PipePiece* piece = At(cell);
        if (!piece) return false;
        // Turned pieces may lead the flow back into the path: that is a break.
        if (std::find(traced.begin(), traced.end(), piece) != traced.end()) return false;
        const PipeEnd arrival{cell, side};
        PipeEnd leave;
        // A piece carries the flow either way, so arriving at its exit leads out through its
        // entry.
        if (arrival == piece->GetEntry())
            leave = piece->GetExit();
        else if (arrival == piece->GetExit())
            leave = piece->GetEntry();
        else
            return false;
        // Leaving cell (3, 2) through side 1 arrives in cell (4, 2) through side 3.
        cell = StepThrough(leave.cell, leave.side);
        side = OppositeSide(leave.side);
        traced.push_back(piece);
    }
    return true;
}

}  // namespace lantern_works
