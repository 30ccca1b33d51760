/*
 * Holds the jewel board's rules as grid logic: it draws and plays nothing, and hands its results
 * back as lists for the caller to act on. TrySwap tries a swap on the grid and undoes it,
 * FindLargestGroup fills the shared group, ProcessGroup empties that group into outcomes and
 * ScorePass turns the scored cells they leave behind into points. Fall and QueueColumnFill then
 * plan how the holes close. The group, swapOrigin, the marks and the ice count live on between
 * calls, so a method often depends on what the one before it left there.
 */
#include "implementation/surfaces/minigame/JewelRules.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/LogLine.h"
#include "core/foundation/TMersenneTwister.h"
#include "core/foundation/str.h"
#include "engine/core/Common.h"

namespace lantern_works {

namespace {

// Half of JBSurface::kCellSize (52); the two have to change together.
const float kHalfCell = 26.0f;
// Just under 2^-32: a 32-bit draw becomes a float in [0, 1].
const double kDrawScale = 2.3283063671497593e-10;

// A uniform 0 .. k - 1.
uint32_t Uniform(KS50::TMersenneTwister& random, uint32_t k) { return uint32_t(random.NextReal53() * k); }

}  // namespace

// Splits a definition value into the returned kind and the cell's flags: 10 to 19 adds ice, 20 to
// 29 adds rock, and 100 on top adds the mark. So 112 sets specialMark, becomes 12, sets iced and
// hadIce and returns kind 2. Flags are set but not cleared here, so a reused cell keeps its old
// ones.
uint32_t JewelRules::Decode(uint32_t value, JewelCell& cell) {
    // The message names the value as the definition wrote it.
    const uint32_t written = value;
    if (value >= 30 && value < 200) {
        // 100 to 129 carry the mark; 30 to 99 wrap round and 130 to 199
        // stay above 29, so both end in the error.
        cell.specialMark = true;
        value -= 100u;
    }
    if (value < 10) return value;
    if (value < 20) {
        cell.iced = cell.hadIce = true;
        return value - 10;
    }
    if (value < 30) {
        cell.buried = cell.hadRock = true;
        return value - 20;
    }
    RaiseFatalError(KS50::str::sprintf("Board piece value too high %i !", int32_t(written)));
}

// Both kinds start out equal; when a pearl opens or fills a gap, ProcessGroup changes kind alone
// and storedKind keeps the earlier value.
void JewelRules::SetValue(uint32_t value, JewelCell& cell) {
    const uint32_t kind = Decode(value, cell);
    cell.kind = kind;
    cell.storedKind = kind;
}

// A jewel value outside the type list reads as plain, so callers may ask about a cell without
// checking it first.
uint32_t JewelRules::PowerAt(const BoardCell& cell) const {
    const uint32_t type = At(cell).jewel;
    return type < types.size() ? types[type].power : uint32_t(kPlain);
}

// Adds one bit for each side that has no playable neighbour: a cell closed above and to the left
// gives 4 + 16 = 20. Cells that are not playable themselves get 0.
uint32_t JewelRules::ShadingMask(int32_t row, int32_t column) const {
    if (At(row, column).kind < 2) return 0;
    uint32_t mask = 0;
    if (!IsPlayable(row - 1, column)) mask += 4;
    if (!IsPlayable(row + 1, column)) mask += 128;
    if (!IsPlayable(row, column - 1)) mask += 16;
    if (!IsPlayable(row, column + 1)) mask += 32;
    return mask;
}

// Trades the jewels only: kind, covers and gold stay with the cells, while marks travel with their
// jewels. The two tests exclude each other, or a mark just moved to b would go straight back to a.
// A second call with the same cells restores everything, which TrySwap relies on.
void JewelRules::SwapJewels(const BoardCell& a, const BoardCell& b) {
    std::swap(At(a).jewel, At(b).jewel);
    for (BoardCell& mark : marked) {
        if (mark == a) {
            mark = b;
        } else if (mark == b) {
            mark = a;
        }
    }
}

bool JewelRules::UnmarkCell(const BoardCell& cell) {
    const CellList::iterator found = std::find(marked.begin(), marked.end(), cell);
    if (found == marked.end()) return false;
    marked.erase(found);
    return true;
}

void JewelRules::MoveMark(const BoardCell& from, const BoardCell& to) {
    if (UnmarkCell(from)) marked.push_back(to);
}

void JewelRules::Collect(int32_t row, int32_t column, bool collect) {
    if (collect) group.push_back(BoardCell{row, column});
}

// Looks for a match through one cell. With collect it appends to the group without clearing it, so
// the caller empties the group first. With swapCheck it leaves out effects that a swap alone must
// not count as a match, such as a white pearl over a gap.
bool JewelRules::FindMatchesAt(int32_t row, int32_t column, bool collect, bool swapCheck) {
    const JewelCell& cell = At(row, column);
    if (cell.kind == 4 || cell.jewel == kNoJewel) return false;
    const uint32_t type = cell.jewel;
    const uint32_t power = PowerAt(BoardCell{row, column});
    const auto holds = [&](int32_t r, int32_t c) { return OnBoard(r, c) && HoldsType(At(r, c), type); };

    // Each run starts with the cell itself at index 0, so a length of 3 means two equal neighbours
    // in line. A run of two that accompanies a longer one in the other direction is not collected.
    CellList vertical{{row, column}};
    for (int32_t r = row - 1; holds(r, column); --r) vertical.push_back({r, column});
    for (int32_t r = row + 1; holds(r, column); ++r) vertical.push_back({r, column});
    CellList horizontal{{row, column}};
    for (int32_t c = column - 1; holds(row, c); --c) horizontal.push_back({row, c});
    for (int32_t c = column + 1; holds(row, c); ++c) horizontal.push_back({row, c});
    const size_t nV = vertical.size();
    const size_t nH = horizontal.size();

    if (nV < 3 && nH < 3) {
        switch (power) {
            case kWhitePearl:
                // A lone white pearl counts only directly above a gap (kind 1), which ProcessGroup
                // then fills.
                if (swapCheck || IsLastRow(row) || At(row + 1, column).kind != 1) return false;
                Collect(row, column, collect);
                return true;
            case kFire:
                return CollectFire(row, column, collect, swapCheck);
            case kBeetle:
                return !swapCheck && CollectBeetle(row, column, collect);
            default:
                return false;
        }
    }

    // Beetles in runs of up to five do not match as a run; they go one at a time through
    // CollectBeetle, and the tests below turn the run down. From six in line they explode like
    // other jewels.
    const auto beetle = [&](const BoardCell& at) { return PowerAt(at) == kBeetle; };
    bool straightToCollect = false;
    if (nV <= 5 && nH <= 5 && power == kBeetle && !swapCheck && CollectBeetle(row, column, collect))
        return true;
    if (nH < 3 && nV >= 3 && nV <= 5 && beetle(vertical.back())) return false;
    if (nV < 3 && nH >= 3) {
        if (nH > 5) {
            straightToCollect = true;
        } else if (beetle(horizontal.back())) {
            return false;
        }
    }
    if (!straightToCollect && nV <= 5 && nH <= 5 && beetle(horizontal.back())) return false;

    if (collect) {
        // The searched cell goes in first, because IsResultGroup judges the group by its front.
        // For a column match at rows 4, 3 and 2 searched from row 4, the group reads 4, 2, 3, and
        // ProcessGroup, which pops from the back, handles row 4 last.
        group.push_back({row, column});
        if (nV >= 3 && !(beetle(vertical.back()) && nV <= 5)) {
            for (size_t i = nV - 1; i >= 1; --i) group.push_back(vertical[i]);
        }
        if (nH >= 3) {
            for (size_t i = nH - 1; i >= 1; --i) {
                if (beetle(horizontal[i]) && nH <= 5) break;
                group.push_back(horizontal[i]);
            }
        }
    }
    return true;
}

// Fire goes off in three cases: no ice is left on the board, ice lies next to it, or it can sink
// no further. The last case does not count for a swap. On a board without covers a lone fire does
// nothing.
bool JewelRules::CollectFire(int32_t row, int32_t column, bool collect, bool swapCheck) {
    if (!hasCovers) return false;
    if (icedCount == 0) {
        Collect(row, column, collect);
        return true;
    }
    bool anyIced = false;
    const BoardCell neighbours[] = {
        {row - 1, column}, {row, column - 1}, {row + 1, column}, {row, column + 1}};
    for (const BoardCell& next : neighbours) {
        if (!OnBoard(next.row, next.column) || !At(next).iced) continue;
        if (!collect) return true;
        // The iced cells go in before the fire, so the front of the group is iced and
        // IsResultGroup takes its cover branch.
        group.push_back(next);
        anyIced = true;
    }
    if (anyIced) {
        Collect(row, column, collect);
        return true;
    }
    if ((!IsLastRow(row) && IsPlayable(row + 1, column)) || swapCheck) return false;
    Collect(row, column, collect);
    return true;
}

// A beetle is collected only where it can sink no further: in the last row or above a cell that is
// not playable.
bool JewelRules::CollectBeetle(int32_t row, int32_t column, bool collect) {
    if (!IsLastRow(row) && IsPlayable(row + 1, column)) return false;
    if (collect) {
        group.push_back({row, column});
        beetleLeft = true;
    }
    return true;
}

// Decides whether the group may be resolved: special jewels can qualify alone, others need at
// least three cells. It is not a pure test, since it also lowers the ice count.
bool JewelRules::IsResultGroup() {
    if (group.empty()) return false;
    const BoardCell& first = group.front();
    if (hasCovers && At(first).iced) {
        bool fire = false;
        int32_t iced = 0;
        for (const BoardCell& cell : group) {
            fire = fire || PowerAt(cell) == kFire;
            iced += At(cell).iced ? 1 : 0;
        }
        // The melted cells are subtracted here, before ProcessGroup takes their ice away. A second
        // call on the same group would subtract them again, so after FindLargestGroup, which ends
        // with this call, it must not be repeated.
        if (fire) icedCount -= iced;
        return true;
    }
    const bool overGap = !IsLastRow(first.row) && At(first.row + 1, first.column).kind == 1;
    switch (PowerAt(first)) {
        case kFire:
        case kBeetle:
            return true;
        case kBlackPearl:
            if (IsLastRow(first.row) || overGap) return true;
            break;
        case kWhitePearl:
            if (overGap) return true;
            break;
        default:
            break;
    }
    return group.size() > 2;
}

// Tries every cell as the starting point, because the size depends on it: in an L of three down
// and three across, the corner collects 5 cells and the other cells only 3. On a tie the first
// cell found, rows first, wins. The winner's group is collected afresh at the end, and a board
// without matches leaves the group empty and returns false.
bool JewelRules::FindLargestGroup() {
    BoardCell best;
    size_t bestSize = 0;
    for (int32_t row = 0; row < Rows(); ++row) {
        for (int32_t column = 0; column < Columns(); ++column) {
            group.clear();
            FindMatchesAt(row, column, true, false);
            if (group.size() > bestSize) {
                bestSize = group.size();
                best = {row, column};
            }
        }
    }
    group.clear();
    if (best.IsSet()) FindMatchesAt(best.row, best.column, true, false);
    return IsResultGroup();
}

// Answers whether a swap is allowed and leaves the jewels where they were. swapOrigin must be
// unset on entry, because the final answer is read from it; after kSwap it names the end with the
// larger match, except on the early returns, which do not touch it. The group comes back empty
// once the match test has run.
JewelRules::SwapAnswer JewelRules::TrySwap(const BoardCell& a, const BoardCell& b, bool testOnly,
                                           bool freeSwap) {
    // The same cell twice (distance 0) and diagonal cells (distance 2) both count as a new
    // selection.
    if (std::abs(a.row - b.row) + std::abs(a.column - b.column) != 1) return kSelectSecond;
    if (At(a).kind <= 1 || At(b).kind <= 1) return kNoSwap;
    // Placed before the cover test, so a free swap also moves jewels under ice or rock.
    if (freeSwap) return kSwap;
    if (At(a).buried || At(a).iced || At(b).buried || At(b).iced) return kNoSwap;
    if (testOnly) return kSwap;
    SwapJewels(a, b);
    group.clear();
    size_t sizeA = 0;
    if (FindMatchesAt(a.row, a.column, true, true)) {
        swapOrigin = a;
        sizeA = group.size();
    }
    group.clear();
    // The second cell has to beat the first, so equal groups keep a as the origin.
    if (FindMatchesAt(b.row, b.column, true, true) && group.size() > sizeA) swapOrigin = b;
    group.clear();
    // Undoes the trial swap, marks included; the real swap is left to the caller.
    SwapJewels(a, b);
    return swapOrigin.IsSet() ? kSwap : kNoSwap;
}

// Empties the group cell by cell, updates the grid and reports what became of each cell. Cells
// that earn points are added to the scored list, which may gather several groups before ScorePass
// reads it.
std::vector<CellOutcome> JewelRules::ProcessGroup() {
    std::vector<CellOutcome> outcomes;
    if (group.empty()) return outcomes;
    bool fire = false;
    // Found out before the loop, since the loop removes jewels and the fire may be popped after
    // the ice it melts.
    for (const BoardCell& cell : group) fire = fire || PowerAt(cell) == kFire;
    if (group.size() < 2) beetleLeft = false;
    // Kept from the start because the group shrinks in the loop, and a white pearl fills a gap
    // only when it was alone in its group.
    const size_t size = group.size();
    int32_t event = 0;
    while (!group.empty()) {
        const BoardCell at = group.back();
        group.pop_back();
        JewelCell& cell = At(at);
        CellOutcome outcome;
        outcome.cell = at;
        if (cell.iced || cell.buried) {
            // Only fire melts ice; rock breaks in any group. The jewel stays.
            if (!fire && cell.iced) continue;
            outcome.action = CellOutcome::kBreakCover;
            outcome.iced = cell.iced;
            outcome.buried = cell.buried;
            cell.iced = cell.buried = false;
            outcomes.push_back(outcome);
            continue;
        }
        if (cell.jewel == kNoJewel) continue;
        const uint32_t type = cell.jewel;
        const uint32_t power = PowerAt(at);
        if (type < types.size() && types[type].count > 0) --types[type].count;
        // Each removed jewel overwrites the event, so the last one popped, the front of the group,
        // decides it.
        event = int32_t(power);
        outcome.type = type;
        const bool overGap = !IsLastRow(at.row) && At(at.row + 1, at.column).kind == 1;
        cell.jewel = kNoJewel;
        UnmarkCell(at);
        if (power == kWhitePearl && size == 1 && overGap) {
            outcome.action = CellOutcome::kFillGapBelow;
            JewelCell& below = At(at.row + 1, at.column);
            below.kind = 2;
            event = kWhitePearlUsed;
        } else if (power == kBlackPearl && (IsLastRow(at.row) || overGap)) {
            // Only a kind 2 cell becomes a gap; on another kind the black pearl simply scores.
            if (cell.kind == 2) {
                cell.kind = 1;
                outcome.madeGap = true;
                event = kBlackPearlUsed;
            } else {
                outcome.scored = true;
            }
        } else if (power == kFire && icedCount == 0) {
            // Fire burning out on its own scores nothing.
        } else if (power == kBeetle && beetleLeft) {
            outcome.beetleLeaves = true;
            beetleLeft = false;
            event = kBeetleFell;
        } else {
            outcome.scored = true;
        }
        if (outcome.scored) scored.push_back(at);
        outcomes.push_back(outcome);
    }
    // The first event stays until it is set back to 0, so later groups do not replace it.
    if (soundEvent == 0) soundEvent = event;
    // Cleared so that the next TrySwap does not take this swap's origin for its own match.
    swapOrigin = BoardCell();
    return outcomes;
}

// Pays out the cells gathered since the last pass. Without any, the total is 0 and the combo stays
// as it is.
std::vector<CellScore> JewelRules::ScorePass(int32_t& total) {
    std::vector<CellScore> scores;
    total = 0;
    if (scored.empty()) return scores;
    const int32_t count = int32_t(scored.size());
    // The value of every cell grows with the number of cells: five cells at combo 2 give (5 - 2) *
    // 2 = 6 points each, before the gold points.
    const int32_t base = (count < 3 ? 1 : count - 2) * combo;
    for (const BoardCell& at : scored) {
        JewelCell& cell = At(at);
        CellScore score;
        score.cell = at;
        // GoldPoints is asked before the cell turns gold, so it sees the state from before this
        // explosion.
        score.points = base + GoldPoints(cell);
        score.turnedGold = !cell.gold;
        cell.gold = true;
        total += score.points;
        scores.push_back(score);
    }
    scored.clear();
    // The combo stops growing at 10.
    if (combo <= 9) ++combo;
    return scores;
}

// Turns a drag into the cell it points at, or an unset cell while both offsets are below 26 or the
// target is unplayable or covered. A positive offset leads to the lower row or column: (30, 5)
// from column 4 gives column 3 in the same row.
BoardCell JewelRules::DragTarget(const KS50::TVec2& delta, const BoardCell& cell) const {
    const bool withinX = std::fabs(delta.x) < kHalfCell;
    const bool withinY = std::fabs(delta.y) < kHalfCell;
    if (withinX && withinY) return BoardCell();
    int32_t rowStep = 0;
    int32_t columnStep = 0;
    if (withinX) {
        rowStep = delta.y > 0 ? 1 : -1;
    } else {
        columnStep = delta.x > 0 ? 1 : -1;
        // When both offsets reach 26 the target is diagonal, which TrySwap does not treat as a
        // neighbour.
        rowStep = withinY ? 0 : (delta.y > 0 ? 1 : -1);
    }
    const BoardCell target{cell.row - rowStep, cell.column - columnStep};
    if (!IsPlayable(target.row, target.column)) return BoardCell();
    const JewelCell& at = At(target);
    return at.buried || at.iced ? BoardCell() : target;
}

// Lists the jewels with nothing playable beneath them that should leave the board, without
// changing the grid. Plain jewels, fire and beetles stay.
JewelRules::CellList JewelRules::FindDropOuts() const {
    CellList leaving;
    for (int32_t r = 0; r < Rows(); ++r) {
        for (int32_t c = 0; c < Columns(); ++c) {
            const JewelCell& cell = At(r, c);
            if (cell.jewel >= types.size()) continue;
            const bool lastRow = IsLastRow(r);
            if (!lastRow && At(r + 1, c).kind >= 2) continue;
            const uint32_t power = types[cell.jewel].power;
            if (power == kPlain || power == kFire || power == kBeetle) continue;
            // A white pearl over a gap waits for its own rule.
            if (power == kWhitePearl && !lastRow && At(r + 1, c).kind == 1) continue;
            leaving.push_back({r, c});
        }
    }
    return leaving;
}

// Works upwards from the bottom of each column and pulls the nearest jewel above into each empty
// slot. With jewels in rows 0 and 1 and rows 2 and 3 empty, row 1 moves to row 3, then row 0 to
// row 2; only the first of them carries the first flag. A test returns at most one fall.
std::vector<JewelFall> JewelRules::Fall(bool testOnly) {
    std::vector<JewelFall> falls;
    for (int32_t c = Columns() - 1; c >= 0; --c) {
        bool first = true;
        for (int32_t r = Rows() - 1; r >= 0; --r) {
            if (!IsEmptySlot(At(r, c))) continue;
            for (int32_t above = r - 1; above >= 0; --above) {
                const JewelCell& scanned = At(above, c);
                // Gaps, ice and rock block the column: nothing passes them from above, and a
                // covered jewel does not fall itself.
                if (scanned.kind < 2 || scanned.iced || scanned.buried) break;
                if (scanned.jewel == kNoJewel) continue;
                falls.push_back({{above, c}, {r, c}, first});
                first = false;
                // Swapping at once empties the upper cell for the rows still to come, and takes a
                // mark along with its jewel.
                if (!testOnly) SwapJewels({r, c}, {above, c});
                break;
            }
            // A test leaves the grid as it is, so one jewel is enough.
            if (testOnly && !falls.empty()) return falls;
        }
    }
    return falls;
}

// Finds the lowest empty slot reachable from the top, or -1. Cells that are not playable are
// skipped before the first slot; after it they end the search unless passGaps is set.
int32_t JewelRules::FindFillSlot(int32_t column, bool passGaps) const {
    int32_t found = -1;
    for (int32_t r = 0; r < Rows(); ++r) {
        const JewelCell& cell = At(r, column);
        if (cell.kind < 2) {
            if (found >= 0 && !passGaps) break;
            continue;
        }
        if (!IsEmptySlot(cell)) break;
        found = r;
    }
    return found;
}

// Plans a column's new jewels from the lowest slot upwards, each later than the one before. For
// index 2 in a normal refill the delays are 80, 120, 160 and so on; the initial fill starts at 120
// and adds 60 each time.
std::vector<FillStep> JewelRules::QueueColumnFill(int32_t column, int32_t index, bool initial) {
    std::vector<FillStep> steps;
    uint32_t delay = initial ? uint32_t(index) * 30 + 60 : uint32_t(index) * 20 + 40;
    const uint32_t step = initial ? 60 : 40;
    for (int32_t row = FindFillSlot(column, initial); row >= 0; row = FindFillSlot(column, initial)) {
        steps.push_back({{row, column}, delay, steps.empty()});
        JewelCell& cell = At(row, column);
        // Kind 4 reserves the slot, so the next search ends above it; without this the loop would
        // find the same row forever.
        cell.kind = cell.storedKind = 4;
        delay += step;
    }
    return steps;
}

// Draws a type by weight. Types at their limit, the last type and the excluded one get no weight;
// fire needs ice on the board, and a black pearl needs a white pearl type with a higher count.
uint32_t JewelRules::PickRandomJewel(bool allowSpecials, int32_t excluded, int32_t lastType,
                                     KS50::TMersenneTwister& random) const {
    std::vector<float> weights(types.size(), 0.0f);
    float total = 0.0f;
    for (size_t i = 0; i < types.size(); ++i) {
        const JewelKind& type = types[i];
        if (int32_t(i) == lastType || int32_t(i) == excluded || type.count >= type.limit) continue;
        if (type.power != kPlain) {
            if (!allowSpecials) continue;
            if (type.power == kFire && icedCount == 0) continue;
            if (type.power == kBlackPearl) {
                bool fewer = false;
                for (const JewelKind& other : types)
                    fewer = fewer || (other.power == kWhitePearl && other.count > type.count);
                if (!fewer) continue;
            }
        }
        weights[i] = type.weight;
        total += type.weight;
    }
    // With weights 0, 2 and 3 a draw of 0.5 gives the threshold 2.5; the running sums are 0, 2 and
    // 5, so type 2 is picked. If every type is ruled out, the total is 0 and the walk stops at
    // type 0.
    const float draw = float(double(random.NextUInt32()) * kDrawScale);
    const float threshold = draw * total;
    float sum = 0.0f;
    for (size_t i = 0; i < weights.size(); ++i) {
        sum += weights[i];
        if (sum >= threshold) return uint32_t(i);
    }
    return types.empty() ? 0 : uint32_t(types.size() - 1);
}

// Picks evenly among the plain types that would not complete a line of three with two equal
// neighbours, so weights and limits play no part.
uint32_t JewelRules::PickUnmatchedType(int32_t row, int32_t column, KS50::TMersenneTwister& random) const {
    std::vector<uint32_t> plain;
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].power == kPlain) plain.push_back(uint32_t(i));
    std::vector<uint32_t> candidates = plain;
    // Row and column offsets of two cells: both below, both to the right, both above, both to the
    // left, and one on either side.
    const int32_t pairs[5][4] = {{1, 0, 2, 0}, {0, 1, 0, 2}, {-1, 0, -2, 0}, {0, -1, 0, -2}, {0, -1, 0, 1}};
    for (const auto& pair : pairs) {
        const int32_t r1 = row + pair[0], c1 = column + pair[1], r2 = row + pair[2], c2 = column + pair[3];
        if (!OnBoard(r1, c1) || !OnBoard(r2, c2)) continue;
        const uint32_t value = At(r1, c1).jewel;
        if (value != At(r2, c2).jewel) continue;
        candidates.erase(std::remove(candidates.begin(), candidates.end(), value), candidates.end());
    }
    if (candidates.empty()) {
        // Three plain types can all be taken by the pairs around a cell on a
        // ragged board: the fill goes on with a line rather than stopping.
        KS50::LogLine("Not enought jewels to generate a board, weird");
        candidates = plain;
        if (candidates.empty()) return 0;
    }
    return candidates[Uniform(random, uint32_t(candidates.size()))];
}

