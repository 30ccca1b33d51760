#include "implementation/surfaces/minigame/TokenRules.h"

#include <algorithm>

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

}  // namespace lantern_works
