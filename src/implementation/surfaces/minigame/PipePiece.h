#pragma once
// One piece of the pipes board: its kind, where it lies, the cells it covers
// and the two ends through which the flow may pass, which follow the quarter
// turns the player gives it. No pictures: the surface keeps those.

#include <array>
#include <cstdint>
#include <vector>

namespace lantern_works {

// Cells are signed so that a step off the left or top edge stays off the grid.
struct PipeCell {
    int32_t i = 0;
    int32_t j = 0;
    bool operator==(const PipeCell& other) const { return i == other.i && j == other.j; }
    bool operator!=(const PipeCell& other) const { return !(*this == other); }
};

// A cell and one of its sides: 0 top, 1 right, 2 bottom, 3 left (clockwise).
struct PipeEnd {
    PipeCell cell;
    uint32_t side = 0;
    bool operator==(const PipeEnd& other) const { return cell == other.cell && side == other.side; }
};

// Where the board lies on the screen and how many cells it has. Each board
// keeps its own: two boards alive at once must not share it.
struct PipeGeometry {
    static constexpr int32_t kCellSize = 48;
    static constexpr uint32_t kMaxWidth = 14;
    static constexpr uint32_t kMaxHeight = 10;

    uint32_t startX = 0;
    uint32_t startY = 0;
    uint32_t width = 0;
    uint32_t height = 0;

    bool IsOnGrid(const PipeCell& cell) const {
        return cell.i >= 0 && cell.j >= 0 && uint32_t(cell.i) < width && uint32_t(cell.j) < height;
    }
    // The pixel a cell's picture is centred on.
    int32_t CellX(int32_t i) const { return int32_t(startX) + kCellSize * i; }
    int32_t CellY(int32_t j) const { return int32_t(startY) + kCellSize * j; }
};

// The cell beyond the side; a side above 3 is fatal.
PipeCell StepThrough(const PipeCell& cell, uint32_t side);
// The side the flow arrives through after leaving through side.
inline uint32_t OppositeSide(uint32_t side) { return (side + 2) % 4; }

class PipePiece {
public:
    enum Kind : uint32_t {
        kBigJCorner = 0,
        kBigLCorner = 1,
        kZCurve = 2,
        kSCurve = 3,
        kSmallJCorner = 4,
        kSmallLCorner = 5,
        kStraight = 6,
        kKindCount = 7,
    };

    // A kind above 6 is fatal. It lies at (512, 512) until placed.
    PipePiece(uint32_t kind, const PipeGeometry& geometry);

    uint32_t GetKind() const { return kind; }
    bool IsBig() const { return kind <= kSCurve; }
    // The rotation at which the entry side is 0.
    uint32_t GetBaseRotation() const;
    // How many picture variants the kind has (0: one, unnumbered).
    uint32_t GetVariantCount() const;
    // The template word of the kind's pictures.
    const char* GetTemplateWord() const;

    int32_t GetX() const { return x; }
    int32_t GetY() const { return y; }
    void SetPosition(int32_t px, int32_t py);
    // Top-left, top-right, bottom-right, bottom-left around the position
    // (which a two-by-two piece has at the common corner of its cells).
    const std::array<PipeCell, 4>& GetSquares() const { return squares; }
    // The cells the piece takes on the grid.
    std::vector<PipeCell> GetCells() const;

    // The exit follows from the entry; a two-by-two piece's entry cell must
    // be one of its squares.
    void SetEntry(const PipeCell& cell, uint32_t side);
    const PipeEnd& GetEntry() const { return entry; }
    const PipeEnd& GetExit() const { return exit; }

    // One rotation higher is a quarter turn clockwise; the ends turn with it.
    void SetRotation(uint32_t rotation);
    uint32_t GetRotation() const { return rotation; }
    // Turns a quarter clockwise.
    void Turn() { SetRotation((rotation + 1) % 4); }
    // The rotation that shows the piece as the path needs it.
    void SetRotationFromEntry() { SetRotation((GetBaseRotation() + entry.side) % 4); }
    uint32_t GetSolvedRotation() const { return solvedRotation; }
    void SetSolvedRotation(uint32_t value) { solvedRotation = value; }

    // Which numbered picture of its template it shows (1 .. variants; 0 when
    // the template has none).
    uint32_t GetVariant() const { return variant; }
    void SetVariant(uint32_t value) { variant = value; }

private:
    // The index of the cell among the squares; fatal when it is not one.
    uint32_t SquareIndex(const PipeCell& cell) const;
    void ComputeSquares();

    const PipeGeometry& geometry;
    uint32_t kind;
    int32_t x = 512;
    int32_t y = 512;
    std::array<PipeCell, 4> squares;
    PipeEnd entry;
    PipeEnd exit;
    uint32_t rotation = 0;
    uint32_t solvedRotation = 0;
    uint32_t variant = 0;
};

}  // namespace lantern_works