// Starts from one of the four corners at random, so that repeated hints do not favour one part of
// the board. An unset second cell in the result means that no move exists.
HintMove JewelRules::FindAnyMove(KS50::TMersenneTwister& random, bool freeSwap) {
    swapOrigin = BoardCell();
    const uint32_t order = Uniform(random, 4);
    const bool rowsDown = order == 1 || order == 2;
    const bool columnsDown = order == 2 || order == 3;
    for (int32_t i = 0; i < Rows(); ++i) {
        const int32_t r = rowsDown ? Rows() - 1 - i : i;
        for (int32_t j = 0; j < Columns(); ++j) {
            const int32_t c = columnsDown ? Columns() - 1 - j : j;
            const HintMove move = FindMoveAt(r, c, freeSwap);
            if (move.second.IsSet()) return move;
        }
    }
    return HintMove();
}

// Tries the swaps with the four neighbours first, then a step into an empty slot. The swaps go
// through TrySwap without testOnly, so the group is cleared on the way.
HintMove JewelRules::FindMoveAt(int32_t row, int32_t column, bool freeSwap) {
    HintMove move;
    if (!IsPlayable(row, column) || IsEmptySlot(At(row, column))) return move;
    const BoardCell cell{row, column};
    const BoardCell swaps[] = {{row + 1, column}, {row - 1, column}, {row, column + 1}, {row, column - 1}};
    for (const BoardCell& other : swaps) {
        if (!OnBoard(other.row, other.column)) continue;
        const bool found = TrySwap(cell, other, false, freeSwap) == kSwap;
        // Reset after each try, or one successful test would make the next one succeed as well.
        swapOrigin = BoardCell();
        if (found) return {cell, other};
    }
    // Ice or rock holds the jewel, so it cannot step into an empty slot either.
    if (At(cell).iced || At(cell).buried) return move;
    const BoardCell steps[] = {{row, column + 1}, {row + 1, column}, {row - 1, column}};
    for (const BoardCell& other : steps)
        if (OnBoard(other.row, other.column) && IsEmptySlot(At(other))) return {cell, other};
    return move;
}

