#pragma once
// The jewel board's rules without pictures: the grid of cell states and the
// jewel types, with the definition code, the shading masks, the match
// finder, the swap test, what a matched group does to each of its cells and
// the scoring of a pass. The board surface keeps its item sets beside this
// grid and turns the outcomes into clones, animations, sounds and queued
// statements. The fall, the fill slots, the weighted pick and the hint scan
// are functions of this grid too.

#include <cstdint>
#include <vector>

#include "core/foundation/TVector.h"

namespace KS50 {
class TMersenneTwister;
}

namespace lantern_works {

// One cell's state. A playable cell has a kind of 2 or more.
struct JewelCell {
    uint32_t kind = 2;
    uint32_t storedKind = 2;
    bool iced = false;
    bool hadIce = false;
    bool buried = false;
    bool hadRock = false;
    bool specialMark = false;
    bool gold = false;
    // The jewel's type; kNoJewel when the cell holds none.
    uint32_t jewel = 10000;
};

// What the rules read of a jewel type.
struct JewelKind {
    uint32_t power = 0;
    float weight = 1.0f;
    uint32_t limit = 10000;
    // Jewels of the type now on the board.
    uint32_t count = 0;
    // Milliseconds a time jewel adds.
    uint32_t bonus = 0;
};

// A zero-based (row, column) pair; (-1, -1) is none.
struct BoardCell {
    int32_t row = -1;
    int32_t column = -1;
    bool IsSet() const { return row >= 0; }
    bool operator==(const BoardCell& other) const { return row == other.row && column == other.column; }
    bool operator!=(const BoardCell& other) const { return !(*this == other); }
};

// What a matched group did to one of its cells (JewelRules::ProcessGroup).
struct CellOutcome {
    enum Action {
        // The cover broke; the jewel stays.
        kBreakCover,
        // The jewel exploded and is gone.
        kExplode,
        // A white pearl over a gap exploded and filled the gap below.
        kFillGapBelow,
    };
    BoardCell cell;
    Action action = kExplode;
    // The exploded jewel's type (kExplode, kFillGapBelow).
    uint32_t type = 10000;
    // kBreakCover: which covers there were.
    bool iced = false;
    bool buried = false;
    // kExplode: the pearl dug its own cell into a gap.
    bool madeGap = false;
    // kExplode: the beetle leaves the board.
    bool beetleLeaves = false;
    bool scored = false;
};

// A jewel falling from one cell to another; first is the column's first.
struct JewelFall {
    BoardCell from;
    BoardCell to;
    bool first = false;
};

// One reserved cell of a column's refill and when its jewel comes.
struct FillStep {
    BoardCell cell;
    uint32_t delay = 0;
    bool first = false;
};

// A possible move: the first cell's jewel goes to the second cell.
struct HintMove {
    BoardCell first;
    BoardCell second;
};

// A block of cells, first and last row and column included; empty when a
// last is below its first.
struct CellRect {
    int32_t top = 0;
    int32_t left = 0;
    int32_t bottom = -1;
    int32_t right = -1;
};

// One scored cell of a pass.
struct CellScore {
    BoardCell cell;
    int32_t points = 0;
    // False when the cell was gold already.
    bool turnedGold = false;
};

class JewelRules {
public:
    enum Power : uint32_t {
        kPlain = 0,
        kGold = 1,
        kTime = 2,
        kFire = 3,
        kBlackPearl = 4,
        kWhitePearl = 5,
        kBeetle = 6,
    };
    // Sound events besides the powers.
    enum Event : int32_t { kBeetleFell = 1001, kBlackPearlUsed = 1002, kWhitePearlUsed = 1003 };
    static const uint32_t kNoJewel = 10000;
    typedef std::vector<BoardCell> CellList;

