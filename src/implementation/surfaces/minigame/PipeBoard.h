#pragma once
// The rules of the pipes board: a random pipe path from the input cell to
// the output cell, found by a depth-first search that never retries a
// rejected piece; filler pieces on the free cells; random rotations; and the
// trace that follows the flow from the input through the turned pieces. The
// surface draws the pieces and listens for them to come and go.

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/foundation/TMersenneTwister.h"
#include "implementation/surfaces/minigame/PipeBoardConfig.h"
#include "implementation/surfaces/minigame/PipePiece.h"

namespace lantern_works {

class PipeBoard {
public:
    // What the pictures of the pieces follow. Nothing by default.
    class Listener {
    public:
        virtual ~Listener() = default;
        // A new piece at its rotation, just before it joins the board.
        virtual void OnPieceCreated(PipePiece& /*piece*/) {}
        // The piece was set to a rotation at once, without turning.
        virtual void OnPieceRotationSet(PipePiece& /*piece*/) {}
        // The piece is about to go.
        virtual void OnPieceDeleted(PipePiece& /*piece*/) {}
    };

    // Draws from the generator, which the caller seeds and keeps. The
    // configuration is taken as it is; Read validates tables.
    PipeBoard(const PipeBoardConfig& config, KS50::TMersenneTwister& generator, Listener* listener = nullptr);
    // Deletes the pieces without telling the listener.
    ~PipeBoard();
    PipeBoard(const PipeBoard&) = delete;
    PipeBoard& operator=(const PipeBoard&) = delete;

    // Forgets the board, then builds the path, shows its pieces turned at
    // random and places the fillers. No path at all is fatal.
    void Build();
    // Deletes every piece (telling the listener) and the rejected pool.
    void Clear();

    // Follows the flow from the input; true when it reaches the output cell.
    // The pieces it passed, up to a break, are the traced path.
    bool Trace();
    const std::vector<PipePiece*>& GetTracedPath() const { return traced; }

    // Every path piece to its solved rotation.
    void Solve();
    // Every piece to a new random rotation.
    void Scramble();
    // A rotation drawn from a generator seeded anew; it may be the solved one.
    void RandomRotation(PipePiece& piece);

    // Puts a piece of the kind at the position with its entry, turned to
    // show that entry, over the cells it covers (the fillers' way).
    PipePiece* PlacePiece(uint32_t kind, int32_t x, int32_t y, const PipeCell& entry, uint32_t side);

    // Every piece on the board, in the order made.
    const std::vector<PipePiece*>& GetPieces() const { return pieces; }
    // The path pieces, from the input to the output.
    const std::vector<PipePiece*>& GetPath() const { return path; }
    size_t GetRejectedCount() const { return rejected.size(); }
    // Null for an empty cell and off the grid.
    PipePiece* At(const PipeCell& cell) const;
    const PipeBoardConfig& GetConfig() const { return config; }
    const PipeGeometry& GetGeometry() const { return config.geometry; }

private:
    void BuildPath();
    // One piece at the cursor; false when none fits.
    bool PlaceNext();
    void ShowPath();
    void PlaceFillers();
    bool IsFree(const PipeCell& cell) const { return config.geometry.IsOnGrid(cell) && !At(cell); }
    void Occupy(PipePiece& piece, PipePiece* value);
    PipePiece* Make(uint32_t kind);
    // Draws the picture variant, sets the rotation from the entry and puts
    // the piece on the board.
    void Show(PipePiece& piece);
    double DrawUnit() { return generator.NextUInt32() / 4294967296.0; }

    PipeBoardConfig config;
    KS50::TMersenneTwister& generator;
    Listener* listener;
    std::list<std::unique_ptr<PipePiece>> store;
    std::array<PipePiece*, PipeGeometry::kMaxWidth * PipeGeometry::kMaxHeight> grid{};
    std::vector<PipePiece*> pieces;
    std::vector<PipePiece*> path;
    std::vector<PipePiece*> rejected;
    std::vector<PipePiece*> traced;
    PipeEnd cursor;
};

}  // namespace lantern_works