JewelRules::CellList JewelRules::SameTypeGroup(uint32_t type) const {
    CellList cells;
    for (int32_t r = 0; r < Rows(); ++r)
        for (int32_t c = 0; c < Columns(); ++c)
            if (HoldsType(At(r, c), type)) cells.push_back({r, c});
    return cells;
}

// Collects the clicked cell and up to four around it. Mode 1 is a cross, mode 2 a column of three
// with two more cells to the left of its foot, mode 3 a row of three with cells above and below
// its right end; other modes act as 1. The clicked cell goes in unchecked, so the caller makes
// sure it is on the board.
JewelRules::CellList JewelRules::PatternGroup(int32_t row, int32_t column, int32_t mode) const {
    static const int32_t kPatterns[3][4][2] = {
        {{-1, 0}, {0, -1}, {1, 0}, {0, 1}},
        {{-1, 0}, {1, 0}, {1, -1}, {1, -2}},
        {{0, -1}, {0, 1}, {-1, 1}, {1, 1}},
    };
    const int32_t index = mode == 2 || mode == 3 ? mode - 1 : 0;
    CellList cells{{row, column}};
    for (const auto& step : kPatterns[index]) {
        const int32_t r = row + step[0];
        const int32_t c = column + step[1];
        if (IsPlayable(r, c) && At(r, c).jewel != kNoJewel) cells.push_back({r, c});
    }
    return cells;
}

