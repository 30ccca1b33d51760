#include "implementation/surfaces/minigame/JewelRules.h"

#include <algorithm>
#include <cmath>

#include "core/foundation/str.h"
#include "engine/core/Common.h"

namespace lantern_works {

namespace {

const float kHalfCell = 26.0f;

}  // namespace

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

void JewelRules::SetValue(uint32_t value, JewelCell& cell) {
    const uint32_t kind = Decode(value, cell);
    cell.kind = kind;
    cell.storedKind = kind;
}

uint32_t JewelRules::PowerAt(const BoardCell& cell) const {
    const uint32_t type = At(cell).jewel;
    return type < types.size() ? types[type].power : uint32_t(kPlain);
}

uint32_t JewelRules::ShadingMask(int32_t row, int32_t column) const {
    if (At(row, column).kind < 2) return 0;
    uint32_t mask = 0;
    if (!IsPlayable(row - 1, column)) mask += 4;
    if (!IsPlayable(row + 1, column)) mask += 128;
    if (!IsPlayable(row, column - 1)) mask += 16;
    if (!IsPlayable(row, column + 1)) mask += 32;
    return mask;
}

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

bool JewelRules::FindMatchesAt(int32_t row, int32_t column, bool collect, bool swapCheck) {
    const JewelCell& cell = At(row, column);
    if (cell.kind == 4 || cell.jewel == kNoJewel) return false;
    const uint32_t type = cell.jewel;
    const uint32_t power = PowerAt(BoardCell{row, column});
    const auto holds = [&](int32_t r, int32_t c) { return OnBoard(r, c) && HoldsType(At(r, c), type); };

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

bool JewelRules::CollectBeetle(int32_t row, int32_t column, bool collect) {
    if (!IsLastRow(row) && IsPlayable(row + 1, column)) return false;
    if (collect) {
        group.push_back({row, column});
        beetleLeft = true;
    }
    return true;
}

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

JewelRules::SwapAnswer JewelRules::TrySwap(const BoardCell& a, const BoardCell& b, bool testOnly,
                                           bool freeSwap) {
    if (std::abs(a.row - b.row) + std::abs(a.column - b.column) != 1) return kSelectSecond;
    if (At(a).kind <= 1 || At(b).kind <= 1) return kNoSwap;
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
    if (FindMatchesAt(b.row, b.column, true, true) && group.size() > sizeA) swapOrigin = b;
    group.clear();
    SwapJewels(a, b);
    return swapOrigin.IsSet() ? kSwap : kNoSwap;
}

std::vector<CellOutcome> JewelRules::ProcessGroup() {
    std::vector<CellOutcome> outcomes;
    if (group.empty()) return outcomes;
    bool fire = false;
    for (const BoardCell& cell : group) fire = fire || PowerAt(cell) == kFire;
    if (group.size() < 2) beetleLeft = false;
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
    if (soundEvent == 0) soundEvent = event;
    swapOrigin = BoardCell();
    return outcomes;
}

std::vector<CellScore> JewelRules::ScorePass(int32_t& total) {
    std::vector<CellScore> scores;
    total = 0;
    if (scored.empty()) return scores;
    const int32_t count = int32_t(scored.size());
    const int32_t base = (count < 3 ? 1 : count - 2) * combo;
    for (const BoardCell& at : scored) {
        JewelCell& cell = At(at);
        CellScore score;
        score.cell = at;
        score.points = base + GoldPoints(cell);
        score.turnedGold = !cell.gold;
        cell.gold = true;
        total += score.points;
        scores.push_back(score);
    }
    scored.clear();
    if (combo <= 9) ++combo;
    return scores;
}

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
        rowStep = withinY ? 0 : (delta.y > 0 ? 1 : -1);
    }
    const BoardCell target{cell.row - rowStep, cell.column - columnStep};
    if (!IsPlayable(target.row, target.column)) return BoardCell();
    const JewelCell& at = At(target);
    return at.buried || at.iced ? BoardCell() : target;
}

}  // namespace lantern_works
