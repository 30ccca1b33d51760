/*
 * Holds the token puzzle's arithmetic as functions that keep no state between calls. Assign deals
 * the cells at random, SpreadFactor and Clamp shape a drag, and CanLie judges the cell indexes
 * that CellUnder finds for a dropped kind. IsPlaced is the one nearness measure behind both the
 * cell search and the test for a token on its target.
 */
#include "implementation/surfaces/minigame/TokenRules.h"

#include <algorithm>
#include <cmath>

#include "implementation/surfaces/minigame/JigsawRules.h"

namespace lantern_works {

TokenRules::Assignment TokenRules::Assign(const BoardGrid::Cells& board, uint32_t kinds,
                                          KS50::TMersenneTwister& generator) {
    Assignment result;
    result.cells = board;
    uint32_t count = 0;
    for (std::vector<uint32_t>& row : result.cells)
        for (uint32_t& value : row)
            if (value != 0) {
                value = 1;
                ++count;
            }
    result.targets.assign(kinds, {});
    if (kinds == 0) return result;
    const uint32_t quota = count / kinds;
    for (uint32_t r = 0; r < result.cells.size(); ++r) {
        for (uint32_t c = 0; c < result.cells[r].size(); ++c) {
            if (result.cells[r][c] != 1) continue;
            uint32_t kind;
            // The draw repeats until it meets a kind with room, and there is one because kinds *
            // (quota + 1) exceeds count: 7 cells for 3 kinds give a quota of 2 and at most 3 each,
            // room for 9. A kind can still end up empty, as when 4 cells fall 2, 2, 0.
            do {
                kind = std::min(uint32_t(generator.NextReal53() * kinds), kinds - 1);
            } while (result.targets[kind].size() >= quota + 1);
            result.cells[r][c] = kind + 2;
            result.targets[kind].push_back(Cell{r, c});
        }
    }
    result.satisfied.resize(kinds);
    for (uint32_t k = 0; k < kinds; ++k) result.satisfied[k] = result.targets[k].empty();
    return result;
}

float TokenRules::SpreadFactor(const KS50::TVec2& point, const KS50::TVec2& home, const Margins& margins) {
    // The division by left - home.x is reached only when home.x < point.x < left, so it is
    // positive. With home.x 80 and left 320, x = 200 gives 0.5; with top 44, y = 22 then halves
    // that to 0.25.
    float t = 0;
    if (point.x >= margins.left)
        t = 1;
    else if (point.x > home.x)
        t = (point.x - home.x) / (margins.left - home.x);
    if (point.x > margins.right) t = (1024 - point.x) / (1024 - margins.right);
    if (point.y >= margins.bottom) t *= (614 - point.y) / (614 - margins.bottom);
    if (point.y <= margins.top) t *= point.y / margins.top;
    return t;
}

bool TokenRules::Clamp(KS50::TVec2& centre) {
    const KS50::TVec2 clamped(std::min(std::max(centre.x, 0.0f), kClampRight),
                              std::min(std::max(centre.y, 0.0f), kClampBottom));
    if (clamped.x == centre.x && clamped.y == centre.y) return false;
    centre = clamped;
    return true;
}

bool TokenRules::IsPlaced(const KS50::TVec2& centre, const KS50::TVec2& target) {
    return JigsawRules::IsNear(centre, target, kPlaceDistance);
}

int32_t TokenRules::CellUnder(const KS50::TVec2& centre, const KS50::TVec2& own,
                              const std::vector<KS50::TVec2>& cells) {
    int32_t nearest = -1;
    float nearestDistance = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (!IsPlaced(centre, cells[i])) continue;
        if (cells[i] == own) return int32_t(i);
        const float distance = std::max(std::fabs(centre.x - cells[i].x), std::fabs(centre.y - cells[i].y));
        if (nearest < 0 || distance < nearestDistance) {
            nearest = int32_t(i);
            nearestDistance = distance;
        }
    }
    return nearest;
}

bool TokenRules::CanLie(const std::vector<int32_t>& under, const std::vector<int32_t>& taken) {
    for (auto it = under.begin(); it != under.end(); ++it) {
        if (*it < 0) return false;
        if (std::find(taken.begin(), taken.end(), *it) != taken.end()) return false;
        // The search covers only the tokens before this one, so {3, 5, 3} fails at its third
        // entry.
        if (std::find(under.begin(), it, *it) != it) return false;
    }
    return true;
}

}  // namespace lantern_works