int32_t JewelRules::NextPatternMode(int32_t mode) { return mode == 1 ? 2 : mode == 2 ? 3 : 1; }

// Splits the row into jewels, which are returned, and empty slots, which are appended to the
// caller's list. A row off the board adds nothing to either.
JewelRules::CellList JewelRules::RowGroup(int32_t row, CellList& emptySlots) const {
    CellList cells;
    if (row < 0 || row >= Rows()) return cells;
    for (int32_t c = 0; c < Columns(); ++c) {
        if (!IsPlayable(row, c)) continue;
        if (At(row, c).jewel != kNoJewel) {
            cells.push_back({row, c});
        } else if (IsEmptySlot(At(row, c))) {
            emptySlots.push_back({row, c});
        }
    }
    return cells;
}

// Ice is tested before the jewel, so an iced jewel stays. Rock is not tested: a buried jewel
// answers kTileExplodes, and ProcessGroup then breaks the rock and keeps the jewel.
JewelRules::SingleTileAction JewelRules::SingleTileOutcome(const BoardCell& at) const {
    const JewelCell& cell = At(at);
    if (cell.iced) return kTileStays;
    if (cell.jewel != kNoJewel) return kTileExplodes;
    return IsEmptySlot(cell) && !cell.gold ? kTileTurnsGold : kTileStays;
}

