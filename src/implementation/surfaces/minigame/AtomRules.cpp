/*
 * Answers the questions of a sliding puzzle on a grid of numbers: where a piece may go, how far
 * and how long it slides, which sides of a cell are open, and whether a pattern is assembled. A
 * value of 1 counts as free to enter and 0 as nothing. ValueAt also returns 0 outside the board,
 * so the neighbour checks need no bounds tests of their own. Directions run from 0 to 3, clockwise
 * from up, with rows growing downward.
 */
#include "implementation/surfaces/minigame/AtomRules.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lantern_works {

namespace {

const int32_t kRowStep[4] = {-1, 0, 1, 0};
const int32_t kColumnStep[4] = {0, 1, 0, -1};

uint32_t ValueAt(const BoardGrid::Cells& board, const AtomRules::Cell& cell) {
    return BoardGrid::Contains(board, cell.row, cell.column) ? board[cell.row][cell.column] : 0;
}

}  // namespace

uint32_t AtomRules::ShadowMask(const BoardGrid::Cells& board, int32_t row, int32_t column) {
    if (ValueAt(board, Cell{row, column}) == 0) return 0;
    uint32_t mask = 0;
    if (ValueAt(board, Cell{row - 1, column}) == 0) mask |= kOpenTop;
    if (ValueAt(board, Cell{row + 1, column}) == 0) mask |= kOpenBottom;
    if (ValueAt(board, Cell{row, column - 1}) == 0) mask |= kOpenLeft;
    if (ValueAt(board, Cell{row, column + 1}) == 0) mask |= kOpenRight;
    return mask;
}

AtomRules::Cell AtomRules::Neighbour(const Cell& cell, uint32_t direction) {
    // Masking keeps the table index within 0 to 3, so direction 5 acts as 1.
    return Cell{cell.row + kRowStep[direction & 3], cell.column + kColumnStep[direction & 3]};
}

AtomRules::Cell AtomRules::SlideDestination(const BoardGrid::Cells& board, const Cell& from,
                                            uint32_t direction) {
    // The first step is taken unchecked, so the caller must pick a direction whose neighbour is
    // free. In a row of free cells ending at column 4, an atom at column 1 going right passes 2
    // and 3 and stops at 4, as column 5 reads 0.
    Cell at = Neighbour(from, direction);
    for (Cell next = Neighbour(at, direction); ValueAt(board, next) == 1; next = Neighbour(next, direction))
        at = next;
    return at;
}

uint32_t AtomRules::SlideDurationMs(const Cell& from, const Cell& to) {
    // One step more than the distance: a slide of 3 cells lasts 4 times kStepMs, and even a zero
    // move takes one.
    return uint32_t(std::abs(to.row - from.row) + std::abs(to.column - from.column) + 1) * kStepMs;
}

std::array<AtomRules::Cell, 4> AtomRules::ArrowTargets(const BoardGrid::Cells& board, const Cell& atom) {
    std::array<Cell, 4> targets;
    for (uint32_t direction = 0; direction < 4; ++direction) {
        const Cell next = Neighbour(atom, direction);
        // A blocked direction keeps its default Cell, so a target's index is still its direction.
        if (ValueAt(board, next) == 1) targets[direction] = next;
    }
    return targets;
}

void AtomRules::DragStep(const KS50::TVec2& delta, int32_t& rows, int32_t& columns) {
    rows = columns = 0;
    // The axes are judged separately, so a diagonal drag can give a row step and a column step at
    // once.
    const bool wide = std::fabs(delta.x) >= kDragThreshold;
    const bool tall = std::fabs(delta.y) >= kDragThreshold;
    // The delta points from the pointer to the marker: the step goes the
    // other way, toward the pointer.
    if (wide) columns = delta.x < 0 ? 1 : -1;
    if (tall) rows = delta.y < 0 ? 1 : -1;
}

bool AtomRules::PatternFound(const BoardGrid::Cells& board, const BoardGrid::Cells& pattern) {
    if (board.empty() || pattern.empty() || pattern[0].empty()) return false;
    const size_t height = pattern.size();
    const size_t width = pattern[0].size();
    const uint32_t first = pattern[0][0];
    bool anchored = false;
    for (size_t r = 0; r < board.size(); ++r) {
        for (size_t c = 0; c < board[r].size(); ++c) {
            // Each cell holding the pattern's top-left value is an anchor, and the pattern must
            // fit and match at every anchor; a single failure ends the search with false.
            if (board[r][c] != first) continue;
            anchored = true;
            if (r + height > board.size() || c + width > board[0].size()) return false;
            for (size_t n = 0; n < height; ++n)
                for (size_t m = 0; m < width; ++m) {
                    const uint32_t want = pattern[n][m];
                    // Pattern values 0 and 1 put no demand on the board here; only larger ones are
                    // compared.
                    if (want > 1 && want != board[r + n][c + m]) return false;
                }
        }
    }
    return anchored;
}

bool AtomRules::IsAtomSetOf(const KS50::str& name, uint32_t type) {
    const std::string word = "assemble" + std::to_string(type);
    const char* text = name.c_str();
    // A digit after the number means a longer number: type 1 is not found in "assemble12", but the
    // search goes on and finds it in "assemble12_assemble1".
    for (const char* at = std::strstr(text, word.c_str()); at; at = std::strstr(at + 1, word.c_str())) {
        const char after = at[word.size()];
        if (!std::isdigit(static_cast<unsigned char>(after))) return true;
    }
    return false;
}

}  // namespace lantern_works