    // Decodes a definition value into the cell's kind and covers: below 10
    // the kind, 10 to 19 iced, 20 to 29 buried, 100 to 129 the same with the
    // special mark. Fatal "Board piece value too high %i !" otherwise.
    static uint32_t Decode(uint32_t value, JewelCell& cell);
    // Decodes and stores the result as kind and stored kind.
    static void SetValue(uint32_t value, JewelCell& cell);
    static bool IsEmptySlot(const JewelCell& cell) {
        return cell.jewel == kNoJewel && cell.kind > 1 && cell.kind != 4;
    }
    static bool HoldsType(const JewelCell& cell, uint32_t type) {
        return cell.kind > 1 && cell.jewel != kNoJewel && cell.jewel == type;
    }
    // 50 for a kind-2 cell that is not gold yet.
    static int32_t GoldPoints(const JewelCell& cell) { return cell.kind == 2 && !cell.gold ? 50 : 0; }

    // The grid: every row is indexed with the first row's length.
    std::vector<std::vector<JewelCell>> cells;
    std::vector<JewelKind> types;
    bool hasCovers = false;
    int32_t icedCount = 0;
    // The cells the match finder collected, in order.
    CellList group;
    // Cells waiting to be scored and turned gold.
    CellList scored;
    // Cells whose mark moves with their jewel.
    CellList marked;
    BoardCell swapOrigin;
    bool beetleLeft = false;
    int32_t combo = 1;
    // The pending sound event: 0, a power, or an Event.
    int32_t soundEvent = 0;

    int32_t Rows() const { return int32_t(cells.size()); }
    int32_t Columns() const { return cells.empty() ? 0 : int32_t(cells[0].size()); }
    bool OnBoard(int32_t row, int32_t column) const {
        return row >= 0 && column >= 0 && row < Rows() && column < Columns();
    }
    JewelCell& At(const BoardCell& cell) { return cells[cell.row][cell.column]; }
    const JewelCell& At(const BoardCell& cell) const { return cells[cell.row][cell.column]; }
    JewelCell& At(int32_t row, int32_t column) { return cells[row][column]; }
    const JewelCell& At(int32_t row, int32_t column) const { return cells[row][column]; }
    // The power of the cell's jewel; plain when it holds none.
    uint32_t PowerAt(const BoardCell& cell) const;
    bool IsPlayable(int32_t row, int32_t column) const {
        return OnBoard(row, column) && At(row, column).kind > 1;
    }
    bool IsLastRow(int32_t row) const { return row == Rows() - 1; }

    // The border bits of a playable cell (top 4, bottom 128, left 16, right
    // 32); a side is open at the board's edge and next to a cell below kind
    // 2. 0 for the others.
    uint32_t ShadingMask(int32_t row, int32_t column) const;

    // Exchanges two cells' jewels and their marks.
    void SwapJewels(const BoardCell& a, const BoardCell& b);
    // Removes the cell's mark: true when there was one.
    bool UnmarkCell(const BoardCell& cell);
    // The mark of from now stands on to.
    void MoveMark(const BoardCell& from, const BoardCell& to);

    // Lines and the powers' own groups through the cell; what it finds goes
    // into the group when collect is set.
    bool FindMatchesAt(int32_t row, int32_t column, bool collect, bool swapCheck);
    bool CollectFire(int32_t row, int32_t column, bool collect, bool swapCheck);
    bool CollectBeetle(int32_t row, int32_t column, bool collect);
    // Whether the collected group explodes; a group of fire at ice lowers the
    // iced count.
    bool IsResultGroup();
    // Collects the largest group on the board (the first of equal ones).
    bool FindLargestGroup();

    enum SwapAnswer {
        kNoSwap,
        // Not neighbours: the board selects the second cell instead.
        kSelectSecond,
        kSwap,
    };
    // Whether the two cells may swap; a full test sets the swap origin to the
    // cell whose group is larger (a on a tie) and leaves the jewels as they
    // were.
    SwapAnswer TrySwap(const BoardCell& a, const BoardCell& b, bool testOnly, bool freeSwap);

    // Consumes the group from its last cell back: breaks covers, removes
    // exploded jewels (lowering their type's count), digs and fills gaps,
    // queues scored cells and sets the sound event; clears the swap origin.
    std::vector<CellOutcome> ProcessGroup();

    // Scores the queued cells: base 1 under 3 cells, else the count less 2,
    // times the combo; each cell adds its gold points and turns gold. Clears
    // the queue and raises the combo up to 10. total gets the sum.
    std::vector<CellScore> ScorePass(int32_t& total);