// The bounds are inclusive, and the middle row and column belong to no block. On 9 rows by 8
// columns the rows split into 0 to 3 and 5 to 8, the columns into 0 to 3 and 5 to 7.
std::vector<CellRect> JewelRules::QuadrantRects() const {
    const int32_t rows = Rows();
    const int32_t columns = Columns();
    const int32_t midRow = rows / 2;
    const int32_t midColumn = columns / 2;
    const auto rect = [](int32_t top, int32_t bottom, int32_t left, int32_t right) {
        CellRect block;
        block.top = top;
        block.bottom = bottom;
        block.left = left;
        block.right = right;
        return block;
    };
    return {rect(0, midRow - 1, 0, midColumn - 1), rect(midRow + 1, rows - 1, 0, midColumn - 1),
            rect(0, midRow - 1, midColumn + 1, columns - 1),
            rect(midRow + 1, rows - 1, midColumn + 1, columns - 1)};
}

// Prefers cells of kind 2 that are not gold yet and falls back to any uncovered jewel when there
// are none. Marked cells are left out, so no cell is marked twice.
JewelRules::CellList JewelRules::MarkCandidates(const CellRect& rect) const {
    CellList strict;
    CellList loose;
    for (int32_t r = std::max(rect.top, 0); r <= rect.bottom && r < Rows(); ++r) {
        for (int32_t c = std::max(rect.left, 0); c <= rect.right && c < Columns(); ++c) {
            const JewelCell& cell = At(r, c);
            if (cell.kind < 2 || cell.jewel == kNoJewel || cell.buried || cell.iced) continue;
            if (std::find(marked.begin(), marked.end(), BoardCell{r, c}) != marked.end()) continue;
            loose.push_back({r, c});
            if (cell.kind == 2 && !cell.gold) strict.push_back({r, c});
        }
    }
    return strict.empty() ? loose : strict;
}

// Returns false and adds no mark when the block has no candidate.
bool JewelRules::MarkRandomCell(const CellRect& rect, KS50::TMersenneTwister& random) {
    const CellList candidates = MarkCandidates(rect);
    if (candidates.empty()) return false;
    marked.push_back(candidates[Uniform(random, uint32_t(candidates.size()))]);
    return true;
}

}  // namespace lantern_works