    // The jewels that leave the board before a fall: on the last row or above
    // a cell below kind 2, except plain jewels, fire and beetles, and a white
    // pearl above a gap.
    CellList FindDropOuts() const;
    // One fall pass, columns from the last, rows from the bottom: each empty
    // slot takes the first jewel above it; gaps, outside cells and covers
    // stop the scan. Unless test only the jewels move in the grid.
    std::vector<JewelFall> Fall(bool testOnly);
    // The lowest empty slot from the top of the column before a jewel, a
    // reserved cell or (once a slot is found, unless passing gaps) a cell
    // below kind 2; -1 for none.
    int32_t FindFillSlot(int32_t column, bool passGaps) const;
    // Reserves the column's fill slots (kind 4) and answers when each gets
    // its jewel: from index x 30 + 60 ms in steps of 60 at the first fill,
    // else from index x 20 + 40 ms in steps of 40.
    std::vector<FillStep> QueueColumnFill(int32_t column, int32_t index, bool initial);
    // The weighted pick of a new jewel's type, never the last type, the
    // excluded one or a type at its limit; specials only when allowed and
    // while their power may come (fire while ice is left, black pearls
    // while fewer than white ones). Type 0 when every weight is 0.
    uint32_t PickRandomJewel(bool allowSpecials, int32_t excluded, int32_t lastType,
                             KS50::TMersenneTwister& random) const;
    // A plain type that makes no line at the cell with the pairs below, to
    // the right, above, to the left and on both sides; when the pairs
    // exclude every plain type, any plain type (logged).
    uint32_t PickUnmatchedType(int32_t row, int32_t column, KS50::TMersenneTwister& random) const;
    // A move the player can make, scanning every cell in one of four orders
    // the generator picks; none (both cells unset) on a dead board.
    HintMove FindAnyMove(KS50::TMersenneTwister& random, bool freeSwap);
    // The move from the cell: a swap with the neighbour below, above, right
    // or left that makes a group, else for an uncovered cell a step into an
    // empty slot right, below or above. The swap origin stays unset.
    HintMove FindMoveAt(int32_t row, int32_t column, bool freeSwap);

    // The bonuses' groups. Same type: every cell holding the type, rows
    // first (covered cells too: the group breaks rock and keeps ice).
    CellList SameTypeGroup(uint32_t type) const;
    // The clicked cell, then the cells of the pattern (mode 1, 2 or 3) that
    // are playable and hold a jewel.
    CellList PatternGroup(int32_t row, int32_t column, int32_t mode) const;
    // 1 to 2, 2 to 3, 3 (or anything else) to 1.
    static int32_t NextPatternMode(int32_t mode);
    // The row's playable cells holding a jewel; its empty slots go to
    // emptySlots.
    CellList RowGroup(int32_t row, CellList& emptySlots) const;
    enum SingleTileAction {
        // Ice, a gold empty slot or a reserved cell: the bonus stays armed.
        kTileStays,
        kTileTurnsGold,
        kTileExplodes,
    };
    SingleTileAction SingleTileOutcome(const BoardCell& cell) const;
    // The four quarters, the middle row and column left out.
    std::vector<CellRect> QuadrantRects() const;
    // The cells a mark may go to: playable, holding a jewel, uncovered and
    // unmarked, of kind 2 and not gold; without any, the same without the
    // kind and gold test.
    CellList MarkCandidates(const CellRect& rect) const;
    // Marks one candidate of the block drawn from the generator; false when
    // there is none.
    bool MarkRandomCell(const CellRect& rect, KS50::TMersenneTwister& random);
    // At most this many marks; beyond it the quadrant bonus marks nothing.
    static const size_t kMaxMarks = 25;

    // The cell a drag reaches from cell, with delta the reference position
    // minus the pointer; none within half a cell, off the board, on a cell
    // that is not playable or under a cover.
    BoardCell DragTarget(const KS50::TVec2& delta, const BoardCell& cell) const;

private:
    void Collect(int32_t row, int32_t column, bool collect);
};

}  // namespace lantern_works
